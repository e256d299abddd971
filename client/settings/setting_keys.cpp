// Placeholder: the key table lands here.
