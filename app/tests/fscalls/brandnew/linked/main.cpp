// found in: (link of fixture_linked)
#include <cstdlib>

// A shipped program whose link (its options, its rule, a command after it) renames and defines
// symbols, and reads object files that no compile of the build made.
// want: -Wl,--wrap=getenv
// want: -Wl,--defsym=ql_defined=0
// want: POST_BUILD command
// want: -Wl,--defsym=ql_rule_defined=0
extern "C" char* __wrap_getenv(const char*) { return nullptr; }
extern "C" int external_remove(const char* name);
extern "C" int commanded_remove(const char* name);
extern "C" int listed_remove(const char* name);
int main() {
    return (std::getenv("HOME") != nullptr) + external_remove("x") + commanded_remove("y") +
           listed_remove("z");
}
