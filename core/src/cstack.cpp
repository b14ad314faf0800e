#include <cstdint>

#include "core/cutil.h"

namespace {
const void* stack_base = nullptr;

// Runs on the thread that loads the library, early in its life.
__attribute__((constructor)) void record_stack_base() {
    stack_base = __builtin_frame_address(0);
}

__attribute__((noinline)) std::uintptr_t callee_frame() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

__attribute__((noinline)) bool stack_grows_down() {
    return callee_frame() < reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}
}  // namespace

// The frame of this call lies below every local of the caller on a downward stack.
__attribute__((noinline)) const void* cGetStackAddress() { return __builtin_frame_address(0); }

const void* cGetStackBase() { return stack_base; }

bool cIsOnStack(const void* p) {
    auto here = reinterpret_cast<std::uintptr_t>(cGetStackAddress());
    auto base = reinterpret_cast<std::uintptr_t>(stack_base);
    auto q = reinterpret_cast<std::uintptr_t>(p);
    if (stack_grows_down())
        return q > here && q <= base;
    return q < here && q >= base;
}

const char* cversionstring() { return "Orvanta Platform 1.2.0"; }
