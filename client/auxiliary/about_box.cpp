// Placeholder: the About box lands here.
