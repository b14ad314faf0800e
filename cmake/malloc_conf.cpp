// jemalloc's settings for the programs linked with it, read at its start. A run touches some
// hundred MB of small objects once: transparent huge pages take most of the page faults and
// TLB misses out of that, for a few MB more of resident memory. The MALLOC_CONF environment
// variable still overrides it.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:auto";
}
