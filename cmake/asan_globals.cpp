// Linked into every program of the sanitized build. g++ gives each UBSan check a record of its
// own (where it is, which types), and ASan then guards every such record as if it were a
// global of ours: a red zone, a descriptor and a registration at each start, three in four of
// a program's globals. The runtime reads them only when it reports; nothing of ours can reach
// them. Registering only the program's own globals leaves every check of our code as it was
// and takes a sixth off a short run of qlrun.bin, which the tests start thousands of times.
// Built without the sanitizers: it runs before the runtime knows any global of ours. The link
// sends the compiler's calls here (--wrap); __real_* are the runtime's.
#include <cstddef>

namespace {

// The runtime's descriptor of a guarded global, as g++ lays it out.
struct AsanGlobal {
  const void* begin;
  std::size_t size;
  std::size_t size_with_red_zone;
  const char* name;
  const char* module_name;
  std::size_t has_dynamic_init;
  const void* location;
  std::size_t odr_indicator;
};

using Registration = void (*)(AsanGlobal*, std::size_t);

// g++ names them "*.Lubsan_data123" and "*.Lubsan_type45".
bool compilers_own(const AsanGlobal& g) {
  static constexpr char prefix[] = "*.Lubsan_";
  for (std::size_t i = 0; i + 1 < sizeof prefix; ++i) {
    if (g.name[i] != prefix[i])
      return false;
  }
  return true;
}

// Hands each run of our own globals to the runtime, skipping the UBSan records between.
void each_own_run(AsanGlobal* globals, std::size_t n, Registration real) {
  std::size_t first = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The names lie scattered over the program's strings: ask for them ahead.
    if (i + 16 < n)
      __builtin_prefetch(globals[i + 16].name);
    if (compilers_own(globals[i])) {
      if (i > first)
        real(globals + first, i - first);
      first = i + 1;
    }
  }
  if (n > first)
    real(globals + first, n - first);
}

}  // namespace

extern "C" {

void __real___asan_register_globals(AsanGlobal* globals, std::size_t n);
void __real___asan_unregister_globals(AsanGlobal* globals, std::size_t n);

void __wrap___asan_register_globals(AsanGlobal* globals, std::size_t n) {
  each_own_run(globals, n, __real___asan_register_globals);
}

void __wrap___asan_unregister_globals(AsanGlobal* globals, std::size_t n) {
  each_own_run(globals, n, __real___asan_unregister_globals);
}

}
