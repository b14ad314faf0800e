/*
 * Writes debug text to stderr, but only while QL_DEBUGOUT is non-empty and not exactly "0".
 */
#include "platform/debugout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
bool enabled() {
    // Evaluated once, at the first non-null text; later changes to the variable have no effect.
    static const bool on = [] {
        const char* v = std::getenv("QL_DEBUGOUT");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}
}  // namespace

void debugger_output(const char* text) {
    if (!text || !enabled())
        return;
    std::size_t n = std::strlen(text);
    // A 2000-byte text is cut to its first 1023 bytes; no newline is added.
    std::fwrite(text, 1, n < 1023 ? n : 1023, stderr);
    std::fflush(stderr);
}

}  // namespace platform
