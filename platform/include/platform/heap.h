// Handing freed heap memory back to the system between the stages of a run.
#pragma once

namespace platform {

// Gives the pages that the heap holds free back to the system, so that a stage that follows
// one which freed much does not add its own pages on top of them. Works with jemalloc (found
// at run time) and with the C library's allocator; changes nothing a program can see.
void release_free_heap();

}  // namespace platform
