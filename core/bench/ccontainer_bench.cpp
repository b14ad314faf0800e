// Building a map of 100,000 entries through its type's setattr, and 1,000,000 lookups of
// text keys in it (through getattr, and straight in the hash), in a scattered order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cstd.h"

namespace {

constexpr int entries = 100000;
constexpr int lookups = 1000000;

const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = [] {
        std::vector<std::string> v;
        v.reserve(entries);
        for (int i = 0; i < entries; ++i)
            v.push_back("key_" + std::to_string(i));
        return v;
    }();
    return k;
}

// Key indexes in a fixed scattered order, so that lookups do not walk the table in order.
const std::vector<int>& order() {
    static const std::vector<int> o = [] {
        std::vector<int> v(lookups);
        std::uint32_t x = 12345;
        for (int& i : v) {
            x = x * 1664525u + 1013904223u;
            i = static_cast<int>(x % entries);
        }
        return v;
    }();
    return o;
}

cRef<cObj> build() {
    cRef<cObj> m(new cMapObj);
    const auto& k = keys();
    for (int i = 0; i < entries; ++i)
        m->setattr(cat::make_valobj(k[i]), cat::make_valobj(i));
    return m;
}

void MapBuild100k(benchmark::State& state) {
    for (auto _ : state) {
        cRef<cObj> m = build();
        benchmark::DoNotOptimize(m.get());
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(MapBuild100k)->Unit(benchmark::kMillisecond);

void MapGetattr1M(benchmark::State& state) {
    cRef<cObj> m = build();
    const auto& k = keys();
    const auto& o = order();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i : o)
            sum += *cat::value_of<int>(*m / k[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * lookups);
}
BENCHMARK(MapGetattr1M)->Unit(benchmark::kMillisecond);

void MapHashFind1M(benchmark::State& state) {
    cRef<cObj> m = build();
    const cAttrHash& h = static_cast<cMapObj&>(*m).datamap();
    const auto& k = keys();
    const auto& o = order();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i : o)
            sum += *cat::value_of<int>(h.find(k[i])->valref());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * lookups);
}
BENCHMARK(MapHashFind1M)->Unit(benchmark::kMillisecond);

}  // namespace
