// The CPU of whole runs over the public headers of real C libraries (the sets of
// tests/realheaders, read in place where they are installed), per file and per stage: in this
// process, as qlrun runs them (the analysis, then the HTML, RTF and WinHelp outputs), the
// stages told apart by the status texts that the run sets. Beside them the whole CPU of qlrun
// processes over a project of one small header, with the program's start and end: the fixed
// cost of a run, and its parts.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baslen/gstring.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/ccout.h"
#include "core/cerr.h"
#include "core/csignal.h"
#include "corpus.h"
#include "headersets.h"
#include "project/anathread.h"
#include "project/projfile.h"
#include "project/runsetup.h"
#include "rubrel/rubrel.h"
#include "webbel/webbel.h"

extern char** environ;

namespace {

double cpu_seconds() {
    struct timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string read_text(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The stages of a run by the start of the status text that opens them; an output's stages
// are named after its target, for the outputs share their texts. An output reads the
// intermediate files ("read") between the start of its run and its template ("start").
const std::vector<std::pair<const char*, const char*>> analysis_stages = {
    {"Analyzing input files", "script"},
    {"Preprocessing input files", "preprocess"},
    {"Analyzing text units", "text_units"},
    {"Analyzing program code", "code"},
    {"Associating code elements", "associate"},
    {"Updating text units", "update"},
    {"Checking documentation", "check"},
    {"Deleting temporary files", "master"},
};
const std::vector<std::pair<const char*, const char*>> output_stages = {
    {"Analyzing intermediate files", "read"},
    {"Reading RTF document template", "start"},
    {"Transforming the documentation", "transform"},
    {"Generating HTML files", "files"},
    {"Generating RTF files", "files"},
    {"Generating WinHelp files", "files"},
};
const char* const targets[] = {"htm", "rtf", "hlp"};

// The stage names, every one of them, so that each row of the report has the same columns.
std::vector<std::string> stage_names() {
    std::vector<std::string> names = {"setup"};
    for (const auto& [text, name] : analysis_stages)
        if (names.back() != name)
            names.push_back(name);
    for (const char* t : targets)
        for (const char* s : {"start", "read", "transform", "files"})
            names.push_back(std::string(t) + "_" + s);
    return names;
}

// The CPU of the process, put to the stage that runs.
class StageClock {
public:
    StageClock() {
        for (const std::string& n : stage_names())
            seconds_[n] = 0;
    }
    void to(const std::string& stage) {
        const double now = cpu_seconds();
        if (!current_.empty())
            seconds_[current_] += now - since_;
        since_ = now;
        current_ = stage;
    }
    void stop() { to(std::string()); }
    // A status text that opens a stage of the part that runs ("" for the analysis).
    void status(const std::string& text) {
        const auto& table = target_.empty() ? analysis_stages : output_stages;
        for (const auto& [start, name] : table)
            if (text.rfind(start, 0) == 0) {
                const std::string stage = target_.empty() ? std::string(name) : target_ + "_" + name;
                if (stage != current_)
                    to(stage);
                return;
            }
    }
    void target(const std::string& t) {
        target_ = t;
        to(t.empty() ? std::string("setup") : t + "_start");
    }
    const std::map<std::string, double>& seconds() const { return seconds_; }

private:
    std::map<std::string, double> seconds_;
    std::string current_, target_;
    double since_ = 0;
};

void drop_text(const char*) {}

// Once per process: the console's output dropped, the global tables set up from a project.
void start_up(const std::string& project) {
    static bool started = false;
    if (started)
        return;
    started = true;
    static cFunctionSlot1<const char*, void (*)(const char*)> sink(&drop_text, cOutSigStreambuf.sig_out);
    sig_idle();
    if (load_project(project.c_str()))
        sig_init();
}

// One whole run as qlrun makes it; an empty answer, or what went wrong.
std::string whole_run(const std::string& project, StageClock& clock) {
    clock.target("");
    Msg::log.reset();
    if (!load_project(project.c_str()))
        return "the project was not read";
    cErr err;
    if (!prepare_analysis_start(err))
        return "the analysis did not start: " + err.as_string();
    Qapp::ana_active = true;
    analysis_thread(nullptr);
    std::string failed;
    if (!Qapp::ana_success)
        failed = "the analysis failed";
    for (const char* t : targets) {
        if (!failed.empty())
            break;
        clock.target(t);
        if (!prepare_output_run(t, err)) {
            failed = std::string("the ") + t + " output did not start: " + err.as_string();
            break;
        }
        if (std::string(t) == "htm")
            Htm::make_manual(nullptr);
        else
            RTF::make_manual(nullptr);
        Msg::log.close_logfile();
    }
    release_output_folder();
    clock.stop();
    return failed;
}

// A project of the set in a folder of its own; empty when its headers are not installed.
struct SetProject {
    qlbench::TempFolder dir;
    realheaders::SetFiles files;
    std::string project;
};

std::unique_ptr<SetProject> set_project(const realheaders::HeaderSet& set, std::string& why) {
    auto p = std::make_unique<SetProject>();
    p->files = realheaders::set_files(set);
    if (p->files.files.empty()) {
        why = std::string("the headers are not installed (Debian package ") + set.package + ")";
        return nullptr;
    }
    std::string qlp = read_text(QL_SOURCE_DIR "/examples/shapes/shapes.qlp");
    if (const std::string missing = realheaders::make_set_project(qlp, set, p->files.groups);
        !missing.empty()) {
        why = "no '" + missing + "' in the example's project";
        return nullptr;
    }
    std::filesystem::create_directories(p->dir.file("src"));
    qlbench::write_file(p->dir.file("manual.qlk"), read_text(QL_SOURCE_DIR "/app/defaults/ini/default.qlk"));
    p->project = p->dir.file("p.qlp");
    qlbench::write_file(p->project, qlp);
    return p;
}

void BM_RealHeaders(benchmark::State& state, const realheaders::HeaderSet* set) {
    std::string why;
    const std::unique_ptr<SetProject> p = set_project(*set, why);
    if (!p) {
        state.SkipWithError(why.c_str());
        return;
    }
    start_up(p->project);
    qlbench::QuietLog quiet;
    StageClock clock;
    Baslen::SetStatusSink([&](const gString& text) { clock.status(text); });
    double cpu = 0;
    for (auto _ : state) {
        const double t0 = cpu_seconds();
        const std::string failed = whole_run(p->project, clock);
        cpu += cpu_seconds() - t0;
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }
    }
    Baslen::SetStatusSink(nullptr);
    const double runs = static_cast<double>(state.iterations());
    const double files = static_cast<double>(p->files.files.size());
    if (runs == 0)
        return;
    state.counters["files"] = files;
    state.counters["kB"] = static_cast<double>(p->files.bytes) / 1e3;
    state.counters["cpu_ms"] = cpu / runs * 1e3;
    state.counters["ms/file"] = cpu / runs / files * 1e3;
    // Each stage in ms of CPU per file.
    for (const auto& [stage, seconds] : clock.seconds())
        state.counters[stage] = seconds / runs / files * 1e3;
}

// What one qlrun process took: its CPU in user and system time (seconds) and its page faults.
struct ProcessUse {
    bool ok = false;
    double user = 0, system = 0;
    long faults = 0;
};

ProcessUse qlrun_use(const std::vector<std::string>& run_args) {
    // The qlrun beside this program.
    const std::string qlrun = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qlrun";
    std::vector<std::string> args = {qlrun};
    args.insert(args.end(), run_args.begin(), run_args.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = posix_spawn(&pid, qlrun.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProcessUse use;
    if (rc != 0)
        return use;
    int status = 0;
    struct rusage r {};
    if (::wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return use;
    const auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    use.ok = true;
    use.user = sec(r.ru_utime);
    use.system = sec(r.ru_stime);
    use.faults = r.ru_minflt + r.ru_majflt;
    return use;
}

// The fixed cost: whole qlrun processes over a project of one header with one documented
// function. "all" is the whole run with the three outputs; beside it the parts that make it
// up: "start" the process's start and end alone (the usage text), "analysis" the project and
// its analysis without an output, and each output after the analysis.
void BM_QlrunOneFile(benchmark::State& state, std::vector<std::string> outputs) {
    qlbench::TempFolder dir;
    std::filesystem::create_directories(dir.file("src"));
    qlbench::write_file(dir.file("src/one.h"), "/* @function\n   Adds two numbers. */\nint add(int a, int b);\n");
    qlbench::write_file(dir.file("manual.qlk"), read_text(QL_SOURCE_DIR "/app/defaults/ini/default.qlk"));
    qlbench::write_file(dir.file("p.qlp"), read_text(QL_SOURCE_DIR "/examples/shapes/shapes.qlp"));
    std::vector<std::string> args = {dir.file("p.qlp")};
    if (outputs.size() == 1 && outputs[0] == "start")
        args = {"--help"};
    else
        args.insert(args.end(), outputs.begin(), outputs.end());
    double user = 0, system = 0, faults = 0;
    for (auto _ : state) {
        const ProcessUse use = qlrun_use(args);
        if (!use.ok) {
            state.SkipWithError("qlrun failed");
            break;
        }
        user += use.user;
        system += use.system;
        faults += static_cast<double>(use.faults);
    }
    if (state.iterations() == 0)
        return;
    const double runs = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = (user + system) / runs * 1e3;
    state.counters["user_ms"] = user / runs * 1e3;
    state.counters["sys_ms"] = system / runs * 1e3;
    state.counters["faults"] = faults / runs;
}
BENCHMARK_CAPTURE(BM_QlrunOneFile, all, std::vector<std::string>{"htm", "rtf", "hlp"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QlrunOneFile, start, std::vector<std::string>{"start"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QlrunOneFile, analysis, std::vector<std::string>{})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QlrunOneFile, htm, std::vector<std::string>{"htm"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QlrunOneFile, rtf, std::vector<std::string>{"rtf"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QlrunOneFile, hlp, std::vector<std::string>{"hlp"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool registered = [] {
    for (const realheaders::HeaderSet& set : realheaders::header_sets()) {
        std::string name = std::string("BM_RealHeaders/") + set.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        benchmark::RegisterBenchmark(name.c_str(), BM_RealHeaders, &set)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
