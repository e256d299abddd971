// Placeholder: update checks land here.
