// The program as a process, offscreen in a folder of its own: what each signal whose default
// ends a process does to it, and a standard error that is a pipe without a reader.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "folders.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

// The program started from a folder of its own (its settings go there), offscreen, with
// Qt's own start-up lines on standard error, as a session without a display writes them.
void as_program(const testsupport::TempDir& dir, wholerun::QlRun& run,
                const std::string& name = "quillory") {
    const std::string prog = dir.file("prog");
    fs::create_directories(prog);
    const std::string bin = testsupport::bin_dir();
    for (const char* f : {"qle.mnu", "edite.mnu"})
        fs::copy_file(bin + "/" + f, prog + "/" + f);
    // A link of the program's file, and of the launched one beside a launcher: the program
    // takes its folder from it.
    for (const std::string& file : {name, name + ".bin"}) {
        if (!fs::exists(bin + "/" + file))
            continue;
        std::error_code ec;
        fs::create_hard_link(bin + "/" + file, prog + "/" + file, ec);
        if (ec)
            fs::copy_file(bin + "/" + file, prog + "/" + file);
    }
    run.program = prog + "/" + name;
    run.cwd = dir.path();
    run.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_LOGGING_RULES", "qt.*.debug=true"},
               {"HOME", dir.path()}, {"LD_LIBRARY_PATH", bin}};
}

std::string exit_text(int status) {
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// A signal whose default ends the process without a core stops the program as SIGTERM does,
// with its line and status 1; SIGQUIT ends it by its default action, with a core (in its
// working folder, never in the tree) where the limit allows one. A signal ignored from the
// start stays ignored. A standard error without a reader costs the program nothing.
TEST(ProgramSignals, EachEndsTheProgramItsWay) {
    struct Case {
        int sig;
        bool closed_stderr;
        int ignored;     // a signal ignored from the start; 0 for none
        bool cores;      // ulimit -c unlimited
        int want_exit;   // -1: killed by sig
    };
    const Case cases[] = {
        {SIGTERM, false, 0, false, 1},       {SIGUSR1, false, 0, false, 1},
        {SIGUSR2, false, 0, false, 1},       {SIGALRM, false, 0, false, 1},
        {SIGQUIT, false, 0, false, -1},      {SIGQUIT, false, 0, true, -1},
        {SIGTERM, true, 0, false, 1},        {SIGQUIT, true, 0, false, -1},
        {SIGTERM, false, SIGUSR1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.closed_stderr ? ", no reader" : "") +
                     (c.ignored ? std::string(", ignoring ") + strsignal(c.ignored) : "") +
                     (c.cores ? ", cores" : ""));
        testsupport::TempDir dir;
        wholerun::QlRun program(dir);
        as_program(dir, program);
        if (c.ignored)
            program.ignored_signals.push_back(c.ignored);
        if (c.cores)
            program.allow_cores();
        else
            program.core_limit = 0;
        program.start({});
        if (c.closed_stderr)
            program.drop_output();
        ASSERT_TRUE(program.caught(c.sig, std::chrono::seconds(120)))
            << exit_text(program.wait_status) << "\n" << program.log;
        if (c.ignored) {
            // Sent before the program's own signal: it must not end it.
            program.signal(c.ignored);
        }
        program.signal(c.sig);
        program.finish_within(std::chrono::seconds(120));
        ASSERT_FALSE(program.timed_out) << program.log;
        const int status = program.wait_status;
        if (c.want_exit < 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
                << exit_text(status) << "\n" << program.log;
            bool core_file = false;
            for (const auto& e : fs::directory_iterator(dir.path()))
                core_file |= e.path().filename().string().rfind("core", 0) == 0;
            const bool cores_land = c.cores && testsupport::cores_land_in_working_folder();
            EXPECT_EQ(WCOREDUMP(status) != 0, cores_land);
            EXPECT_EQ(core_file, cores_land);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.want_exit)
                << exit_text(status) << "\n" << program.log;
            if (!c.closed_stderr) {
                EXPECT_NE(program.log.find("User aborted program.\n"), std::string::npos)
                    << program.log;
            }
        }
        // The program's temporary files; Qt makes a runtime folder there of its own.
        EXPECT_EQ(testsupport::temp_files_below(program.tmp()), std::vector<std::string>());
    }
}

// A stop while a box of the start waits for the user (the project file named on the command
// line cannot be read) ends the program as at any other moment: its line and status 1; the
// box, and the file chooser that would follow it, wait for nobody. The test build of the
// program tells when its box is shown.
TEST(ProgramSignals, AStopWhileABoxOfTheStartIsShownEndsTheProgram) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        testsupport::TempDir dir;
        const std::string bad = dir.write("broken.qlp", "{ this is not a project");
        wholerun::QlRun program(dir);
        as_program(dir, program, "quillory_driven");
        program.core_limit = 0;
        // Held after the start: only the signal ends it.
        program.start({bad, "@hold"});
        const std::string shown = "shown: Fatal error reading project file '" + bad + "'";
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (program.log.find(shown) == std::string::npos &&
               std::chrono::steady_clock::now() < limit &&
               program.read_for(std::chrono::milliseconds(50))) {
        }
        ASSERT_NE(program.log.find(shown), std::string::npos) << program.log;
        program.signal(sig);
        program.finish_within(std::chrono::seconds(120));
        EXPECT_FALSE(program.timed_out) << program.log;
        EXPECT_TRUE(WIFEXITED(program.wait_status) && WEXITSTATUS(program.wait_status) == 1)
            << exit_text(program.wait_status) << "\n" << program.log;
        EXPECT_NE(program.log.find("User aborted program.\n"), std::string::npos) << program.log;
    }
}

}  // namespace
