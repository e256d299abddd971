// Placeholder: the main window lands here.
