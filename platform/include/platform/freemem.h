// The allocator's free memory handed back to the system between the stages of a run.
#pragma once

#include <functional>

namespace platform {

// Returns the pages that the program has freed to the system: a stage that follows a large
// one then starts from what it needs, not on top of free lists that it cannot use. The
// allocator in use decides what it can return; nothing changes for the program's data. A
// process whose resident peak grew by less than 16 MB since its start keeps its few pages.
void release_free_memory();

// A program kept open between its runs: the kernel makes none of its memory into huge pages
// while it waits. The allocator asks for huge pages where it allocates, and its areas that a
// release left sparse would be filled whole with zeroed pages by the kernel's background
// collapse: the waiting program would grow by hundreds of MB. A run takes them again, for its
// speed. Nothing changes where huge pages were turned off for the process before it started.
void memory_idle();
void memory_for_run();
// Starts a process (start() does it) with the system's own huge-page setting, which a child
// would otherwise take over from the waiting program.
void start_child(const std::function<void()>& start);

}  // namespace platform
