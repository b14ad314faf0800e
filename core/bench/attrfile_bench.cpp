// Reading and writing a settings tree of about 10 MB in the attribute text format; the
// reading also at 2 MB, so that 1x and 5x show how it grows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/cattrfile.h"
#include "core/cmap.h"
#include "core/cvop.h"

namespace {

// Entries of every kind: nested maps, one-line vectors and sets, numbers, quoted strings.
cRef<cObj> make_tree(std::size_t target_bytes) {
    auto* root = new cMapObj;
    cRef<cObj> r(root);
    std::size_t approx = 0;
    for (int i = 0; approx < target_bytes; ++i) {
        auto* entry = new cMapObj;
        cRef<cObj> e(entry);
        entry->datamap().mapitem("name", cat::make_valobj("file_" + std::to_string(i)));
        entry->datamap().mapitem("path", cat::make_valobj("src/module " + std::to_string(i % 97) +
                                                          "/file_" + std::to_string(i) + ".cpp"));
        entry->datamap().mapitem("size", cat::make_valobj(i * 37));
        entry->datamap().mapitem("ratio", cRef<cObj>(new cObjD<double>(i / 7.0)));
        entry->datamap().mapitem("scale", cRef<cObj>(new cObjD<float>(1.5f)));
        auto* v = new cVectorObj;
        cRef<cObj> vr(v);
        for (int k = 0; k < 8; ++k)
            v->append(cat::make_valobj(k * i));
        entry->datamap().mapitem("lines", vr);
        auto* s = new cSetObj;
        cRef<cObj> sr(s);
        for (const char* w : {"alpha", "beta", "gamma"})
            s->append(cat::make_valobj(w));
        entry->datamap().mapitem("tags", sr);
        root->datamap().mapitem("entry_" + std::to_string(i), e);
        approx += 260;
    }
    return r;
}

struct Fixture {
    std::string file;
    std::size_t bytes = 0;
    cRef<cObj> tree;

    explicit Fixture(std::size_t target_bytes) {
        char name[] = "/tmp/~qlbenchXXXXXX";
        int fd = ::mkstemp(name);
        if (fd >= 0)
            ::close(fd);
        file = name;
        tree = make_tree(target_bytes);
        write2file(*tree, file.c_str(), true);
        std::ifstream f(file, std::ios::binary | std::ios::ate);
        bytes = static_cast<std::size_t>(f.tellg());
    }
    ~Fixture() { std::remove(file.c_str()); }
};

// The 10 MB file; scale k of the reading benchmark is a file of 2k MB (1x and 5x).
Fixture& fixture(int scale = 5) {
    static std::map<int, std::unique_ptr<Fixture>> files;
    auto& f = files[scale];
    if (!f)
        f = std::make_unique<Fixture>(static_cast<std::size_t>(scale) * (2u << 20));
    return *f;
}

void BM_WriteFile(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(write2file(*f.tree, f.file.c_str(), true));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        cRef<cObj> o;
        benchmark::DoNotOptimize(file2obj(f.file.c_str(), o));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_ReadFile)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The destruction alone, to tell its share of the reading.
void BM_DropTree(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        cRef<cObj> o;
        file2obj(f.file.c_str(), o);
        state.ResumeTiming();
        o = nullptr;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_DropTree)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// One long vector of numbers: its entries are appended one after the other, so the time
// must grow with the count alone (50K, 100K and 200K entries).
void BM_ReadLongVector(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text = "[";
    for (int i = 0; i < n; ++i)
        text += std::to_string(i) + (i + 1 < n ? ", " : "]\n");
    for (auto _ : state) {
        std::istringstream is(text);
        cRef<cObj> o;
        benchmark::DoNotOptimize(cObj::readobj(is, o));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLongVector)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The tokens alone, to tell the lexer's share of the reading.
void BM_TokensOnly(benchmark::State& state) {
    Fixture& f = fixture();
    std::ifstream in(f.file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    struct Tokens : cAttrScanner {
        using cAttrScanner::cAttrScanner;
        using cAttrScanner::gettoken;
    };
    for (auto _ : state) {
        std::istringstream is(s);
        Tokens t(is);
        long n = 0;
        while (t.gettoken())
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_TokensOnly)->Unit(benchmark::kMillisecond);

// A file that is one word of 2, 4, 8 and 20 MB (a broken project file): each token is read in
// pieces of the buffer, so the time must grow with the length alone.
void BM_ReadLongWord(benchmark::State& state) {
    const std::size_t mb = static_cast<std::size_t>(state.range(0));
    char name[] = "/tmp/~qlbenchXXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0)
        ::close(fd);
    {
        std::ofstream out(name, std::ios::binary);
        out << std::string(mb << 20, 'w');
    }
    for (auto _ : state) {
        cRef<cObj> o;
        benchmark::DoNotOptimize(file2obj(name, o));
    }
    std::remove(name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (mb << 20)));
}
BENCHMARK(BM_ReadLongWord)->Arg(2)->Arg(4)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
