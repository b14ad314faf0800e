#include "gone.inl"

int form_inl(const char* name) { return make_inl(name); }  // want: mkdir
