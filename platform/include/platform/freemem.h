// The allocator's free memory handed back to the system between the stages of a run.
#pragma once

namespace platform {

// Returns the pages that the program has freed to the system: a stage that follows a large
// one then starts from what it needs, not on top of free lists that it cannot use. The
// allocator in use decides what it can return; nothing changes for the program's data. A
// process whose resident peak grew by less than 16 MB since its start keeps its few pages.
void release_free_memory();

}  // namespace platform
