// jemalloc's settings for the programs linked with it, read at its start. Transparent huge
// pages for the heap: a run touches some hundred MB of small objects, and without them the
// TLB misses cost more than the kernel's clearing of the larger pages (the 200-header
// benchmark took 1.6 times the CPU without them, a one-header project 1.4 times). One arena:
// a thread that starts when the memory has run out would fault making its own, where it
// should see the allocation fail; a run allocates on one thread at a time, and takes no
// longer so. Freed pages stay with the allocator until the program gives them back itself at
// the end of a run (platform::release_free_memory): a timed return would hand back, in a long
// run only, pages that its next stage then faults in anew, zeroed, and split the huge ones.
// The MALLOC_CONF environment variable still overrides it.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "narenas:1,thp:always,metadata_thp:auto,dirty_decay_ms:-1";
}
