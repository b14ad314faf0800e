// jemalloc's settings for the programs linked with it, read at its start. A run touches some
// hundred MB of small objects once: transparent huge pages take most of the page faults and
// TLB misses out of that, for a few MB more of resident memory. One arena: a thread that
// starts when the memory has run out would fault making its own, where it should see the
// allocation fail; a run allocates on one thread at a time, and takes no longer so. The MALLOC_CONF
// environment variable still overrides it.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:auto,narenas:1";
}
