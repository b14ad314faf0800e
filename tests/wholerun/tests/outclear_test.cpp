// Whole runs of qlrun on the output folder as a user meets it: an earlier manual that a run
// which fails, is stopped or killed keeps, and the folders that are refused, each with its
// reason and the way on.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mountspace.h"
#include "qlrunner.h"
#include "testsupport.h"
#include "wholefile.h"

namespace {

namespace fs = std::filesystem;
using wholerun::MountSpace;
using wholerun::QlRun;

using testsupport::Files;
using testsupport::files_below;

const char* const aside_names[] = {".quillory-earlier", ".quillory-earlier.moving",
                                   ".quillory-earlier.gone"};

// The folders in which a run keeps the earlier manual that are still in out.
std::string aside_left(const std::string& out) {
    std::string left;
    for (const char* name : aside_names)
        if (fs::exists(out + "/" + name))
            left += std::string(name) + " ";
    return left;
}

// How often text occurs in log.
std::size_t count_of(const std::string& log, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

const char* const manual_names[] = {"HTML manual: ", "RTF manual: ", "WinHelp manual: "};

std::uintmax_t bytes_of(const Files& files) {
    std::uintmax_t n = 0;
    for (const auto& [name, bytes] : files)
        n += bytes.size();
    return n;
}

// The example with `headers` more headers of `functions` documented functions each: a
// manual of a few hundred files.
std::string example_with_headers(const testsupport::TempDir& dir, int headers, int functions) {
    const std::string proj = wholerun::copy_example(dir);
    for (int i = 0; i < headers; ++i) {
        std::string text;
        for (int j = 0; j < functions; ++j)
            text += "/* @function Adds " + std::to_string(j) + ". */ int add" +
                    std::to_string(i) + "_" + std::to_string(j) + "(int a, int b);\n";
        dir.write("shapes/src/gen" + std::to_string(i) + ".h", text);
    }
    return proj;
}

// The earlier manual as the test saw it, and what the run did to it: "" when every file is
// there byte for byte and nothing else is.
std::string what_became_of(const Files& earlier, const std::string& out) {
    const Files now = files_below(out);
    std::string said = testsupport::differences(earlier, now, false);
    // A few lines tell.
    std::size_t at = 0;
    for (int lines = 0; lines < 12 && at != std::string::npos; ++lines)
        at = said.find('\n', at == 0 ? 0 : at + 1);
    if (at != std::string::npos && at + 1 < said.size())
        said = said.substr(0, at + 1) + "...\n";
    if (!aside_left(out).empty())
        said += "left: " + aside_left(out) + "\n";
    if (!said.empty())
        said = std::to_string(earlier.size()) + " files of " + std::to_string(bytes_of(earlier)) +
               " bytes before, " + std::to_string(now.size()) + " of " +
               std::to_string(bytes_of(now)) + " now:\n" + said;
    return said;
}

// A header added to the project in dir, so that a run that goes through leaves another
// manual than the earlier one.
void add_later_header(const testsupport::TempDir& dir) {
    dir.write("shapes/src/later.h", "/* @function Added later. */ int later(int a);\n");
}

// A copy in dir of the project made, its earlier manual with it, and a header added to it.
std::string copy_with_later_header(const testsupport::TempDir& dir, const std::string& made) {
    const std::string proj = dir.file("shapes");
    fs::copy(made, proj, fs::copy_options::recursive);
    add_later_header(dir);
    return proj;
}

// A manual made, then a header added, so that a run that went through would leave another
// manual; the earlier manual's files in `earlier`.
void make_earlier_manual(const testsupport::TempDir& dir, const std::string& proj,
                         Files& earlier) {
    QlRun first(dir);
    ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm"}), 0) << first.log;
    earlier = files_below(proj + "/out");
    add_later_header(dir);
}

// Starts an HTML run that waits at `hold` (below the output folder as "out/...", else below
// the project) and returns once it waits; the gate that holds it, in `gate`.
void start_held(const testsupport::TempDir& dir, QlRun& run, const std::string& proj,
                const std::string& hold, std::string& gate) {
    run.program = QlRun::faults_program();
    // The clearing names what it moves by the folder's real path.
    run.env["QL_TEST_WRITE_HOLD"] = hold.rfind("out/", 0) == 0
                                        ? fs::canonical(proj + "/out").string() + hold.substr(3)
                                        : proj + "/" + hold;
    gate = dir.write("gate", "");
    run.env["QL_TEST_WRITE_GATE"] = gate;
    run.start({proj + "/shapes.qlp", "htm"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!fs::exists(gate + ".held") && std::chrono::steady_clock::now() < deadline)
        run.read_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(gate + ".held")) << run.log;
}

// A run that fails after its start, whatever limit it meets, and in whichever step: the
// earlier manual stays as it was, every file byte for byte, and the run names the cause. The
// sources change before the run, so that a run that went through would leave another manual.
TEST(EarlierManual, ARunThatFailsUnderALimitKeepsIt) {
    struct Case {
        const char* what;
        long long file_size_kib = -1;   // ulimit -f
        int descriptors_open = -1;      // with ulimit -n 40: those open as the run starts
        const char* temp_size = nullptr;  // TMPDIR a file system of its own of that size
        // One of them is said: the system's reason, or the limit where the start refuses it.
        std::vector<const char*> causes;
    };
    const std::vector<Case> cases = {
        // The master does not fit.
        {"ulimit -f 64 KiB", 64, -1, nullptr, {"(File too large)", "(ulimit -f)"}},
        // Just above what the start checks: the master does not fit either.
        {"ulimit -f 40 KiB", 40, -1, nullptr, {"(File too large)", "(ulimit -f)"}},
        // The master and the HTML manual fit, the RTF manual does not: the last output fails
        // after a whole first one.
        {"ulimit -f 128 KiB", 128, -1, nullptr, {"(File too large)", "(ulimit -f)"}},
        // The analysis cannot open its script (or the start refuses the limit).
        {"ulimit -n 40 with 27 open", -1, 27, nullptr,
         {"(Too many open files)", "(ulimit -n)"}},
        // The analysis goes through; the HTML output cannot open its transformation script.
        {"ulimit -n 40 with 24 open", -1, 24, nullptr,
         {"(Too many open files)", "(ulimit -n)"}},
        // Room for the start's check, not for the preprocessed sources.
        {"TMPDIR with 48 KiB", -1, -1, "48k", {"(No space left on device)", "(TMPDIR)"}},
        // ulimit -v: a sanitized qlrun cannot start under one. qlrun.memorylimit runs the
        // shipped qlrun under every limit and compares the earlier manual after each.
    };
    testsupport::TempDir base;
    const std::string made = example_with_headers(base, 60, 4);
    {
        QlRun first(base);
        ASSERT_EQ(first.run({made + "/shapes.qlp", "htm", "rtf"}), 0) << first.log;
    }
    const Files earlier = files_below(made + "/out");
    ASSERT_GT(earlier.size(), 250u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = copy_with_later_header(dir, made);
        const std::string out = proj + "/out";
        ASSERT_EQ(files_below(out), earlier);

        QlRun run(dir);
        std::vector<std::string> args{proj + "/shapes.qlp", "htm", "rtf"};
        if (c.file_size_kib >= 0)
            run.file_size_limit = c.file_size_kib * 1024;
        if (c.descriptors_open >= 0) {
            // Exactly so many open besides the standard three, whatever the test holds.
            run.descriptor_limit = 40;
            args.insert(args.begin(),
                        {"-c",
                         "for i in $(seq 3 63); do eval \"exec $i<&-\"; done; "
                         "for i in $(seq 3 " + std::to_string(c.descriptors_open + 2) +
                             "); do eval \"exec $i</dev/null\"; done; exec \"$0\" \"$@\"",
                         run.program});
            run.program = "/bin/bash";
        }
        std::unique_ptr<MountSpace> space;
        if (c.temp_size) {
            fs::create_directories(run.tmp());
            space = std::make_unique<MountSpace>(std::vector<MountSpace::Mount>{
                {"tmpfs", run.tmp(), "tmpfs", 0, std::string("size=") + c.temp_size +
                                                     ",mode=0755"}});
            if (!space->ok()) {
                // As root (CI) every mount is there to be made.
                if (geteuid() == 0)
                    ADD_FAILURE() << "no small file system can be mounted: " << space->why();
                continue;
            }
            run.mount_ns = space->mount_ns();
        }
        const int status = run.run(args);
        EXPECT_EQ(status, 1) << run.log;
        EXPECT_EQ(what_became_of(earlier, out), "") << run.log;
        bool named = false;
        for (const char* cause : c.causes)
            named = named || run.log.find(cause) != std::string::npos;
        EXPECT_TRUE(named) << run.log;
        // Where it went that far the run says that the earlier manual is back, and names no
        // manual of its own, not even one of an output that was whole before another failed.
        const std::size_t back = run.log.rfind("was put back as it was.\n");
        if (run.log.find("Clearing output folder") != std::string::npos) {
            EXPECT_NE(back, std::string::npos) << run.log;
        }
        for (const char* said : manual_names)
            EXPECT_EQ(run.log.find(said), std::string::npos) << run.log;
        EXPECT_TRUE(run.temp_files().empty());
    }
}

// A signal while the earlier manual is set aside, or later in the run: the run says so with
// the break's line, and the earlier manual is there as it was.
TEST(EarlierManual, ASignalAtAnyStepPutsItBack) {
    struct Case {
        const char* what;
        std::string hold;  // below the project: where the run waits for the signal
    };
    const Case cases[] = {
        {"while it is set aside", "out/htm"},
        {"in the analysis", "src/shapes.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        const std::string out = proj + "/out";
        Files earlier;
        ASSERT_NO_FATAL_FAILURE(make_earlier_manual(dir, proj, earlier));
        QlRun run(dir);
        std::string gate;
        ASSERT_NO_FATAL_FAILURE(start_held(dir, run, proj, c.hold, gate));
        run.signal(SIGTERM);
        run.wait_taken({SIGTERM}, std::chrono::seconds(300));
        fs::remove(gate);
        EXPECT_EQ(run.finish_within(std::chrono::seconds(300)), 1) << run.log;
        EXPECT_FALSE(run.timed_out);
        EXPECT_NE(run.log.find("User aborted program.\n"), std::string::npos) << run.log;
        EXPECT_EQ(what_became_of(earlier, out), "") << run.log;
        EXPECT_TRUE(run.temp_files().empty());
    }
}

// A stop that comes between two steps of a run (the analysis and the first output, two
// outputs) or after the last, where no step is under way to see it, stops the run as one in a
// step does: the earlier manual comes back whole, the run says so and says the break once,
// names no manual, and exits with status 1.
TEST(EarlierManual, AStopBetweenTwoStepsPutsItBack) {
    struct Case {
        const char* what;
        std::vector<std::string> targets;
        std::string ended;  // the step after which the run waits for the signal
        int sig;
    };
    const Case cases[] = {
        {"as the analysis ends, three outputs to come", {"htm", "rtf", "hlp"}, "ana", SIGINT},
        {"after HTML, before RTF", {"htm", "rtf", "hlp"}, "htm", SIGTERM},
        {"after RTF, before WinHelp", {"htm", "rtf", "hlp"}, "rtf", SIGINT},
        {"after the last output", {"htm", "rtf"}, "rtf", SIGTERM},
        {"after the analysis, the run's only step", {}, "ana", SIGHUP},
    };
    testsupport::TempDir base;
    const std::string made = example_with_headers(base, 30, 4);
    {
        QlRun first(base);
        first.run({made + "/shapes.qlp", "htm", "rtf", "hlp"});
        ASSERT_TRUE(fs::exists(made + "/out/hlp/manual.hpj")) << first.log;
    }
    const Files earlier = files_below(made + "/out");
    ASSERT_GT(earlier.size(), 100u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = copy_with_later_header(dir, made);
        const std::string out = proj + "/out";

        QlRun run(dir);
        run.program = QlRun::faults_program();
        run.env["QL_TEST_WRITE_HOLD"] = out + "/" + c.ended + ".log/.";
        run.env["QL_TEST_WRITE_HOLD_NEW"] = "1";
        const std::string gate = dir.write("gate", "");
        run.env["QL_TEST_WRITE_GATE"] = gate;
        std::vector<std::string> args{proj + "/shapes.qlp"};
        args.insert(args.end(), c.targets.begin(), c.targets.end());
        run.start(args);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!fs::exists(gate + ".held") && std::chrono::steady_clock::now() < deadline)
            run.read_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(gate + ".held")) << run.log;
        run.signal(c.sig);
        run.wait_taken({c.sig}, std::chrono::seconds(300));
        fs::remove(gate);
        EXPECT_EQ(run.finish_within(std::chrono::seconds(300)), 1) << run.log;
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(count_of(run.log, "User aborted program.\n"), 1u) << run.log;
        EXPECT_EQ(count_of(run.log, "The run made no whole manual: the earlier manual in folder '" +
                                        out + "' was put back as it was.\n"),
                  1u)
            << run.log;
        for (const char* named : manual_names)
            EXPECT_EQ(run.log.find(named), std::string::npos) << run.log;
        EXPECT_EQ(what_became_of(earlier, out), "") << run.log;
        EXPECT_TRUE(run.temp_files().empty());
    }
}

// A manual is named only where the run keeps it: where an earlier manual waits aside, the
// names come once the whole run has ended whole, and a later output that fails takes back the
// earlier ones' pages unnamed; with no earlier manual, what an output made stays, named.
TEST(EarlierManual, AManualIsNamedOnlyWhereTheRunKeepsIt) {
    struct Case {
        const char* what;
        bool earlier;             // a manual is there before the run
        const char* failing;      // the target folder that cannot be written, or none
        std::vector<std::string> named;  // below out
    };
    const Case cases[] = {
        {"HTML whole, RTF fails, over an earlier manual", true, "rtf", {}},
        {"HTML fails, RTF whole, over an earlier manual", true, "htm", {}},
        {"both whole, over an earlier manual", true, nullptr,
         {"HTML manual: /htm/index.htm", "RTF manual: /rtf/manual.rtf"}},
        {"HTML whole, RTF fails, no earlier manual", false, "rtf",
         {"HTML manual: /htm/index.htm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        const std::string out = proj + "/out";
        Files earlier;
        if (c.earlier) {
            QlRun first(dir);
            ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm", "rtf"}), 0) << first.log;
            earlier = files_below(out);
            add_later_header(dir);
        }
        QlRun run(dir);
        run.program = QlRun::faults_program();
        if (c.failing)
            run.env["QL_TEST_WRITE_FAULT"] = out + "/" + c.failing;
        const int status = run.run({proj + "/shapes.qlp", "htm", "rtf"});
        EXPECT_EQ(status, c.failing ? 1 : 0) << run.log;
        // Each name once, and a page there; with an earlier manual aside, at the end only.
        const std::size_t summary = c.earlier ? run.log.rfind(" error(s), ") : 0;
        std::size_t names = 0;
        for (const std::string& name : c.named) {
            const std::string line = name.substr(0, name.find('/')) + out +
                                     name.substr(name.find('/')) + "\n";
            EXPECT_EQ(count_of(run.log, line), 1u) << line << run.log;
            EXPECT_GT(run.log.find(line), summary) << run.log;
            EXPECT_TRUE(fs::exists(out + name.substr(name.find('/'))));
            ++names;
        }
        std::size_t said = 0;
        for (const char* named : manual_names)
            said += count_of(run.log, named);
        EXPECT_EQ(said, names) << run.log;
        if (c.earlier && c.failing) {
            EXPECT_NE(run.log.find("was put back as it was.\n"), std::string::npos) << run.log;
            EXPECT_EQ(what_became_of(earlier, out), "") << run.log;
        }
    }
}

// Folders named as those in which a run keeps the earlier manual but that no run made there
// (the user's own, a copy of an output folder taken during a run, what a killed run of an
// earlier version set aside) are never taken for a run's: the run refuses before it touches
// anything, says which and why, and the earlier manual and those folders stay as they were.
TEST(EarlierManual, FoldersOnlyNamedAsARunsAreTheUsers) {
    struct Case {
        const char* what;
        // Makes them in the project's output folder, which holds the earlier manual.
        std::function<void(const testsupport::TempDir&, const std::string& proj)> make;
        std::vector<std::string> named;  // in the refusal, below out
    };
    const Case cases[] = {
        {"a folder of the user's",
         [](const testsupport::TempDir& dir, const std::string&) {
             dir.write("shapes/out/.quillory-earlier/notes.txt", "mine");
         },
         {".quillory-earlier"}},
        {"the user's folders of every such name",
         [](const testsupport::TempDir& dir, const std::string&) {
             dir.write("shapes/out/.quillory-earlier/notes.txt", "mine");
             dir.write("shapes/out/.quillory-earlier.moving/notes.txt", "mine too");
             dir.write("shapes/out/.quillory-earlier.gone/notes.txt", "mine as well");
         },
         {".quillory-earlier", ".quillory-earlier.gone", ".quillory-earlier.moving"}},
        {"a copy of an output folder taken while a run had its manual aside",
         [](const testsupport::TempDir& dir, const std::string& proj) {
             // Another project's run, killed with its earlier manual aside; its folder is
             // copied, and the copy's hidden folder brought into this output folder.
             const std::string other = dir.file("other");
             fs::copy(proj, other, fs::copy_options::recursive);
             QlRun run(dir);
             std::string gate;
             start_held(dir, run, other, "src/shapes.h", gate);
             ASSERT_TRUE(fs::exists(other + "/out/.quillory-earlier"));
             fs::copy(other + "/out", dir.file("copy"), fs::copy_options::recursive);
             run.signal(SIGKILL);
             run.finish_within(std::chrono::seconds(300));
             fs::remove(gate);
             fs::copy(dir.file("copy/.quillory-earlier"), proj + "/out/.quillory-earlier",
                      fs::copy_options::recursive);
         },
         {".quillory-earlier"}},
        {"a file of such a name",
         [](const testsupport::TempDir& dir, const std::string&) {
             dir.write("shapes/out/.quillory-earlier.gone", "mine");
         },
         {".quillory-earlier.gone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        const std::string out = proj + "/out";
        Files earlier;
        ASSERT_NO_FATAL_FAILURE(make_earlier_manual(dir, proj, earlier));
        ASSERT_NO_FATAL_FAILURE(c.make(dir, proj));
        const Files before = files_below(out);
        ASSERT_GT(before.size(), earlier.size());
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf"}), 1) << run.log;
        std::string listed;
        for (std::size_t i = 0; i < c.named.size(); ++i)
            listed += std::string(i == 0 ? "'" : i + 1 == c.named.size() ? " and '" : ", '") +
                      out + "/" + c.named[i] + "'";
        EXPECT_NE(run.log.find("Folder '" + out + "' holds " + listed +
                               ", which no run of Quillory set aside there"),
                  std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("it was not cleared, and the analysis did not start. Nothing "
                               "was moved or removed."),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(run.log.find("put back"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Clearing output folder"), std::string::npos) << run.log;
        EXPECT_EQ(testsupport::differences(before, files_below(out), false), "") << run.log;
        // Once they are moved out, the next run goes through.
        for (const std::string& name : c.named) {
            std::error_code gone;
            fs::rename(out + "/" + name, dir.file(name.substr(1)), gone);
            ASSERT_FALSE(gone) << name << ": " << gone.message();
        }
        QlRun next(dir);
        EXPECT_EQ(next.run({proj + "/shapes.qlp", "htm"}), 0) << next.log;
        EXPECT_EQ(aside_left(out), "") << next.log;
    }
}

// A run killed (SIGKILL) leaves the earlier manual aside in the output folder, hidden, and
// no manual is named there: the next run puts it back before anything else, whether it then
// fails (the earlier manual stays) or goes through (the new one replaces it, and nothing is
// left aside). One killed while it removes the earlier manual, its new one whole, leaves the
// new one, and the next run removes what is left of the earlier one.
TEST(EarlierManual, ARunKilledLeavesItForTheNextRun) {
    struct Case {
        const char* what;
        std::string hold;  // below the output folder, or the project's own file
        bool next_fails;   // the next run meets a file-size limit
    };
    const Case cases[] = {
        {"killed in the analysis, the next run fails", "src/shapes.h", true},
        {"killed in the analysis, the next run goes through", "src/shapes.h", false},
        {"killed while the earlier manual is removed", "out/.quillory-earlier.gone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = example_with_headers(dir, 60, 4);
        const std::string out = proj + "/out";
        Files earlier;
        ASSERT_NO_FATAL_FAILURE(make_earlier_manual(dir, proj, earlier));
        QlRun run(dir);
        const bool in_output_folder = c.hold.rfind("out/", 0) == 0;
        std::string gate;
        ASSERT_NO_FATAL_FAILURE(start_held(dir, run, proj, c.hold, gate));
        run.signal(SIGKILL);
        run.finish_within(std::chrono::seconds(300));
        fs::remove(gate);
        ASSERT_NE(aside_left(out), "");
        // What the killed run left names no manual of the earlier run at the output's path:
        // the earlier manual lies in the hidden folder alone.
        if (!in_output_folder) {
            EXPECT_FALSE(fs::exists(out + "/htm/index.htm"));
            EXPECT_TRUE(fs::exists(out + "/.quillory-earlier/htm/index.htm"));
        } else {
            EXPECT_NE(testsupport::read_file(out + "/htm/content.htm").find("later"),
                      std::string::npos);
        }

        QlRun next(dir);
        if (c.next_fails)
            next.file_size_limit = 64 * 1024;
        const int status = next.run({proj + "/shapes.qlp", "htm"});
        EXPECT_EQ(aside_left(out), "") << next.log;
        if (c.next_fails) {
            EXPECT_EQ(status, 1) << next.log;
            EXPECT_EQ(what_became_of(earlier, out), "") << next.log;
        } else {
            EXPECT_EQ(status, 0) << next.log;
            EXPECT_NE(testsupport::read_file(out + "/htm/content.htm").find("later"),
                      std::string::npos);
        }
        if (!in_output_folder) {
            EXPECT_NE(next.log.find("A run that did not finish had set the earlier manual in "
                                    "folder '" + out + "' aside: it was put back.\n"),
                      std::string::npos)
                << next.log;
        }
    }
}

// Each refused folder is named with what it is and what to do; nothing in it is touched.
TEST(OutputFolderClearing, RefusalsNameTheReasonAndTheWayOn) {
    testsupport::TempDir dir;
    const std::string proj = wholerun::copy_example(dir);
    fs::create_directories(proj + "/team");
    ASSERT_EQ(::chmod((proj + "/team").c_str(), 0775), 0);
    dir.write("shapes/team/notes.txt", "the team's notes");
    struct stat st;
    ASSERT_EQ(::stat((proj + "/team").c_str(), &st), 0);
    const group* g = ::getgrgid(st.st_gid);
    const std::string group = g ? "group '" + std::string(g->gr_name) + "'"
                                : "group " + std::to_string(st.st_gid);
    const std::string tail = ": it was not cleared, and the analysis did not start. ";
    const std::string own =
        "Choose an empty or a new folder for the output, such as '" + proj + "/out'.";
    struct Case {
        std::string out_dir;
        std::string says;
    };
    const Case cases[] = {
        {".", "Folder '" + proj + "' is the project's folder" + tail + own},
        {"src/", "Folder '" + proj + "/src' holds the input file '" + proj + "/src/"},
        {"team", "Folder '" + proj + "/team' may be written by other users (mode 0775: " +
                     group + " may write it)" + tail + "Choose a folder that only you may "
                     "write, or take away the group's right to write it: chmod g-w '" + proj +
                     "/team'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_dir);
        std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
        const std::size_t at = qlp.find("out_dir= ");
        ASSERT_NE(at, std::string::npos);
        qlp.replace(at, qlp.find(';', at) - at, "out_dir= \"" + c.out_dir + "\"");
        dir.write("shapes/shapes.qlp", qlp);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_NE(run.log.find(c.says), std::string::npos) << run.log;
        EXPECT_TRUE(fs::exists(proj + "/src"));
        EXPECT_EQ(testsupport::read_file(proj + "/team/notes.txt"), "the team's notes");
    }
}

// The example's script, with an include of name before its first line.
void include_first(const testsupport::TempDir& dir, const std::string& proj, const std::string& name) {
    dir.write("shapes/manual.qlk", "#include \"" + name + "\"\n" + testsupport::read_file(proj + "/manual.qlk"));
}

}  // namespace

// A run that cannot read one of its inputs has failed, as one that cannot write has: the earlier
// manual stays as it was, every file byte for byte, no manual is named, the status is 1 and the
// log names the input and why. A documentation error of the script still makes the outputs.
TEST(EarlierManual, AnInputItCannotReadFailsTheRunAndKeepsIt) {
    struct Case {
        const char* what;
        std::function<void(const testsupport::TempDir&, const std::string&)> spoil;
        const char* told;  // in the log
    };
    const Case cases[] = {
        {"a group's folder that is not there",
         [](const testsupport::TempDir&, const std::string& proj) { fs::rename(proj + "/src", proj + "/gone"); },
         "ERROR 24: Cannot read folder: "},
        {"a source replaced by a dangling link",
         [](const testsupport::TempDir&, const std::string& proj) {
             fs::remove(proj + "/src/later.h");
             fs::create_symlink(proj + "/nowhere.h", proj + "/src/later.h");
         },
         "later.h(1): FATAL ERROR: Cannot read from file: "},
        {"a source that is a loop of links",
         [](const testsupport::TempDir&, const std::string& proj) {
             fs::remove(proj + "/src/later.h");
             fs::create_symlink("later.h", proj + "/src/later.h");
         },
         "later.h(1): FATAL ERROR: Cannot read from file: "},
        // Every file the run must read counts: the script's includes as its sources.
        {"the script's include, a loop of links",
         [](const testsupport::TempDir& dir, const std::string& proj) {
             include_first(dir, proj, "parts.qlk");
             fs::create_symlink("parts.qlk", proj + "/parts.qlk");
         },
         "ERROR 20: Cannot read from file: "},
        {"the folder of the script's include, a loop of links",
         [](const testsupport::TempDir& dir, const std::string& proj) {
             include_first(dir, proj, "parts/more.qlk");
             fs::create_symlink("parts", proj + "/parts");
         },
         "ERROR 20: Cannot read from file: "},
        {"the script's include, a link to nothing",
         [](const testsupport::TempDir& dir, const std::string& proj) {
             include_first(dir, proj, "parts.qlk");
             fs::create_symlink("nowhere.qlk", proj + "/parts.qlk");
         },
         "ERROR 20: Cannot read from file: "},
        // As root the run is another user's, whom the modes hold.
        {"the script's include, mode 0",
         [](const testsupport::TempDir& dir, const std::string& proj) {
             include_first(dir, proj, "parts.qlk");
             dir.write("shapes/parts.qlk", "@text Parts\n");
             ASSERT_EQ(::chmod((proj + "/parts.qlk").c_str(), 0), 0);
         },
         "ERROR 20: Cannot read from file: "},
        {"the folder of the script's include, mode 0",
         [](const testsupport::TempDir& dir, const std::string& proj) {
             include_first(dir, proj, "parts/more.qlk");
             dir.write("shapes/parts/more.qlk", "@text Parts\n");
             ASSERT_EQ(::chmod((proj + "/parts").c_str(), 0), 0);
         },
         "ERROR 20: Cannot read from file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        Files earlier;
        make_earlier_manual(dir, proj, earlier);
        c.spoil(dir, proj);
        QlRun run(dir);
        wholerun::run_as_owner_of(dir, run);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf"}), 1) << run.log;
        EXPECT_NE(run.log.find(c.told), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("An input of the project could not be read"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("HTML manual:"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("RTF manual:"), std::string::npos) << run.log;
        EXPECT_EQ(what_became_of(earlier, proj + "/out"), "") << run.log;
    }
    // The script's include of a file that is not there is a documentation error: the manual is
    // made, as ever.
    testsupport::TempDir dir;
    const std::string proj = wholerun::copy_example(dir);
    std::string script = testsupport::read_file(proj + "/manual.qlk");
    dir.write("shapes/manual.qlk", "#include \"nosuch.qlk\"\n" + script);
    QlRun run(dir);
    run.run({proj + "/shapes.qlp", "htm"});
    EXPECT_NE(run.log.find("HTML manual:"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("An input of the project could not be read"), std::string::npos) << run.log;
}

// The HTML output's auxiliary files are part of its manual: a folder of them, or one of them,
// that cannot be read fails the output, which names the file and the system's reason, and
// the earlier manual stays as it was.
TEST(EarlierManual, AnAuxiliaryFileItCannotReadFailsTheOutputAndKeepsIt) {
    struct Case {
        const char* what;
        std::function<void(const std::string& helpers)> spoil;
        const char* told;  // in the log, after the helpers' folder
    };
    const Case cases[] = {
        {"the folder, a loop of links",
         [](const std::string& helpers) {
             fs::remove_all(helpers);
             fs::create_symlink(fs::path(helpers).filename(), helpers);
         },
         "ERROR 24: Cannot read folder: "},
        {"the folder, not there", [](const std::string& helpers) { fs::remove_all(helpers); },
         "ERROR 24: Cannot read folder: "},
        {"a file in it, a loop of links",
         [](const std::string& helpers) { fs::create_symlink("loop.css", helpers + "/loop.css"); },
         "ERROR 20: Cannot read from file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        const std::string helpers = dir.file("helpers");
        fs::copy(testsupport::bin_dir() + "/htm_helpers", helpers, fs::copy_options::recursive);
        std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
        ASSERT_TRUE(wholerun::edit_qlp(qlp, wholerun::helpers_from(helpers)));
        dir.write("shapes/shapes.qlp", qlp);
        Files earlier;
        make_earlier_manual(dir, proj, earlier);
        c.spoil(helpers);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf"}), 1) << run.log;
        const std::size_t told = run.log.find(c.told + helpers);
        EXPECT_NE(told, std::string::npos) << run.log;
        // With the system's reason.
        if (told != std::string::npos) {
            const std::string line = run.log.substr(told, run.log.find('\n', told) - told);
            EXPECT_NE(line.find(" ("), std::string::npos) << line;
        }
        EXPECT_NE(run.log.find("qlrun: the htm output failed"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("HTML manual:"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("RTF manual:"), std::string::npos) << run.log;
        EXPECT_EQ(what_became_of(earlier, proj + "/out"), "") << run.log;
    }
}

// Every file an output reads is part of its manual: a template, a style sheet, the help
// project, a help map, an auxiliary file of the HTML output or a folder of them at mode 0
// fails that output, whose log names the file and the system's reason, and the earlier
// manual stays as it was.
TEST(EarlierManual, AFileAnOutputReadsThatItCannotReadFailsItAndKeepsIt) {
    struct Case {
        const char* target;
        const char* spoiled;  // below the project's own files, at mode 0
        std::string told;     // in the log, after the files' folder
    };
    const std::string denied = " (Permission denied)";
    const std::string read = "Cannot read from file: ";
    const Case cases[] = {
        {"htm", "htm.qlt", read},
        {"htm", "helpers", "ERROR 24: Cannot read folder: "},
        {"htm", "helpers/quillory.css", "ERROR 20: " + read},
        {"htm", "helpers/index.htm", "ERROR 20: " + read},
        {"htm", "maps/ids.hm", "ERROR 1935: Error reading HM file "},
        {"rtf", "rtf.qlt", read},
        {"rtf", "rtfstyle.rtf", read},
        {"hlp", "hlp.qlt", read},
        {"hlp", "hlpstyle.rtf", read},
        {"hlp", "hlp.hpj", read},
        {"hlp", "maps/ids.hm", "ERROR 1935: Error reading HM file "},
        {"hlp", "maps", "ERROR 1935: Error reading HM file "},
    };
    const std::map<std::string, std::string> manual = {
        {"htm", "HTML manual: "}, {"rtf", "RTF manual: "}, {"hlp", "WinHelp manual: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + ", " + c.spoiled);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        const std::string files = wholerun::own_output_files(proj);
        QlRun run(dir);
        wholerun::run_as_owner_of(dir, run);
        // The WinHelp output says that no help compiler is there, and names its manual.
        ASSERT_LE(run.run({proj + "/shapes.qlp", c.target}), 1) << run.log;
        ASSERT_NE(run.log.find(manual.at(c.target)), std::string::npos) << run.log;
        const Files earlier = files_below(proj + "/out");
        add_later_header(dir);
        // Within a folder, the file read first is named.
        const std::string path = files + "/" + c.spoiled +
                                 (std::string(c.spoiled) == "maps" ? "/ids.hm" : "");
        ASSERT_EQ(::chmod((files + "/" + c.spoiled).c_str(), 0), 0);
        run.log.clear();
        const int status = run.run({proj + "/shapes.qlp", c.target});
        ::chmod((files + "/" + c.spoiled).c_str(), 0755);
        EXPECT_EQ(status, 1) << run.log;
        EXPECT_NE(run.log.find(c.told + path + denied), std::string::npos) << run.log;
        EXPECT_NE(run.log.find(std::string("qlrun: the ") + c.target + " output failed"),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(run.log.find(manual.at(c.target)), std::string::npos) << run.log;
        EXPECT_EQ(what_became_of(earlier, proj + "/out"), "") << run.log;
    }
}

// A file group whose names match no file is told, with its folder and names; a run that found
// no input file at all makes no manual and keeps the earlier one. A group whose files another
// group lists found them all the same.
TEST(EarlierManual, AGroupThatFindsNothingIsToldAndNoInputKeepsIt) {
    struct Case {
        const char* what;
        const char* groups;  // the inputfiles setting
        int status;
        bool kept;
        std::vector<std::string> warned;  // the groups told, by number
    };
    const Case cases[] = {
        {"the one group's names mistyped", "{ \"0\"= { path= src; files= \"*.hh; *.cc\"; }; }", 1,
         true, {"1"}},
        {"a second group that finds nothing",
         "{ \"0\"= { path= src; files= \"*.h\"; }; \"1\"= { path= src; files= \"*.pp\"; }; }", 0,
         false, {"2"}},
        {"a second group of the same files",
         "{ \"0\"= { path= src; files= \"*.h\"; }; \"1\"= { path= src; files= \"*.h\"; }; }", 0,
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        Files earlier;
        make_earlier_manual(dir, proj, earlier);
        std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
        const std::size_t at = qlp.find("inputfiles= {");
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = qlp.find("\n  }; ", at);
        ASSERT_NE(end, std::string::npos);
        qlp.replace(at, end + 5 - at, std::string("inputfiles= ") + c.groups + ";");
        dir.write("shapes/shapes.qlp", qlp);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), c.status) << run.log;
        for (const char* n : {"1", "2"}) {
            const bool warned = std::find(c.warned.begin(), c.warned.end(), n) != c.warned.end();
            const std::string told = std::string("WARNING: No input file matches the group: file "
                                                 "group ") + n + ", folder '" + proj + "/src', files '";
            EXPECT_EQ(run.log.find(told) != std::string::npos, warned) << run.log;
        }
        EXPECT_EQ(run.log.find("No input file of the project was found") != std::string::npos, c.kept)
            << run.log;
        EXPECT_EQ(run.log.find("HTML manual:") == std::string::npos, c.kept) << run.log;
        if (c.kept) {
            EXPECT_EQ(what_became_of(earlier, proj + "/out"), "") << run.log;
        }
    }
}
