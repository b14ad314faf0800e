// Start and end of the library's runtime services.
//
// Objects of one library are constructed in the order of its object files, and their
// destructors run in the reverse order. This file sorts behind the one that defines the
// global signals, so the output buffer is made after them and destroyed before them.
#include "core/ccout.h"
#include "core/cmodule.h"
#include "core/cobj.h"
#include "core/crepo.h"
#include "core/cwatchdog.h"

namespace {
struct Startup {
    Startup() {
        cat::output_load();
        cGetRepositories();
        cGetMainModule();
        cat::watchdog_load();
    }
    // The standard objects go first: everything loaded after this library has gone by now,
    // and their error handler still writes through the output buffer.
    ~Startup() {
        cat::exit_stdtypes();
        cat::watchdog_unload();
        cat::output_unload();
    }
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;
};
Startup startup;
}  // namespace
