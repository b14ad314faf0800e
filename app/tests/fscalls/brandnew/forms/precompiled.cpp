// Calls a function of the precompiled header (see precompiled.h) without including it.
int form_precompiled(const char* n) { return form_precompiled_node(n); }  // want: mknod
