/*
 * Calls unlink from a template, whose code is made only when form_template instantiates it with
 * const char*.
 */
#include <unistd.h>

template <class T>
int gone(T name) { return ::unlink(name); }  // want: unlink
int form_template(const char* name) { return gone(name); }
