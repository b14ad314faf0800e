// Every way a run of the program can end, in every phase: Break leaves the window, a signal
// ends the program's loop with status 1 (a second request ends it at once), a write that
// fails names the file and its reason; either way a file is whole under its name or not
// there, the earlier manual is kept or replaced by a whole one, no temporary file stays, the
// mark stays, and the next run works. The ends that end the process, or need one of its own
// (a file system of its own, its own file-size limit, its own output), drive the program
// from outside, in a process of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "baslen/messages.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "cwin/menuhandler.h"
#include "logcapture.h"
#include "mountspace.h"
#include "platform/outputdir.h"
#include "qlrunner.h"
#include "runtest.h"
#include "wholefile.h"

namespace {

namespace fs = std::filesystem;
using testsupport::cut_files_below;
using testsupport::Files;
using testsupport::files_below;
using testsupport::is_output;
using testsupport::Phase;

// How a run is ended.
enum class Way {
    break_command,    // Break from the window
    raised,           // signals raised in the test's own program, within the grace time
    failed_write,     // the write fault of test builds, in the test's own program
    sent,             // signals sent to the program in a process of its own
    full_disk,        // its output folder a small file system of its own
    file_size_limit,  // ulimit -f, set for the phase
    log_reader_gone,  // its standard output and error a pipe whose reader goes
};

// What a signal sent from outside does to the program.
enum class Outcome {
    as_break,    // the run stops, its files removed: status 1, "User aborted program."
    at_once,     // a second request: the process ends by one of the signals, its files removed
    by_default,  // the files removed, then the signal's own action ends the process
};

struct End {
    const char* name;
    Way way;
    std::vector<int> signals = {};
    Outcome outcome = Outcome::as_break;
};

const End ends[] = {
    {"Break", Way::break_command},
    {"Sigint", Way::raised, {SIGINT}},
    {"Sigterm", Way::raised, {SIGTERM}},
    {"Sighup", Way::raised, {SIGHUP}},
    // A closed terminal's two hangups, within the grace time: one request.
    {"TwoHangups", Way::raised, {SIGHUP, SIGHUP}},
    {"FailedWrite", Way::failed_write},
    {"SigtermFromOutside", Way::sent, {SIGTERM}},
    {"TwoSignals", Way::sent, {SIGINT, SIGTERM}, Outcome::at_once},
    {"FullDisk", Way::full_disk},
    {"FileSizeLimit", Way::file_size_limit},
    {"LogReaderGone", Way::log_reader_gone},
    {"Sigquit", Way::sent, {SIGQUIT}, Outcome::by_default},
    {"Sigusr1", Way::sent, {SIGUSR1}},
    {"Sigusr2", Way::sent, {SIGUSR2}},
    {"Sigalrm", Way::sent, {SIGALRM}},
};

bool in_own_process(Way w) {
    return w != Way::break_command && w != Way::raised && w != Way::failed_write;
}

bool writes_fail(Way w) {
    return w == Way::failed_write || w == Way::full_disk || w == Way::file_size_limit;
}

// Where a run is ended: a phase of the run, or the HTML output's last step (the copy of the
// helper files and index.htm with its title), which many small helper files keep going.
struct Stage {
    const char* name;
    Phase phase;
    bool last_step = false;
};

const Stage stages[] = {
    {"Clearing", Phase::clearing}, {"Analysis", Phase::analysis}, {"Htm", Phase::htm},
    {"HtmLastStep", Phase::htm, true}, {"Rtf", Phase::rtf},       {"Hlp", Phase::hlp},
};

struct Case {
    const End* end;
    const Stage* stage;
};

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const End& e : ends)
        for (const Stage& s : stages)
            // The clearing writes nothing but its mark, which is there already. The last step
            // runs on no log line and its files are small: a break or a signal meets it.
            if (!(writes_fail(e.way) && s.phase == Phase::clearing) &&
                !(s.last_step && (writes_fail(e.way) || e.way == Way::log_reader_gone)))
                cases.push_back({&e, &s});
    return cases;
}

// How long a run of the test's own program may take under the sanitizers on a loaded machine.
const int long_run = 600;

const char* target_of(Phase p) {
    return p == Phase::rtf ? "rtf" : p == Phase::hlp ? "hlp" : "htm";
}

const char* command_of(Phase p) {
    switch (p) {
    case Phase::clearing:
    case Phase::analysis: return "Analysis|Start Analysis";
    case Phase::htm: return "Output|HTML";
    case Phase::rtf: return "Output|RTF";
    case Phase::hlp: return "Output|WinHelp";
    }
    return "";
}

std::vector<std::string> temp_files_below(const std::string& folder) {
    return wholerun::temp_files_below(folder);
}

// Whether the stage's work is under way in the output folder: an output's first file under
// its temporary name in its folder; for the last step, the copy of the first helper under its
// temporary name where it is held, else the earlier copy of the first helper replaced by a
// new one (take_earlier() marks the earlier copy).
class StageWatch {
public:
    StageWatch(const Stage& s, std::string out, bool held = false)
        : s_(s), out_(std::move(out)), held_(held) {}
    void take_earlier() { earlier_ = first_helper(); }
    bool under_way() const {
        if (s_.last_step && held_) {
            const std::string copy = "~ql" + wholerun::helper_name(0) + ".";
            for (const std::string& f : temp_files_below(out_ + "/htm"))
                if (fs::path(f).filename().string().rfind(copy, 0) == 0)
                    return true;
            return false;
        }
        if (s_.last_step) {
            const ino_t now = first_helper();
            return now != 0 && now != earlier_;
        }
        return !temp_files_below(out_ + "/" + target_of(s_.phase)).empty();
    }

private:
    ino_t first_helper() const {
        struct stat st {};
        const std::string path = out_ + "/htm/" + wholerun::helper_name(0);
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    const Stage& s_;
    const std::string out_;
    const bool held_;
    ino_t earlier_ = 0;
};

// The example project set up for a stage in the test's folder: an earlier output folder of
// files to clear, sources for the analysis, or a manual of `functions` functions for an
// output; the last step copies helper files of the test's. Where the stage is not held
// (small: a few of each) it must take a while by itself: many files to clear, many sources,
// many helper files.
void set_up_project(const testsupport::TempDir& dir, const Stage& s, int functions,
                    bool small = false) {
    const std::string out = dir.file("hello/out");
    if (s.phase == Phase::clearing) {
        if (small)
            wholerun::earlier_manual(dir.file("hello"), 2, 5);
        else
            wholerun::earlier_manual(dir.file("hello"), 20, 500);
    } else if (s.phase == Phase::analysis) {
        if (!small)
            shelltest::write_many_sources(dir.file("hello/src"));
    } else {
        dir.write("hello/src/many.h", wholerun::many_functions(functions));
    }
    if (s.last_step) {
        const std::string helpers = dir.file("helpers");
        wholerun::write_helpers(helpers, testsupport::bin_dir() + "/htm_helpers/index.htm",
                                small ? 5 : wholerun::helper_count);
        std::string qlp = testsupport::read_file(dir.file("hello/hello.qlp"));
        // The project names the helpers' folder already: its setting takes the folder.
        ASSERT_TRUE(wholerun::edit_qlp(
            qlp, {{"helpers_dir= \"\";", "helpers_dir= \"" + helpers + "\";"},
                  {"helpers_dir_default= true;", "helpers_dir_default= false;"}}));
        dir.write("hello/hello.qlp", qlp);
    }
}

// The folder whose files a stage's end must keep or replace whole: the output's folder, or
// the output folder the clearing empties.
std::string kept_in(const Stage& s, const std::string& out) {
    return s.phase == Phase::clearing ? out : is_output(s.phase) ? out + "/" + target_of(s.phase)
                                                                  : std::string();
}

// What is left of the earlier files: an output's folder whole, or where the program ended at
// once while the output wrote, the earlier manual where the output set it aside, for the next
// run to put back; of the folder the clearing empties, what it did not remove (the analysis,
// run on, writes files of its own there).
Files left_of(const Files& earlier, const Stage& s, const std::string& folder) {
    if (folder.empty())
        return Files();
    if (is_output(s.phase)) {
        const fs::path at(folder);
        const fs::path aside = at.parent_path() /
                               platform::earlier_output_name(at.filename().string()) /
                               at.filename();
        if (fs::exists(aside))
            return files_below(aside.string());
    }
    Files now = files_below(folder);
    if (s.phase == Phase::clearing)
        std::erase_if(now, [&earlier](const auto& f) { return !earlier.count(f.first); });
    return now;
}

// The files that an end may take away: those the clearing removed, those whose write failed
// (an output names the first of them and their count).
std::function<bool(const std::string&)> may_go(const Case& c) {
    if (c.stage->phase == Phase::clearing || writes_fail(c.end->way))
        return [](const std::string&) { return true; };
    return nullptr;
}

class ProgramRunEnds : public shelltest::RunTest, public testing::WithParamInterface<Case> {
protected:
    // The start of the message window's last line after a whole output.
    std::string entry_of(Phase p) const {
        switch (p) {
        case Phase::clearing:
        case Phase::analysis: return "";
        case Phase::htm: return "HTML manual: " + out + "/htm/index.htm";
        case Phase::rtf: return "RTF manual: " + out + "/rtf/";
        case Phase::hlp: return "WinHelp manual: " + out + "/hlp/";
        }
        return "";
    }

    // The start of that line after an output whose files could not be written.
    static std::string failed_of(Phase p) {
        const char* title = p == Phase::htm ? "HTML" : p == Phase::rtf ? "RTF" : "WinHelp";
        return std::string(title) + " output failed: ";
    }

    // Calls `act` on the window's thread once the stage is under way: the clearing and the
    // analysis hold their worker at their first status text until it has run; an output is
    // caught when its first file appears under a temporary name in its folder.
    void at_stage(const Stage& s, std::function<void()> act) {
        reached = false;
        if (!is_output(s.phase)) {
            const QString status = s.phase == Phase::clearing ? "Clearing the output folder..."
                                                              : "Preprocessing input files...";
            shelltest::status_sink_that_stops_at(
                frame(), [status](const QString& t) { return t.startsWith(status); },
                [this, act] {
                    reached = true;
                    act();
                });
            return;
        }
        watch = std::make_unique<StageWatch>(s, out);
        watch->take_earlier();
        poll = std::make_unique<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, [this, act] {
            if (reached || !watch->under_way())
                return;
            reached = true;
            poll->stop();
            act();
        });
        poll->start(1);
    }

    // Runs the program's loop as its main does until a signal ends it; its status.
    int loop_until_the_signal_ends_it() {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(300000);
        return QCoreApplication::exec();
    }

    void end_in_this_process(const Case& c);
    void end_in_a_process_of_its_own(const Case& c);

    bool reached = false;
    std::unique_ptr<StageWatch> watch;
    std::unique_ptr<QTimer> poll;
};

TEST_P(ProgramRunEnds, LeaveWholeFilesAndNoTemporaryOnes) {
    const Case c = GetParam();
    if (in_own_process(c.end->way))
        end_in_a_process_of_its_own(c);
    else
        end_in_this_process(c);
}

void ProgramRunEnds::end_in_this_process(const Case& c) {
    const Stage& s = *c.stage;
    testsupport::TempFolderEnv temp;
    if (s.phase == Phase::clearing) {
        // An earlier manual to clear.
        fs::create_directories(out + "/htm");
        std::ofstream(out + "/" + platform::output_mark_name) << platform::output_mark_text;
        for (int i = 0; i < 300; ++i)
            std::ofstream(out + "/htm/page" + std::to_string(i) + ".htm") << "<html></html>";
    } else {
        // A manual big enough that its output takes a while.
        set_up_project(dir, s, 300);
    }
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    const char* command = command_of(s.phase);
    const std::string folder = kept_in(s, out);
    if (is_output(s.phase)) {
        // The earlier manual: the same output, whole.
        for (const char* first : {"Analysis|Start Analysis", command}) {
            ASSERT_TRUE(choose(first));
            ASSERT_TRUE(wait_for(idle, long_run));
            join_workers();
            ASSERT_TRUE(Qapp::ana_success) << log.got;
        }
    }
    const Files earlier = folder.empty() ? Files() : files_below(folder);
    log.clear();
    const char* break_command = is_output(s.phase) ? "Output|Break Output"
                                                   : "Analysis|Break Analysis";
    // An output's first file waits under its temporary name until the end is given: the main
    // loop may not poll while a quick output runs through on a busy machine. The earlier
    // manual is aside meanwhile: every file of the output is a new one.
    const std::string gate = dir.file("gate");
    const bool held = is_output(s.phase) && !s.last_step &&
                      (c.end->way == Way::break_command || c.end->way == Way::raised);
    if (held) {
        dir.write("gate", "");
        ::setenv("QL_TEST_WRITE_HOLD", (out + "/" + target_of(s.phase)).c_str(), 1);
        ::setenv("QL_TEST_WRITE_HOLD_NEW", "1", 1);
        ::setenv("QL_TEST_WRITE_GATE", gate.c_str(), 1);
    }
    struct Unhold {
        std::string gate;
        ~Unhold() {
            std::error_code ignored;
            fs::remove(gate, ignored);
            ::unsetenv("QL_TEST_WRITE_HOLD");
            ::unsetenv("QL_TEST_WRITE_HOLD_NEW");
            ::unsetenv("QL_TEST_WRITE_GATE");
        }
    } unhold{gate};

    switch (c.end->way) {
    case Way::break_command:
        at_stage(s, [&] {
            EXPECT_TRUE(choose(break_command));
            fs::remove(gate);
        });
        ASSERT_TRUE(choose(command));
        ASSERT_TRUE(wait_for(idle, long_run));
        join_workers();
        EXPECT_TRUE(reached) << "the stage was over before the break";
        // The window stays; the run stopped.
        ASSERT_NE(frame(), nullptr);
        // An output clears its break when it ends; the analysis stays usable.
        if (is_output(s.phase)) {
            EXPECT_FALSE(Qapp::user_break);
        }
        EXPECT_EQ(Qapp::ana_success.load(), is_output(s.phase));
        EXPECT_NE(log.got.find(Baslen::txt_user_break), std::string::npos) << log.got;
        break;
    case Way::raised: {
        const std::vector<int> signals = c.end->signals;
        stop_on_signals();
        at_stage(s, [signals, gate] {
            for (const int sig : signals)
                std::raise(sig);
            // The handler has taken the signal: the held output goes on to meet it.
            fs::remove(gate);
        });
        ASSERT_TRUE(choose(command));
        const int code = loop_until_the_signal_ends_it();
        // What the program does on its way out: the run stops and removes its files.
        end_runs();
        stop_on_signals(false);
        EXPECT_TRUE(reached) << "the stage was over before the signal";
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(idle());
        EXPECT_EQ(Qapp::ana_success.load(), is_output(s.phase));
        break;
    }
    case Way::failed_write: {
        const std::string faulty =
            is_output(s.phase) ? out + "/" + target_of(s.phase) : out + "/manual.atc";
        ::setenv("QL_TEST_WRITE_FAULT", faulty.c_str(), 1);
        const bool started = choose(command);
        const bool ended = wait_for(idle, long_run);
        join_workers();
        ::unsetenv("QL_TEST_WRITE_FAULT");
        ASSERT_TRUE(started && ended);
        ASSERT_NE(frame(), nullptr);
        // The file is named with the system's reason.
        EXPECT_NE(log.got.find("Cannot write to file: " + faulty), std::string::npos) << log.got;
        EXPECT_NE(log.got.find("(No space left on device)"), std::string::npos) << log.got;
        // No manual is named: the status bar says the output failed, and the last line that
        // the earlier manual of its kind is back.
        if (is_output(s.phase)) {
            const std::string failed = failed_of(s.phase) + "no whole manual was written; the "
                                                            "earlier manual is put back as the "
                                                            "run ends.";
            const std::string title = failed_of(s.phase).substr(0, failed_of(s.phase).find(' '));
            const std::string back = "The " + title + " output made no whole manual: the earlier " +
                                     title + " manual in folder '" + out + "/" +
                                     target_of(s.phase) + "' was put back as it was.";
            EXPECT_TRUE(qttest::wait_in_loop([&] {
                return last_shown_line() == back &&
                       frame()->statusBar()->currentMessage().toStdString() == failed;
            })) << last_shown_line() << "\n" << log.got;
            EXPECT_EQ(log.got.find(entry_of(s.phase)), std::string::npos) << log.got;
        }
        break;
    }
    default: FAIL() << "not an end of the test's own program";
    }

    EXPECT_EQ(temp.temp_files(), 0);
    EXPECT_EQ(temp_files_below(out), std::vector<std::string>());
    EXPECT_EQ(cut_files_below(out), std::vector<std::string>());
    EXPECT_TRUE(fs::exists(out + "/" + platform::output_mark_name));
    const Files now = left_of(earlier, s, folder);
    const auto gone = may_go(c);

    // The next run works.
    poll.reset();
    Baslen::SetStatusSink(nullptr);
    log.clear();
    if (is_output(s.phase) && !Qapp::ana_success) {
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_TRUE(wait_for(idle, long_run));
    }
    ASSERT_TRUE(choose(command));
    ASSERT_TRUE(wait_for(idle, long_run));
    join_workers();
    EXPECT_TRUE(Qapp::ana_success) << log.got;
    EXPECT_TRUE(wholerun::error_lines(log.got).empty()) << log.got;
    if (is_output(s.phase)) {
        const std::string entry = entry_of(s.phase);
        EXPECT_TRUE(qttest::wait_in_loop([&] { return last_shown_line().rfind(entry, 0) == 0; }))
            << last_shown_line();
    }
    EXPECT_EQ(cut_files_below(out), std::vector<std::string>());
    EXPECT_EQ(temp.temp_files(), 0);
    EXPECT_TRUE(fs::exists(out + "/" + platform::output_mark_name));
    // The earlier manual is kept, or replaced by a whole one: the next run's.
    const Files whole = is_output(s.phase) ? files_below(folder) : Files();
    EXPECT_EQ(testsupport::unsound_files(earlier, now, whole, gone), std::vector<std::string>());
}

// The program in a process of its own, driven through its menu from outside: the steps
// before the stage (for an output: the analysis, and the same output whole, the earlier
// manual), a pause in which the test takes the earlier manual's files and sets up the end,
// then the stage's command.
void ProgramRunEnds::end_in_a_process_of_its_own(const Case& c) {
    const Stage& s = *c.stage;
    const Way way = c.end->way;
    const std::string command = command_of(s.phase);
    // The stage waits until the end is sent: the clearing before it removes a file of the
    // earlier manual, the analysis before it reads a source, an output's first file (for the
    // last step, the first helper's copy) under its temporary name. However quick the stage,
    // the end comes while it is under way, and a small project does. A write that fails in
    // the analysis keeps the many sources: with a few, the limit or the room measured from
    // the first run's files fails no write.
    const std::string gate = dir.file("gate");
    const bool held = way == Way::sent || way == Way::log_reader_gone;
    set_up_project(dir, s, held ? 20 : 300, held);
    // The program's folder is the test's own: the program writes its settings there.
    const std::string program = prog + "/quillory_driven";
    std::error_code linked;
    fs::create_hard_link(std::string(QL_BIN_DIR) + "/quillory_driven", program, linked);
    if (linked)
        fs::copy_file(std::string(QL_BIN_DIR) + "/quillory_driven", program);
    auto driven = [this, program](wholerun::QlRun& run) {
        run.program = program;
        run.env["LD_LIBRARY_PATH"] = QL_BIN_DIR;
        run.env["QT_QPA_PLATFORM"] = "offscreen";
        run.env["QL_DRIVEN_GO"] = dir.file("go");
        run.env["QL_DRIVEN_FSIZE"] = dir.file("fsize");
    };
    std::vector<std::string> args{project};
    if (is_output(s.phase))
        args.insert(args.end(), {"Analysis|Start Analysis", command});
    args.insert(args.end(), {"@wait", "@fsize", command});
    // A signal is the run's end: the window is not closed once the command is over, which
    // would race with it.
    if (way == Way::sent)
        args.push_back("@hold");

    // The analysis' own files, measured in a first run: the file-size limit lets what it
    // writes before its master be written and not the master; the small disk holds what it
    // writes before and half of the master.
    std::uintmax_t before_master = 0, largest_before = 0, master = 0;
    if (s.phase == Phase::analysis && writes_fail(way)) {
        wholerun::QlRun first(dir);
        driven(first);
        ASSERT_EQ(first.run({project, command}), 0) << first.log;
        for (const auto& e : fs::directory_iterator(out)) {
            if (!e.is_regular_file())
                continue;
            const std::uintmax_t size = e.file_size();
            if (e.path().filename() == "manual.atc") {
                master = size;
            } else {
                before_master += (size + 4095) / 4096 * 4096;
                largest_before = std::max(largest_before, size);
            }
        }
        ASSERT_GT(master, largest_before);
        fs::remove_all(out);
    }

    std::unique_ptr<wholerun::MountSpace> space;
    std::string at_out = out;  // the output folder as the test sees it
    if (way == Way::full_disk) {
        fs::create_directories(out);
        const std::uintmax_t size =
            s.phase == Phase::analysis ? before_master + 8 * 1024 + master / 2 : 64 << 20;
        space = std::make_unique<wholerun::MountSpace>(std::vector<wholerun::MountSpace::Mount>{
            {"tmpfs", out, "tmpfs", 0, "size=" + std::to_string(size / 1024) + "k,mode=0755"}});
        if (!space->ok())
            GTEST_SKIP() << "no small file system can be mounted: " << space->why();
        at_out = space->inside(out);
    }

    wholerun::QlRun run(dir);
    driven(run);
    if (held) {
        // The earlier manual is aside while an output writes: its files are all new ones.
        if (is_output(s.phase))
            run.env["QL_TEST_WRITE_HOLD_NEW"] = "1";
        // The clearing names the files it removes by their folder's real path.
        run.env["QL_TEST_WRITE_HOLD"] =
            s.phase == Phase::clearing   ? fs::canonical(out).string() + "/htm0"
            : s.phase == Phase::analysis ? dir.file("hello/src/hello.h")
            : s.last_step                ? out + "/htm/" + wholerun::helper_name(0)
                                         : out + "/" + target_of(s.phase);
        run.env["QL_TEST_WRITE_GATE"] = gate;
    }
    if (space)
        run.mount_ns = space->mount_ns();
    run.start(args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    auto read_until = [&](const std::function<bool()>& done) {
        while (!done() && std::chrono::steady_clock::now() < deadline)
            if (!run.read_for(std::chrono::milliseconds(20)))
                return done();
        return done();
    };
    const std::string folder = kept_in(s, at_out);
    Files earlier;
    StageWatch stage(s, at_out, held);
    if (is_output(s.phase)) {
        ASSERT_TRUE(read_until([&] { return run.log.find(command + ": done") != std::string::npos; }))
            << run.log;
        earlier = files_below(folder);
        stage.take_earlier();
        ASSERT_FALSE(earlier.empty());
    } else if (!folder.empty()) {
        earlier = files_below(folder);
    }
    // The end's set-up, while the program waits: the limit below the stage's largest file;
    // a disk with room for all but half of that file.
    if (way == Way::file_size_limit || way == Way::full_disk) {
        std::uintmax_t largest = master;
        for (const auto& [name, bytes] : earlier)
            largest = std::max<std::uintmax_t>(largest, bytes.size());
        if (way == Way::file_size_limit) {
            const std::uintmax_t limit =
                s.phase == Phase::analysis ? (largest_before + master) / 2 : largest / 2;
            dir.write("fsize", std::to_string(limit));
        } else if (is_output(s.phase)) {
            // A page takes the place of the earlier one as soon as it is whole: the disk
            // needs room for the largest file, and the log, at a time.
            struct statvfs st {};
            ASSERT_EQ(statvfs(at_out.c_str(), &st), 0);
            const std::uintmax_t free = st.f_bavail * st.f_frsize;
            const std::uintmax_t room = 16 * 1024 + largest / 2;
            ASSERT_GT(free, room);
            const int fd = ::open((at_out + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(free - room)), 0);
            ::close(fd);
        }
    }
    if (held)
        dir.write("gate", "");
    dir.write("go", "");
    std::size_t from = run.log.size();
    if (way == Way::sent || way == Way::log_reader_gone) {
        // A held stage is under way once the hold says it waits.
        ASSERT_TRUE(read_until([&] {
            if (held && !fs::exists(gate + ".held"))
                return false;
            if (s.phase == Phase::clearing)
                return run.log.find("Clearing output folder '" + out + "'...", from) !=
                       std::string::npos;
            if (s.phase == Phase::analysis)
                return run.log.find(".h (C/C++)", from) != std::string::npos;
            return stage.under_way();
        })) << "the stage was not reached:\n"
            << run.log;
        from = run.log.size();
        if (way == Way::log_reader_gone)
            run.drop_output();
        for (const int sig : c.end->signals)
            run.signal(sig);
        // A break is taken once the program says so: the output may then go on to its end.
        if (held && way == Way::sent && c.end->outcome == Outcome::as_break) {
            EXPECT_TRUE(read_until([&] {
                return run.log.find("User aborted program.", from) != std::string::npos;
            })) << run.log;
        }
        fs::remove(gate);
    }
    const int status = run.finish_within(std::chrono::minutes(5));
    EXPECT_FALSE(run.timed_out);
    const std::string said = run.log.substr(std::min(from, run.log.size()));

    switch (way) {
    case Way::sent:
        if (c.end->outcome == Outcome::as_break) {
            EXPECT_EQ(status, 1) << said;
            // Said on standard error, and in the log by a run that was going.
            const int told = wholerun::count(said, "User aborted program.\n");
            EXPECT_TRUE(told == 1 || told == 2) << said;
        } else if (c.end->outcome == Outcome::at_once) {
            EXPECT_TRUE(status == 128 + c.end->signals[0] || status == 128 + c.end->signals[1])
                << status << "\n" << said;
        } else {
            EXPECT_EQ(status, 128 + c.end->signals[0]) << said;
        }
        break;
    case Way::log_reader_gone:
        // Its log is the message window: the run goes on, unseen on the standard output.
        EXPECT_EQ(status, 0);
        break;
    default: {
        // The program goes on to its end; what could not be written is named with the
        // system's reason of its first failed write: a file of the analysis once, an
        // output's files in one line.
        EXPECT_EQ(status, 0) << said;
        const std::string reason =
            way == Way::file_size_limit ? "File too large" : "No space left on device";
        std::set<std::string> lines;
        for (std::size_t at = said.find("Cannot write to file: "); at != std::string::npos;
             at = said.find("Cannot write to file: ", at + 1)) {
            const std::string line = said.substr(at, said.find('\n', at) - at);
            EXPECT_NE(line.find("(" + reason + ")"), std::string::npos) << line << "\n" << said;
            EXPECT_TRUE(lines.insert(line).second) << line << "\n" << said;
        }
        EXPECT_FALSE(lines.empty()) << said;
        if (is_output(s.phase)) {
            EXPECT_LE(lines.size(), 2u) << said;
        }
        break;
    }
    }
    EXPECT_EQ(temp_files_below(dir.file("tmp")), std::vector<std::string>());
    EXPECT_EQ(temp_files_below(at_out), std::vector<std::string>());
    EXPECT_EQ(cut_files_below(at_out), std::vector<std::string>());
    EXPECT_TRUE(fs::exists(at_out + "/" + platform::output_mark_name));
    const Files now = left_of(earlier, s, folder);
    const auto gone = may_go(c);
    space.reset();

    // The next run works.
    wholerun::QlRun again(dir);
    driven(again);
    std::vector<std::string> next{project, "Analysis|Start Analysis"};
    if (is_output(s.phase))
        next.push_back(command);
    EXPECT_EQ(again.run(next), 0) << again.log;
    EXPECT_TRUE(wholerun::error_lines(again.log).empty()) << again.log;
    EXPECT_EQ(wholerun::count(again.log, ": done\n"), static_cast<int>(next.size()) - 1)
        << again.log;
    const Files whole = is_output(s.phase) ? files_below(kept_in(s, out)) : Files();
    EXPECT_EQ(testsupport::unsound_files(earlier, now, whole, gone), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(EveryEndInEveryPhase, ProgramRunEnds, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.end->name) + "In" +
                                    param.param.stage->name;
                         });

}  // namespace
