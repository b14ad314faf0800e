// A declaration of our own, under another name, of the C library's function.
extern "C" int ql_gone(const char* name) __asm__("unlink");  // want: unlink
int form_extern(const char* name) { return ql_gone(name); }
