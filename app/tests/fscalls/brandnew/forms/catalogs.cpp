#include <libintl.h>
#include <nl_types.h>

// Message catalogs read from a folder or a file by name.
int form_catalogs(const char* dir) {
    bindtextdomain("ql", dir);  // want: bindtextdomain
    return catopen(dir, 0) == reinterpret_cast<nl_catd>(-1);  // want: catopen
}
