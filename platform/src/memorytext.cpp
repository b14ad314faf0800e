// The words of a run that ran out of memory. Apart from the start's check, which a program
// takes in only by calling start_done.
#include <sys/resource.h>

#include <string>

#include "platform/startmemory.h"

namespace platform {

std::string out_of_memory_text(const std::string& what) {
    rlimit lim{};
    if (::getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
        return what + " ran out of memory: the system had no more to give. Close other "
                      "programs, or give the run less to do.";
    return what + " ran out of memory: the address-space limit (ulimit -v, RLIMIT_AS) is " +
           std::to_string(lim.rlim_cur / 1024) + " KiB. Raise it, or give the run less to do.";
}

}  // namespace platform
