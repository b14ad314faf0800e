// The front ends of an analysis run over generated projects at 1x and 5x: C/C++ headers
// through the preprocessor and the parser, beside `g++ -fsyntax-only` on the same headers in
// the same iteration; Pascal units through the preprocessor and the parser.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "ana/paskw.h"
#include "ana/stages.h"
#include "baslen/msg.h"
#include "corpus.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

struct Project {
    qlbench::TempFolder dir;
    qlbench::Corpus corpus;
    std::string all_in_one;  // a translation unit including every header, for g++
};

Project& cpp_project(int scale) {
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& p = projects[scale];
    if (!p) {
        p = std::make_unique<Project>();
        p->corpus = qlbench::make_cpp_headers(p->dir.path(), scale);
        std::string tu;
        for (const std::string& f : p->corpus.files)
            tu += "#include \"" + f + "\"\n";
        p->all_in_one = p->dir.file("all.cpp");
        qlbench::write_file(p->all_in_one, tu);
    }
    return *p;
}

Project& pascal_project(int scale) {
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& p = projects[scale];
    if (!p) {
        p = std::make_unique<Project>();
        p->corpus = qlbench::make_pascal_units(p->dir.path(), scale);
    }
    return *p;
}

std::list<gSrcFile> sources(const qlbench::Corpus& c) {
    std::list<gSrcFile> files;
    for (const std::string& f : c.files)
        files.emplace_back(gPathstring(f), gPathstring(), 0);
    return files;
}

void forget_run() {
    gInputFiles.clear();
    gTmpFiles.clear();
    g_code_elems.reset();
    g_comments.reset();
}

// The database that a front end fills is released by the caller, outside the measured time:
// a run keeps it for the later stages.
void cpp_front_end(const std::list<gSrcFile>& files) {
    preprocess_files(files);
    analyze_code(gInputFiles);
    delete_temp_files(files);
}

void pascal_front_end(const std::list<gSrcFile>& files) {
    preprocess_files(files);
    analyze_code(gInputFiles);
    delete_temp_files(files);
}

// Seconds of wall time of one `g++ -fsyntax-only` over the file; negative when it failed.
double gxx_syntax_only(const std::string& file) {
    std::vector<std::string> args = {"g++", "-fsyntax-only", "-w", file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = clock_type::now();
    pid_t pid;
    if (posix_spawnp(&pid, "g++", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

void BM_CppFrontEnd(benchmark::State& state) {
    Project& p = cpp_project(static_cast<int>(state.range(0)));
    const std::list<gSrcFile> files = sources(p.corpus);
    if (gCppKeywords.size() == 0)
        gCppKeywords.init();
    qlbench::QuietLog quiet;
    double ours = 0, gxx = 0;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        cpp_front_end(files);
        ours += std::chrono::duration<double>(clock_type::now() - t0).count();
        state.PauseTiming();
        forget_run();
        const double g = gxx_syntax_only(p.all_in_one);
        if (g < 0) {
            state.SkipWithError("g++ -fsyntax-only failed");
            break;
        }
        gxx += g;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.corpus.bytes));
    state.counters["MB"] = static_cast<double>(p.corpus.bytes) / 1e6;
    state.counters["gxx_MB/s"] = static_cast<double>(p.corpus.bytes * state.iterations()) /
                                 1e6 / (gxx > 0 ? gxx : 1);
    // How many times faster than g++ on the same headers, wall time against wall time.
    state.counters["x_gxx"] = ours > 0 ? gxx / ours : 0;
}
BENCHMARK(BM_CppFrontEnd)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PascalFrontEnd(benchmark::State& state) {
    Project& p = pascal_project(static_cast<int>(state.range(0)));
    const std::list<gSrcFile> files = sources(p.corpus);
    if (gPasKeywords.size() == 0)
        gPasKeywords.init();
    qlbench::QuietLog quiet;
    for (auto _ : state) {
        pascal_front_end(files);
        state.PauseTiming();
        forget_run();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.corpus.bytes));
    state.counters["MB"] = static_cast<double>(p.corpus.bytes) / 1e6;
}
BENCHMARK(BM_PascalFrontEnd)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
