// The run's lock on its output folder: a second run on the same folder is told at once
// instead of waiting; a test program can make the lock fail.
#include "platform/outputdir.h"

#include <dlfcn.h>
#include <sys/file.h>

#include <cerrno>

namespace platform {

namespace {

// The lock failure of a test program (ql_test_lock_fault), looked up by name: a shipped
// program defines none.
int lock_fault() {
    using Fault = int (*)();
    static const Fault fault = reinterpret_cast<Fault>(::dlsym(RTLD_DEFAULT, "ql_test_lock_fault"));
    return fault ? fault() : 0;
}

}  // namespace

bool OutputDir::lock() {
    if (const int fault = lock_fault()) {
        errno = fault;
        return false;
    }
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

}  // namespace platform
