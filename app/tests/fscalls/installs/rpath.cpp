// found in: (build)/installs/fixture_rpath
// A shipped program whose run paths lead out of the install's own folders: set for the
// install (a shared folder, and $ORIGIN climbing above the prefix) and on the link line; its
// $ORIGIN/../lib stays inside and passes.
// want: run path /tmp/ql-shared
// want: run path /var/tmp/ql-linked
// want: run path $ORIGIN/../..
int main() { return 0; }
