#include "gone.hh"

int form_hh(const char* name) { return exists_hh(name); }  // want: stat
