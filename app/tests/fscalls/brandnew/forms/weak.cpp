// A weak reference, taken only where the function exists.
extern "C" int unlink(const char* name) __attribute__((weak));  // want: unlink
int form_weak(const char* name) { return unlink ? unlink(name) : -1; }
