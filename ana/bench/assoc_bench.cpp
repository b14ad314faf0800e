// The association stage over one generated header: classes of ten members each, eight of
// them documented in the ways a project writes (named units before and after, unnamed units
// before and after, qualified names, plain comments), two left for generated units. The
// argument is the number of documented elements; the time per element must stay flat. The
// text-unit update and the documentation check run over the tables that the association left.
// Each run at 100,000 shows its time as a multiple of the run at 10,000 (counter "x_10k").
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/classhier.h"
#include "ana/stages.h"
#include "ana/syntunit.h"
#include "ana/textunit.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"

namespace {

void reset_tables() { Global::objects().reset(); }

// The measured part of each iteration, timed beside the library's clock, so that the run at
// 100,000 shows its time as a multiple of the same benchmark's run at 10,000 ("x_10k").
class ScaleClock {
public:
    ScaleClock(benchmark::State& state, const char* name) : state_(state), name_(name) {}
    void start() { t0_ = std::chrono::steady_clock::now(); }
    void stop() {
        seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    }
    ~ScaleClock() {
        if (state_.iterations() == 0)
            return;
        const double per_iteration = seconds_ / static_cast<double>(state_.iterations());
        const int units = static_cast<int>(state_.range(0));
        auto& times = recorded()[name_];
        times[units] = per_iteration;
        auto base = times.find(units / 10);
        if (base != times.end() && base->second > 0)
            state_.counters["x_10k"] = per_iteration / base->second;
    }

private:
    // Per benchmark name without its argument: the time of one iteration by unit count.
    static std::map<std::string, std::map<int, double>>& recorded() {
        static std::map<std::string, std::map<int, double>> times;
        return times;
    }

    benchmark::State& state_;
    std::string name_;
    std::chrono::steady_clock::time_point t0_;
    double seconds_ = 0;
};

void set_options() {
    cMapObj& a = Qapp::options.submap("ana").submap("alloc");
    auto vec = [](std::initializer_list<int> values) {
        cRef<cObj> v(new cVectorObj);
        int i = 0;
        for (int x : values)
            static_cast<cVectorObj&>(*v).insert(i++, cat::make_valobj(x));
        return v;
    };
    a["order"] = vec({5, 6, 3, 4, 7, 8, 1, 2});
    a["prio"] = vec({4, 4, 3, 3, 2, 1, 1, 1});
    a["gen_unit"] = cat::make_valobj(11);
}

gStrList parts(std::initializer_list<std::string> names) {
    gStrList p;
    for (const std::string& n : names)
        p.push_back(cRef<gString>(new gString(n)));
    return p;
}

class Header {
public:
    explicit Header(const gSrcFile& file) : file_(file) {}

    void elem(const gStrList& name, int kind) {
        cRef<gCodeElem> e(new gCodeElem(name, file_, line_, kind, "decl", false, "public", 0,
                                        false));
        g_code_elems.add(e->loc(), e);
    }
    void named(const gStrList& name) {
        cRef<gDocUnit> u(new gSyntUnit(name, gString("::"), file_, line_));
        g_text_units.add(u->location, u);
        gUnitNames.add(u->qualified_name(), u);
    }
    void unnamed() {
        cRef<gDocUnit> u(new gTextUnit(gString(), file_, line_));
        g_unnamed_text_units.add(u->location, u);
    }
    void comment() {
        g_comments.add(gLoc(file_, line_), cRef<gCmt>(new gCmt(file_, line_, line_)));
        comment_lines_.push_back(line_);
    }
    void next_line() { ++line_; }

    // The header's text: a comment on each line that has one, so the update reads real text.
    void write_text(const std::string& path) const {
        std::ofstream out(path, std::ios::trunc);
        auto c = comment_lines_.begin();
        for (int line = 1; line < line_; ++line) {
            if (c != comment_lines_.end() && *c == line) {
                out << "/* m5 does what its name says */\n";
                ++c;
            } else {
                out << "int x" << line << ";\n";
            }
        }
    }

    // One class: its unit, then ten members, two of them undocumented.
    void add_class(int k) {
        std::string c("C");
        c += std::to_string(k);
        g_base_clauses.add_base_classes(gString(c), cRef<gBaseClause>(new gBaseClause));
        named(parts({c}));
        next_line();
        elem(parts({c}), gCodeElem::k_class);
        next_line();
        named(parts({"get"}));  // the short name that every class shares
        next_line();
        elem(parts({c, "get"}), gCodeElem::k_function);
        next_line();
        named(parts({"set"}));
        next_line();
        elem(parts({c, "set"}), gCodeElem::k_function);
        next_line();
        unnamed();
        next_line();
        elem(parts({c, "m3"}), gCodeElem::k_function);
        next_line();
        elem(parts({c, "m4"}), gCodeElem::k_function);  // its unit after it on its line
        named(parts({c, "m4"}));
        next_line();
        comment();
        next_line();
        elem(parts({c, "m5"}), gCodeElem::k_function);
        next_line();
        named(parts({c, "m6"}));
        next_line();
        elem(parts({c, "m6"}), gCodeElem::k_var);
        next_line();
        elem(parts({c, "m7"}), gCodeElem::k_function);  // an unnamed unit on its line
        unnamed();
        next_line();
        elem(parts({c, "m8"}), gCodeElem::k_function);
        next_line();
        elem(parts({c, "m9"}), gCodeElem::k_function);
        next_line();
        next_line();
    }

private:
    gSrcFile file_;
    int line_ = 1;
    std::vector<int> comment_lines_;
};

std::string header_path() {
    return (std::filesystem::temp_directory_path() / "ql_assoc_bench_big.h").string();
}

// Fresh tables for one header of classes * 8 documented elements; with_text writes the
// header's text as well.
void build_tables(int classes, bool with_text = false) {
    reset_tables();
    const std::string path = header_path();
    Header header{gSrcFile(gPathstring(path))};
    for (int k = 0; k < classes; ++k)
        header.add_class(k);
    if (with_text)
        header.write_text(path);
}

void BM_AssociateUnits(benchmark::State& state) {
    const int documented = static_cast<int>(state.range(0));
    const int classes = documented / 8;
    set_options();
    ScaleClock clock(state, "assoc");
    for (auto _ : state) {
        state.PauseTiming();
        build_tables(classes);
        state.ResumeTiming();
        clock.start();
        associate_units();
        clock.stop();
    }
    // Two members of every class are left for generated units; the rest found their text.
    long generated = 0;
    for (auto n = g_units_by_name.begin(); n != g_units_by_name.end(); ++n)
        generated += static_cast<long>(n->value.size());
    if (generated != 2L * classes)
        state.SkipWithError("unexpected number of generated units");
    reset_tables();
    state.counters["documented"] = documented;
    state.SetItemsProcessed(state.iterations() * classes * 10);
}

// The floor under the association: one walk over the same tables that reads every element's
// name and makes one line look-up for it. What this walk loses per element as the tables
// outgrow the caches, the association loses as well.
void BM_WalkTables(benchmark::State& state) {
    const int classes = static_cast<int>(state.range(0)) / 8;
    long sum = 0;
    ScaleClock clock(state, "walk");
    for (auto _ : state) {
        state.PauseTiming();
        build_tables(classes);
        state.ResumeTiming();
        clock.start();
        for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f) {
            for (const auto& [line, e] : *f->value) {
                cRef<gDocUnit> unit;
                const gLoc before(e->loc().file(), line > 3 ? line - 3 : 0);
                sum += static_cast<long>(e->qualified_name().size()) +
                       g_text_units.find_between(before, e->loc(), unit, true);
            }
        }
        clock.stop();
    }
    benchmark::DoNotOptimize(sum);
    reset_tables();
    state.SetItemsProcessed(state.iterations() * classes * 10);
}

// One stage over the header with its text: each iteration runs the stages before it on fresh
// tables, and only the stage itself is timed. check, when given, looks at what the last
// iteration left and names what is wrong.
void time_stage(benchmark::State& state, const char* name, void (*before)(), void (*stage)(),
                const char* (*check)(int classes) = nullptr) {
    const int classes = static_cast<int>(state.range(0)) / 8;
    set_options();
    ScaleClock clock(state, name);
    for (auto _ : state) {
        state.PauseTiming();
        build_tables(classes, true);
        before();
        state.ResumeTiming();
        clock.start();
        stage();
        clock.stop();
    }
    if (check)
        if (const char* wrong = check(classes))
            state.SkipWithError(wrong);
    reset_tables();
    std::filesystem::remove(header_path());
    state.SetItemsProcessed(state.iterations() * classes * 10);
}

// The text-unit update after the association: the taken comments read from the header and
// become units, every unit checked against its element.
void BM_UpdateTextUnits(benchmark::State& state) {
    time_stage(state, "update", associate_units, update_text_units, [](int classes) {
        return g_unnamed_text_units.object_count() == 3UL * static_cast<unsigned long>(classes)
                   ? nullptr
                   : "unexpected number of unnamed units";
    });
}

// The documentation check over the units that the update left.
void BM_CheckDocumentation(benchmark::State& state) {
    time_stage(state, "check", [] {
        associate_units();
        update_text_units();
    }, check_documentation);
}

BENCHMARK(BM_AssociateUnits)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateTextUnits)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDocumentation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkTables)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
