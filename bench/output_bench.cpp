// The back half of a run over a generated ATX project (8,000 units, about 6.7 MB, per scale
// step) at 1x and 5x: reading the ATX files into element trees, with the heap's peak per MB
// of input, and the HTML and RTF outputs from the ATX files through to the written pages.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "corpus.h"
#include "rubrel/rubrel.h"
#include "tramlet/atxfiles.h"
#include "webbel/webbel.h"

// ---- heap accounting: every operator new of the program and its libraries passes here.

namespace {

// Counting only while the ATX reading is measured, so the output runs pay nothing for it.
bool counting = false;
std::atomic<std::size_t> heap_now{0};
std::atomic<std::size_t> heap_peak{0};

void* counted_alloc(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    if (!counting)
        return p;
    const std::size_t now = heap_now += malloc_usable_size(p);
    std::size_t peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void counted_free(void* p) noexcept {
    if (!p)
        return;
    if (counting)
        heap_now -= std::min(heap_now.load(), malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

const std::string data = QL_BENCH_DATA;

struct Project {
    qlbench::TempFolder dir;
    qlbench::Corpus corpus;
};

Project& atx_project(int scale) {
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& p = projects[scale];
    if (!p) {
        p = std::make_unique<Project>();
        p->corpus = qlbench::make_atx(p->dir.path(), scale);
    }
    return *p;
}

void BM_ReadAtx(benchmark::State& state) {
    Project& p = atx_project(static_cast<int>(state.range(0)));
    qlbench::QuietLog quiet;
    std::size_t peak = 0;
    int failed = 0;
    for (auto _ : state) {
        heap_now = 0;
        heap_peak = 0;
        counting = true;
        {
            gAtxFiles files;
            std::list<tWinTypeEntry> wintypes;
            failed += ParseAtx(gString(p.corpus.files.front()), files, wintypes);
            peak = std::max(peak, heap_peak.load());
        }
        counting = false;
    }
    if (failed)
        state.SkipWithError("the ATX files were not read without errors");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.corpus.bytes));
    state.counters["MB"] = static_cast<double>(p.corpus.bytes) / 1e6;
    // Peak bytes of the heap per byte of ATX input.
    state.counters["peak_per_MB"] = static_cast<double>(peak) / static_cast<double>(p.corpus.bytes);
}
BENCHMARK(BM_ReadAtx)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// One unit whose text is a single line of megabytes words (with an inline keyword now and then),
// in a master file of its own: the reader must stay linear in the length of a line.
Project& long_line_project(int megabytes) {
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& p = projects[megabytes];
    if (!p) {
        p = std::make_unique<Project>();
        std::string line;
        const std::size_t size = static_cast<std::size_t>(megabytes) * 1000000;
        line.reserve(size + 64);
        for (int k = 0; line.size() < size; ++k)
            line += k % 50 == 49 ? "@em{word} " : "word" + std::to_string(k % 1000) + " ";
        std::string master = "@verinfo<QL_10>\n@outfile<manual>\n@b_wintype\n"
                             "@wintype<main><Main Window>\n@e_wintype\n@b_atxfiles\n"
                             "@e_atxfiles\n@unitcount<1>\n\n@b_section<>\n@b_secthead\n"
                             "@headprint<left>{}\n@headprint<right>{}\n@footprint<left>{}\n"
                             "@footprint<right>{}\n@e_secthead\n"
                             "@unit<1><main><topic><pos><main.h><1><TOP>\n@bkmk<TOP>\n"
                             "@hdltoc{Overview}\n@hdline{Overview}\n@subentry<1> @subtitle{About}\n";
        master += line;
        master += "\n@end\n\n@e_atc\n";
        p->corpus.files.push_back(p->dir.path() + "/manual.atc");
        p->corpus.bytes += qlbench::write_file(p->corpus.files.back(), master);
    }
    return *p;
}

// The argument is the length of the line in MB; the time per MB must stay flat.
void BM_ReadAtxLongLine(benchmark::State& state) {
    Project& p = long_line_project(static_cast<int>(state.range(0)));
    qlbench::QuietLog quiet;
    int failed = 0;
    for (auto _ : state) {
        gAtxFiles files;
        std::list<tWinTypeEntry> wintypes;
        failed += ParseAtx(gString(p.corpus.files.front()), files, wintypes);
    }
    if (failed)
        state.SkipWithError("the long line was not read without errors");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.corpus.bytes));
    state.counters["MB"] = static_cast<double>(p.corpus.bytes) / 1e6;
}
BENCHMARK(BM_ReadAtxLongLine)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every iteration writes into an empty folder, as the first does, outside the measured time.
void fresh_folder(benchmark::State& state, const std::string& folder) {
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    state.ResumeTiming();
}

void BM_HtmlOutput(benchmark::State& state) {
    Project& p = atx_project(static_cast<int>(state.range(0)));
    const std::string out = p.dir.file("htm");
    Qapp::options["target"] = cat::make_valobj(std::string("htm"));
    Qapp::options["atc_file"] = cat::make_valobj(p.corpus.files.front());
    Qapp::options["atc_title"] = cat::make_valobj(std::string("Bench"));
    cMapObj& htm = Qapp::options.submap("htm");
    htm["out_dir"] = cat::make_valobj(out);
    htm["cur_qlt"] = cat::make_valobj(data + "/html.qlt");
    htm["splitlevel"] = cRef<cObj>(new cObjD<int>(2));
    qlbench::QuietLog quiet;
    for (auto _ : state) {
        fresh_folder(state, out);
        Htm::make_manual(nullptr);
    }
    if (Msg::log.err_count() != 0)
        state.SkipWithError("the HTML run reported errors");
    Qapp::options["htm"] = cRef<cObj>();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.corpus.bytes));
    state.counters["MB"] = static_cast<double>(p.corpus.bytes) / 1e6;
}
BENCHMARK(BM_HtmlOutput)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RtfOutput(benchmark::State& state) {
    Project& p = atx_project(static_cast<int>(state.range(0)));
    const std::string out = p.dir.file("rtf");
    Qapp::options["target"] = cat::make_valobj(std::string("rtf"));
    Qapp::options["atc_file"] = cat::make_valobj(p.corpus.files.front());
    cMapObj& rtf = Qapp::options.submap("rtf");
    rtf["out_dir"] = cat::make_valobj(out);
    rtf["cur_qlt"] = cat::make_valobj(data + "/rtf.qlt");
    rtf["cur_style"] = cat::make_valobj(data + "/template.rtf");
    qlbench::QuietLog quiet;
    for (auto _ : state) {
        fresh_folder(state, out);
        RTF::make_manual(nullptr);
    }
    if (Msg::log.err_count() != 0)
        state.SkipWithError("the RTF run reported errors");
    RTF::current_output = nullptr;
    Qapp::options["rtf"] = cRef<cObj>();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.corpus.bytes));
    state.counters["MB"] = static_cast<double>(p.corpus.bytes) / 1e6;
}
BENCHMARK(BM_RtfOutput)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
