#include "plat/inline_bad.h"

// A platform header's inline call lands here.
int form_platform_inline(const char* name) { return plat::remove_now(name); }  // want: unlink
