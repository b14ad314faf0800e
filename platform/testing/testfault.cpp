#include "platform/testfault.h"

#include <cstdlib>

namespace platform::testing {

bool write_fault_listed(const std::string& list, const std::string& path) {
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(':', at);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(at, end - at);
        while (entry.size() > 1 && entry.back() == '/')
            entry.pop_back();
        if (!entry.empty() && path.compare(0, entry.size(), entry) == 0 &&
            (path.size() == entry.size() || path[entry.size()] == '/' || entry == "/"))
            return true;
        at = end + 1;
    }
    return false;
}

}  // namespace platform::testing

extern "C" __attribute__((visibility("default"))) bool ql_test_write_fault(const char* path) {
    const char* list = std::getenv("QL_TEST_WRITE_FAULT");
    return list && *list && path && platform::testing::write_fault_listed(list, path);
}
