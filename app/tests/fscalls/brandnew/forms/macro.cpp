/*
 * Reaches unlink through a macro: the calling line names only GONE until it is preprocessed.
 */
#include <unistd.h>

#define GONE ::unlink
int form_macro(const char* name) { return GONE(name); }  // want: unlink
