/*
 * Removes a name through a captureless lambda, so the unlink call sits in the lambda's own body.
 */
#include <unistd.h>

int form_lambda(const char* name) {
    auto gone = [](const char* n) { return ::unlink(n); };  // want: unlink
    return gone(name);
}
