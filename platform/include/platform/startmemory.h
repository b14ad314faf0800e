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

// The stack (ulimit -s) the programs take at least, in KiB: the main thread's start and a
// run's deepest calls, and every thread whose stack is not set takes that size too. A limit
// below it is refused before the program starts (by its launcher). A run of the example takes
// about 100 KiB.
constexpr long start_stack_kib = 512;

// Ends the program with its message of too little memory to start and status 1 where the
// address-space limit leaves less than kib KiB beside what it has mapped: for a start that
// fails without a word where memory runs out (a window system's).
void need_start_room(long kib);

// Called first thing in main: from here on a failed allocation throws std::bad_alloc, which
// the runs catch; one that nothing catches still ends the program with the message.
void start_done();

// What a run that caught std::bad_alloc says: "<what> ran out of memory", with the
// address-space limit (ulimit -v) where one is set, and the way on.
std::string out_of_memory_text(const std::string& what);

}  // namespace platform
