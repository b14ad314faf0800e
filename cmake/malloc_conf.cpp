// jemalloc's settings for the programs linked with it, read at its start. Transparent huge
// pages are left to the system's setting: asked for always, clearing them cost the kernel
// more than their fewer TLB misses saved, a tenth of a small run's CPU and 5 to 9 % of runs
// over 200 and 1 000 generated headers (1 to 3 % less user time, twice the system time). One
// arena: a thread that starts when the memory has run out would fault making its own, where
// it should see the allocation fail; a run allocates on one thread at a time, and takes no
// longer so. The MALLOC_CONF environment variable still overrides it.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "narenas:1";
}
