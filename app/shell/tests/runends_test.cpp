// Every way a run of the program can end, in every phase: Break leaves the window, a signal
// ends the program's loop with status 1, and either way a file is whole under its name or not
// there, no temporary file stays, the mark stays, and the next run works.
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "baslen/messages.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "platform/outputdir.h"
#include "runtest.h"
#include "wholefile.h"

namespace {

namespace fs = std::filesystem;
using testsupport::cut_files_below;

enum class End {
    break_command,  // Break from the window
    sigint,
    sigterm,
    sighup,
    closed_terminal,  // a closed terminal's two hangups, within the grace time: one request
    two_signals,      // the user's second request: ends at once
    failed_write,
};

using testsupport::Phase;

struct Case {
    End end;
    Phase phase;
};

const char* name_of(End e) {
    switch (e) {
    case End::break_command: return "Break";
    case End::sigint: return "Sigint";
    case End::sigterm: return "Sigterm";
    case End::sighup: return "Sighup";
    case End::closed_terminal: return "TwoHangups";
    case End::two_signals: return "TwoSignals";
    case End::failed_write: return "FailedWrite";
    }
    return "";
}

using testsupport::is_output;

const char* target_of(Phase p) {
    return p == Phase::rtf ? "rtf" : p == Phase::hlp ? "hlp" : "htm";
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (End e : {End::break_command, End::sigint, End::sigterm, End::sighup,
                  End::closed_terminal, End::two_signals, End::failed_write})
        for (Phase p : {Phase::clearing, Phase::analysis, Phase::htm, Phase::rtf, Phase::hlp})
            // The clearing writes nothing but its mark, which is there already.
            // An output ended at once is watched from a forked child, which does not come
            // back while the output's worker runs.
            if (!(e == End::failed_write && p == Phase::clearing) &&
                !(e == End::two_signals && is_output(p)))
                cases.push_back({e, p});
    return cases;
}

std::vector<std::string> temp_files_below(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("~ql", 0) == 0)
            found.push_back(it->path().string());
    return found;
}

class ProgramRunEnds : public shelltest::RunTest, public testing::WithParamInterface<Case> {
protected:
    static const char* command_of(Phase p) {
        switch (p) {
        case Phase::clearing:
        case Phase::analysis: return "Analysis|Start Analysis";
        case Phase::htm: return "Output|HTML";
        case Phase::rtf: return "Output|RTF";
        case Phase::hlp: return "Output|WinHelp";
        }
        return "";
    }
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

    // Calls `act` on the window's thread once the phase is under way: the clearing and the
    // analysis hold their worker at their first status text until it has run; an output is
    // caught when its first file appears under a temporary name in its folder.
    void at_phase(Phase p, std::function<void()> act) {
        reached = false;
        if (!is_output(p)) {
            const QString status = p == Phase::clearing ? "Clearing the output folder..."
                                                        : "Preprocessing input files...";
            shelltest::status_sink_that_stops_at(
                frame(), [status](const QString& s) { return s.startsWith(status); },
                [this, act] {
                    reached = true;
                    act();
                });
            return;
        }
        const std::string folder = out + "/" + target_of(p);
        poll = std::make_unique<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, [this, folder, act] {
            if (reached || temp_files_below(folder).empty())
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

    bool reached = false;
    std::unique_ptr<QTimer> poll;
};

TEST_P(ProgramRunEnds, LeaveWholeFilesAndNoTemporaryOnes) {
    const Case c = GetParam();
    testsupport::TempFolderEnv temp;
    if (c.phase == Phase::clearing) {
        // An earlier manual to clear.
        fs::create_directories(out + "/htm");
        std::ofstream(out + "/" + platform::output_mark_name) << platform::output_mark_text;
        for (int i = 0; i < 300; ++i)
            std::ofstream(out + "/htm/page" + std::to_string(i) + ".htm") << "<html></html>";
    } else if (c.phase == Phase::analysis) {
        shelltest::write_many_sources(dir.file("hello/src"));
    } else {
        // A manual big enough that its output takes a while.
        std::string many;
        for (int i = 0; i < 1500; ++i)
            many += "/* @function Adds. */ int add" + std::to_string(i) + "(int a, int b);\n";
        dir.write("hello/src/many.h", many);
    }
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    if (is_output(c.phase)) {
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_TRUE(wait_for(idle));
        join_workers();
        ASSERT_TRUE(Qapp::ana_success) << log.got;
    }
    const char* command = command_of(c.phase);
    const char* break_command = is_output(c.phase) ? "Output|Break Output"
                                                   : "Analysis|Break Analysis";

    switch (c.end) {
    case End::break_command:
        at_phase(c.phase, [&] { EXPECT_TRUE(choose(break_command)); });
        ASSERT_TRUE(choose(command));
        ASSERT_TRUE(wait_for(idle));
        join_workers();
        EXPECT_TRUE(reached) << "the phase was over before the break";
        // The window stays; the run stopped.
        ASSERT_NE(frame(), nullptr);
        // An output clears its break when it ends; the analysis stays usable.
        if (is_output(c.phase)) {
            EXPECT_FALSE(Qapp::user_break);
        }
        EXPECT_EQ(Qapp::ana_success.load(), is_output(c.phase));
        EXPECT_NE(log.got.find(Baslen::txt_user_break), std::string::npos) << log.got;
        break;
    case End::sigint:
    case End::sigterm:
    case End::sighup:
    case End::closed_terminal: {
        const int sig = c.end == End::sigint ? SIGINT : c.end == End::sigterm ? SIGTERM : SIGHUP;
        const int times = c.end == End::closed_terminal ? 2 : 1;
        stop_on_signals();
        at_phase(c.phase, [sig, times] {
            for (int i = 0; i < times; ++i)
                std::raise(sig);
        });
        ASSERT_TRUE(choose(command));
        const int code = loop_until_the_signal_ends_it();
        // What the program does on its way out: the run stops and removes its files.
        end_runs();
        stop_on_signals(false);
        EXPECT_TRUE(reached) << "the phase was over before the signal";
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(idle());
        EXPECT_EQ(Qapp::ana_success.load(), is_output(c.phase));
        break;
    }
    case End::two_signals:
        // The process ends at once: the run is watched from a child of the test.
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                stop_on_signals();
                at_phase(c.phase, [] {
                    std::raise(SIGINT);
                    std::raise(SIGTERM);
                });
                if (choose(command))
                    loop_until_the_signal_ends_it();
                std::_Exit(3);
            },
            testing::KilledBySignal(SIGTERM), "");
        break;
    case End::failed_write: {
        const std::string faulty =
            is_output(c.phase) ? out + "/" + target_of(c.phase) : out + "/manual.atc";
        ::setenv("QL_TEST_WRITE_FAULT", faulty.c_str(), 1);
        const bool started = choose(command);
        const bool ended = wait_for(idle);
        join_workers();
        ::unsetenv("QL_TEST_WRITE_FAULT");
        ASSERT_TRUE(started && ended);
        ASSERT_NE(frame(), nullptr);
        EXPECT_NE(log.got.find("Cannot write to file: "), std::string::npos) << log.got;
        EXPECT_NE(log.got.find("(No space left on device)"), std::string::npos) << log.got;
        break;
    }
    }

    EXPECT_EQ(temp.temp_files(), 0);
    EXPECT_EQ(temp_files_below(out), std::vector<std::string>());
    EXPECT_EQ(cut_files_below(out), std::vector<std::string>());
    EXPECT_TRUE(fs::exists(out + "/" + platform::output_mark_name));

    // The next run works.
    poll.reset();
    Baslen::SetStatusSink(nullptr);
    log.clear();
    if (is_output(c.phase) && !Qapp::ana_success) {
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_TRUE(wait_for(idle));
    }
    ASSERT_TRUE(choose(command));
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    EXPECT_TRUE(Qapp::ana_success) << log.got;
    // No help compiler is installed here: the help output says so, and only that.
    const std::string no_compiler = "ERROR 2513: ";
    std::size_t errors = 0;
    for (std::size_t at = log.got.find("ERROR"); at != std::string::npos;
         at = log.got.find("ERROR", at + 1))
        errors += log.got.compare(at, no_compiler.size(), no_compiler) != 0;
    EXPECT_EQ(errors, 0u) << log.got;
    if (is_output(c.phase)) {
        const std::string entry = entry_of(c.phase);
        EXPECT_TRUE(qttest::wait_in_loop([&] { return last_shown_line().rfind(entry, 0) == 0; }))
            << last_shown_line();
    }
    EXPECT_EQ(cut_files_below(out), std::vector<std::string>());
    EXPECT_EQ(temp.temp_files(), 0);
    EXPECT_TRUE(fs::exists(out + "/" + platform::output_mark_name));
}

INSTANTIATE_TEST_SUITE_P(EveryEndInEveryPhase, ProgramRunEnds, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                             return std::string(name_of(param.param.end)) + "In" +
                                    name_of(param.param.phase);
                         });

}  // namespace
