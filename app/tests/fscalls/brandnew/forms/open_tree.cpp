// A mount's tree opened by name, declared by hand where the headers lack it.
extern "C" int open_tree(int dfd, const char* name, unsigned flags);
int form_open_tree(const char* name) { return open_tree(-100, name, 0); }  // want: open_tree
