// Escaping one long line as a C initialiser gives it (most characters special): 200 KB and
// 2 MB, so that the second run shows its time as a multiple of the first ("x_1x"); a
// linear escape keeps it near 10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "baslen/gstring.h"

namespace {

std::string initialiser_line(std::size_t bytes) {
    std::string line = "static const char* t[] = {";
    while (line.size() < bytes)
        line += "\"a,b\", \"c>d\", \"@e\", ";
    line += "};";
    return line;
}

std::map<int, double>& seconds_by_scale() {
    static std::map<int, double> times;
    return times;
}

void BM_EscapeLongLine(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const std::string line = initialiser_line(static_cast<std::size_t>(scale) * 200 * 1024);
    double seconds = 0;
    for (auto _ : state) {
        gString s(line);
        const auto t0 = std::chrono::steady_clock::now();
        s.escape(",>}@\\\"", '\\');
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(s.data());
    }
    const double per_iteration = seconds / static_cast<double>(state.iterations());
    seconds_by_scale()[scale] = per_iteration;
    auto base = seconds_by_scale().find(1);
    if (scale != 1 && base != seconds_by_scale().end() && base->second > 0)
        state.counters["x_1x"] = per_iteration / base->second;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_EscapeLongLine)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
