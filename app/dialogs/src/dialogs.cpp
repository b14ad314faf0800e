// The configuration dialogs register their menu handlers by class name.
