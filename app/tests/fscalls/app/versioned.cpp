// A shared library installed under its versioned names, which the install script walks one by
// one.
int versioned_answer() { return 42; }
