// What a program does when it has too little memory: its own message and status 1, never a
// fault or an abort. Linked in by a call of start_done from main; from then on, before main
// runs, an allocation that fails ends the program at once.
#pragma once

#include <string>

namespace platform {

// The address space the allocator and the program's own start take before main, in KiB: a
// limit (ulimit -v) that leaves less is refused before anything is allocated. The
// allocator faults where its own start runs out of memory.
constexpr long start_room_kib = 8 * 1024;

// Called first thing in main: from here on a failed allocation throws std::bad_alloc, which
// the runs catch; one that nothing catches still ends the program with the message.
void start_done();

// What a run that caught std::bad_alloc says: "<what> ran out of memory", with the
// address-space limit (ulimit -v) where one is set, and the way on.
std::string out_of_memory_text(const std::string& what);

}  // namespace platform
