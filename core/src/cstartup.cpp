// Start and end of the library's runtime services.
//
// The global signals carry an early init priority, so the output buffer is made after
// them and destroyed before them whatever the order of the object files.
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
    // The standard objects stay to the end of the process: taking them apart object by
    // object costs more than the whole exit, and the process-wide pointer keeps them
    // reachable, so no leak checker counts them.
    ~Startup() {
        cat::watchdog_unload();
        cat::output_unload();
    }
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;
};
Startup startup;
}  // namespace
