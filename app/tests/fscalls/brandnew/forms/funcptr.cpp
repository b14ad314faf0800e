#include <unistd.h>

int form_pointer(const char* name) {
    auto p = &::unlink;  // want: unlink
    return p(name);
}
