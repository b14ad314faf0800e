// Helpers shared by the signal tests.
#pragma once

#include <functional>
#include <string>

#include "core/csignal.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QL_HAVE_ASAN 1
// True when the memory at p has been freed (it stays poisoned while in quarantine).
inline bool is_freed(const void* p) { return __asan_address_is_poisoned(p) != 0; }
#else
#define QL_HAVE_ASAN 0
inline bool is_freed(const void*) { return false; }
#endif

// An argument-less slot that appends its name to a log and then runs an optional action.
class cProbe : public cSSBase0 {
public:
    cProbe(std::string name, std::string& log) : name_(std::move(name)), log_(&log) {}
    void operator()() const override {
        *log_ += name_;
        if (action)
            action();
    }
    std::function<void()> action;

private:
    std::string name_;
    std::string* log_;
};

// Whether a removed record has been freed can only be seen under AddressSanitizer.
#define EXPECT_FREED(p)                                                                      \
    do {                                                                                     \
        if (QL_HAVE_ASAN) {                                                                  \
            EXPECT_TRUE(is_freed(p)) << #p " should have been freed";                        \
        }                                                                                    \
    } while (0)
#define EXPECT_NOT_FREED(p)                                                                  \
    do {                                                                                     \
        if (QL_HAVE_ASAN) {                                                                  \
            EXPECT_FALSE(is_freed(p)) << #p " should still be allocated";                    \
        }                                                                                    \
    } while (0)
