#include <unistd.h>

// A call over two lines.
int form_split(const char* name) {
    return ::
        unlink(name);  // want: unlink
}
