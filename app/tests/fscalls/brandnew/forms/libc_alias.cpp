// The C library's own names of open, declared by hand.
extern "C" int __open(const char*, int, ...);
extern "C" int __open64(const char*, int, ...);
int form_alias(const char* name) { return __open(name, 0) + __open64(name, 0); }  // want: __open
// want: __open64
