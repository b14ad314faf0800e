// Every way a run of qlrun can end, in every phase: a file is either whole under its name or
// not there, an output that finds an earlier manual keeps it byte for byte (or replaces a
// file by a whole one), no temporary file stays in the temporary folder or the output folder,
// the mark stays, the run says its one line and ends with its status, and the next run works.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mountspace.h"
#include "otheruser.h"
#include "qlrunner.h"
#include "testsupport.h"
#include "wholefile.h"

namespace {

namespace fs = std::filesystem;
using wholerun::ChildEnv;
using wholerun::count;
using wholerun::error_lines;
using wholerun::MountSpace;
using wholerun::QlRun;
using wholerun::temp_files_below;
using testsupport::cut_files_below;
using Clock = std::chrono::steady_clock;

enum class End {
    sigint,
    sigterm,
    sighup,
    sigusr1,          // signals whose default ends the process: a break as SIGTERM
    sigusr2,
    sigalrm,
    sigquit,          // Ctrl+\ without a core (ulimit -c 0): ends at once by its default
    sigquit_core,     // the same with cores enabled (ulimit -c unlimited)
    closed_terminal,  // a real pty closed under an interactive shell: two hangups
    two_signals,      // the user's second request: ends at once
    quit_after_break, // SIGUSR1, then at once SIGQUIT
    log_reader_gone,  // `qlrun ... | head`
    file_size_limit,  // ulimit -f
    full_disk,
    failed_write,
};

const End all_ends[] = {End::sigint,          End::sigterm,         End::sighup,
                        End::sigusr1,         End::sigusr2,         End::sigalrm,
                        End::sigquit,         End::sigquit_core,    End::closed_terminal,
                        End::two_signals,     End::quit_after_break, End::log_reader_gone,
                        End::file_size_limit, End::full_disk,       End::failed_write};

using testsupport::Phase;

struct Case {
    End end;
    Phase phase;
    bool last_step = false;  // the HTML output's last step: the auxiliary files and index.htm
};

const char* name_of(End e) {
    switch (e) {
    case End::sigint: return "Sigint";
    case End::sigterm: return "Sigterm";
    case End::sighup: return "Sighup";
    case End::sigusr1: return "Sigusr1";
    case End::sigusr2: return "Sigusr2";
    case End::sigalrm: return "Sigalrm";
    case End::sigquit: return "Sigquit";
    case End::sigquit_core: return "SigquitWithCore";
    case End::closed_terminal: return "ClosedTerminal";
    case End::two_signals: return "TwoSignals";
    case End::quit_after_break: return "QuitAfterBreak";
    case End::log_reader_gone: return "LogReaderGone";
    case End::file_size_limit: return "FileSizeLimit";
    case End::full_disk: return "FullDisk";
    case End::failed_write: return "FailedWrite";
    }
    return "";
}

// The signal that ends the run, for the ends that are one signal.
int signal_of(End e) {
    switch (e) {
    case End::sigint: return SIGINT;
    case End::sigterm: return SIGTERM;
    case End::sighup: return SIGHUP;
    case End::sigusr1: return SIGUSR1;
    case End::sigusr2: return SIGUSR2;
    case End::sigalrm: return SIGALRM;
    case End::sigquit:
    case End::sigquit_core: return SIGQUIT;
    case End::closed_terminal:
    case End::two_signals:
    case End::quit_after_break:
    case End::log_reader_gone:
    case End::file_size_limit:
    case End::full_disk:
    case End::failed_write: return 0;
    }
    return 0;
}

// The ends that are signals sent to qlrun, and those of them that are a break.
bool breaks(End e) {
    return e == End::sigint || e == End::sigterm || e == End::sighup || e == End::sigusr1 ||
           e == End::sigusr2 || e == End::sigalrm;
}

bool signal_ends(End e) {
    return breaks(e) || e == End::sigquit || e == End::sigquit_core || e == End::two_signals ||
           e == End::quit_after_break;
}

bool writes_fail(End e) {
    return e == End::file_size_limit || e == End::full_disk || e == End::failed_write;
}

// The target a phase runs, and the folder below out that it writes.
std::string target_of(Phase p) {
    switch (p) {
    case Phase::clearing:
    case Phase::analysis:
    case Phase::htm: return "htm";
    case Phase::rtf: return "rtf";
    case Phase::hlp: return "hlp";
    }
    return "";
}

// The folder below out where an output phase writes; the fault and the full disk are put
// there.
std::string written_in(Phase p) {
    return p == Phase::clearing || p == Phase::analysis ? "" : "/" + target_of(p);
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (End e : all_ends) {
        for (Phase p : {Phase::clearing, Phase::analysis, Phase::htm, Phase::rtf, Phase::hlp}) {
            // The clearing writes nothing but its mark; no page is as large as the master,
            // which qlrun writes first, so that no file-size limit fails a page alone.
            if (!(writes_fail(e) && p == Phase::clearing) &&
                !(e == End::file_size_limit && p == Phase::htm))
                cases.push_back({e, p});
        }
        // The last step runs on no log line: only a signal or a closed terminal meets it.
        if (!writes_fail(e) && e != End::log_reader_gone)
            cases.push_back({e, Phase::htm, true});
    }
    return cases;
}

// The line that starts an output in the log.
std::string start_line(Phase p) {
    switch (p) {
    case Phase::clearing:
    case Phase::analysis: return "";
    case Phase::htm: return "Generating HTML output...";
    case Phase::rtf: return "Generating RTF output...";
    case Phase::hlp: return "Generating WinHelp output...";
    }
    return "";
}

// The files an output writes from its start to its end: a run ended in its phase has not
// replaced them, and its log does not say it overwrote them.
std::vector<std::string> written_to_the_end(Phase p) {
    switch (p) {
    case Phase::clearing:
    case Phase::analysis: return {};
    case Phase::htm: return {"/htm/content.htm", "/htm/manual_idx.htm"};
    case Phase::rtf: return {"/rtf/manual.rtf"};
    case Phase::hlp: return {"/hlp/manual.rtf", "/hlp/manual.cnt"};
    }
    return {};
}

using wholerun::helper_name;

const std::string mark = "/.quillory-output";

// The project of a phase: an earlier manual of files to clear, sources for the analysis, or a
// manual for an output; for the last step, auxiliary files of its own. A phase that is not
// held (small: a few of each) must take a while by itself: many files to clear, many sources
// whose log keeps the analysis waiting for the reader, a big manual, many auxiliary files.
std::string project_for(const testsupport::TempDir& dir, Phase p, bool last_step, bool small,
                        int functions) {
    if (p == Phase::analysis)
        return small ? wholerun::copy_example(dir) : wholerun::slow_example(dir);
    const std::string proj = wholerun::copy_example(dir);
    if (p == Phase::clearing) {
        if (small)
            wholerun::earlier_manual(proj, 2, 5);
        else
            wholerun::earlier_manual(proj, 20, 500);
        return proj;
    }
    dir.write("shapes/src/many.h", wholerun::many_functions(functions));
    if (last_step) {
        const std::string helpers = dir.file("helpers");
        wholerun::write_helpers(helpers, std::string(QL_BIN_DIR) + "/htm_helpers/index.htm",
                                small ? 5 : wholerun::helper_count);
        std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
        EXPECT_TRUE(wholerun::edit_qlp(qlp, wholerun::helpers_from(helpers)));
        dir.write("shapes/shapes.qlp", qlp);
    }
    return proj;
}

// A run in a real terminal: an interactive shell is the session leader of a pty and runs qlrun
// as its foreground job; closing the pty's master is the terminal window closed. The job is a
// small script that waits for qlrun through the hangup and writes its status to a file.
class TerminalRun {
public:
    explicit TerminalRun(const testsupport::TempDir& dir) : dir_(dir) {}
    ~TerminalRun() {
        if (master_ >= 0)
            close(master_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool start(const std::vector<std::string>& args, std::string& why) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            why = std::string("no pty: ") + std::strerror(errno);
            return false;
        }
        const std::string slave = ptsname(master_);
        const std::string script = dir_.write("job.sh",
                                              "trap : HUP\n\"$@\"\necho $? > \"$QL_STATUS\"\n");
        std::string command = "/bin/sh '" + script + "' '" + program + "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        command += "; true";
        const std::string tmp = dir_.file("tmp"), config = dir_.file("config");
        const std::string status = status_file();
        std::map<std::string, std::string> set = env;
        set.insert({{"TMPDIR", tmp}, {"XDG_CONFIG_HOME", config}, {"HOME", dir_.path()},
                    {"QL_STATUS", status}});
        ChildEnv child_env(set);
        char* const argv[] = {const_cast<char*>("bash"), const_cast<char*>("--norc"),
                              const_cast<char*>("--noprofile"), const_cast<char*>("-i"),
                              const_cast<char*>("-c"), command.data(), nullptr};
        pid_ = fork();
        if (pid_ < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (pid_ == 0) {
            setsid();
            const int fd = open(slave.c_str(), O_RDWR);
            if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0)
                _exit(125);
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            if (fd > 2)
                close(fd);
            execve("/bin/bash", argv, child_env.get());
            _exit(127);
        }
        return true;
    }

    bool read_for(std::chrono::milliseconds limit) {
        return wholerun::read_for(master_, log, limit);
    }

    void close_terminal() {
        close(master_);
        master_ = -1;
    }

    // Waits until the hangup has reached the program: the shell has ended, after passing it
    // on to its job, and no hangup is pending for the program any more (its handler took it).
    // The program is told from other tests' by its gate.
    void wait_hangup_taken(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (pid_ > 0 && Clock::now() < deadline) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                pid_ = -1;
            else
                usleep(2000);
        }
        std::error_code ec;
        const fs::path exe = fs::canonical(program, ec);
        const auto gate = env.find("QL_TEST_WRITE_GATE");
        const std::string own_gate =
            gate == env.end() ? std::string() : gate->first + "=" + gate->second + '\0';
        for (const auto& e : fs::directory_iterator("/proc", ec)) {
            std::error_code link_ec;
            if (fs::read_symlink(e.path() / "exe", link_ec) != exe || link_ec)
                continue;
            std::ifstream environ_file(e.path() / "environ", std::ios::binary);
            const std::string environ_text((std::istreambuf_iterator<char>(environ_file)),
                                           std::istreambuf_iterator<char>());
            if (!own_gate.empty() &&
                ('\0' + environ_text).find('\0' + own_gate) == std::string::npos)
                continue;
            const std::string status_file = (e.path() / "status").string();
            while (Clock::now() < deadline) {
                std::ifstream in(status_file);
                bool pending = false, read = false;
                for (std::string line; std::getline(in, line);)
                    if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
                        read = true;
                        const auto mask = std::stoull(line.substr(7), nullptr, 16);
                        pending = pending || (mask & (1ULL << (SIGHUP - 1))) != 0;
                    }
                if (!read || !pending)
                    break;
                usleep(2000);
            }
        }
    }

    std::string program = QlRun::default_program();
    std::map<std::string, std::string> env;

    // qlrun's status once the job has written it; -1 past the limit.
    int status_within(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_)
                pid_ = -1;
            const std::string text =
                fs::exists(status_file()) ? testsupport::read_file(status_file()) : "";
            if (!text.empty() && text.back() == '\n')
                return std::atoi(text.c_str());
            usleep(20000);
        }
        return -1;
    }

    std::string log;

private:
    std::string status_file() const { return dir_.file("status"); }

    const testsupport::TempDir& dir_;
    int master_ = -1;
    pid_t pid_ = -1;
};

// Waits until the phase is under way: a log line of it, or, for an output, its second run
// (the first wrote the earlier manual) begun and a file of it under its temporary name in its
// folder; for the last step, the first auxiliary file's copy under its temporary name where
// it is held, else the first auxiliary file replaced by the second run's copy. A held phase
// is under way once the hold says it waits (its gate's ".held" file).
bool wait_for_phase(const Case& c, const std::string& held, const std::string& out,
                    std::string& log,
                    const std::function<bool(std::chrono::milliseconds)>& read_for) {
    const auto deadline = Clock::now() + std::chrono::seconds(300);
    std::string text;
    if (c.phase == Phase::clearing)
        text = "Clearing output folder '" + out + "'...";
    else if (c.phase == Phase::analysis)
        text = ".h (C/C++)";
    const std::string first_helper = out + "/htm/" + helper_name(0);
    ino_t earlier_copy = 0;
    const auto under_way = [&] {
        if (count(log, start_line(c.phase)) < 2)
            return false;
        if (!c.last_step)
            return !temp_files_below(out + written_in(c.phase)).empty();
        if (!held.empty()) {
            for (const std::string& f : temp_files_below(out + "/htm"))
                if (fs::path(f).filename().string().rfind("~ql" + helper_name(0) + ".", 0) == 0)
                    return true;
            return false;
        }
        struct stat st {};
        if (stat(first_helper.c_str(), &st) != 0)
            return false;
        if (earlier_copy == 0)
            earlier_copy = st.st_ino;
        return st.st_ino != earlier_copy;
    };
    while (Clock::now() < deadline) {
        if ((!text.empty() ? log.find(text) != std::string::npos : under_way()) &&
            (held.empty() || fs::exists(held)))
            return true;
        if (!read_for(std::chrono::milliseconds(text.empty() ? 2 : 20)))
            return false;
    }
    return false;
}

class RunEnds : public testing::TestWithParam<Case> {};

TEST_P(RunEnds, LeaveWholeFilesAndNoTemporaryOnes) {
    const Case c = GetParam();
    testsupport::TempDir dir;
    // A signal's or a hangup's phase is held until the end is taken: the clearing before it
    // removes a file of the earlier manual, the analysis before it reads a source, an output's
    // first file that replaces one of the earlier manual (for the last step, the first
    // auxiliary file) under its temporary name. The end comes while the phase is under way
    // however quick it is, and a small project does; so does one for a write that fails, but
    // for a file-size limit: the small project's master would set it below the temporary
    // folder's check.
    const bool held = signal_ends(c.end) || c.end == End::closed_terminal;
    const std::string gate = dir.file("gate");
    const bool small = held || (writes_fail(c.end) && c.end != End::file_size_limit);
    const std::string proj = project_for(dir, c.phase, c.last_step, small, held ? 20 : 300);
    const std::string out = proj + "/out";
    const std::string target = target_of(c.phase);
    const bool output = testsupport::is_output(c.phase);
    // An output runs twice: the first writes the manual that the second, which is ended,
    // finds in the folder.
    std::vector<std::string> args{proj + "/shapes.qlp", target};
    if (output)
        args.push_back(target);

    // The earlier manual, as a whole run writes it: for a write that fails, before the run,
    // whose limits it sets; otherwise the next run's, which is the same.
    std::map<std::string, std::string> earlier;
    std::uintmax_t rest_largest = 0, rest_total = 0, largest = 0, phase_total = 0;
    if (writes_fail(c.end)) {
        QlRun first(dir);
        ASSERT_EQ(first.run({proj + "/shapes.qlp", target}), target == "hlp" ? 1 : 0)
            << first.log;
        earlier = testsupport::files_below(out + written_in(c.phase));
        // For a write that fails: the limit lets everything before the phase be written, and
        // not the phase's largest file; the small disk holds what comes before and half of
        // what the phase writes.
        for (const auto& e : fs::recursive_directory_iterator(out)) {
            if (!e.is_regular_file())
                continue;
            const std::string rel = e.path().string().substr(out.size());
            // The analysis phase: its master, after the files of the analysis before it.
            const bool top = rel.find('/', 1) == std::string::npos;
            if (c.phase == Phase::analysis && !top)
                continue;
            const bool in_phase = c.phase == Phase::analysis
                                      ? e.path().extension() == ".atc"
                                      : rel.rfind(written_in(c.phase) + "/", 0) == 0;
            const std::uintmax_t size = e.file_size();
            const std::uintmax_t pages = (size + 4095) / 4096 * 4096;
            if (in_phase) {
                largest = std::max(largest, size);
                phase_total += pages;
            } else {
                rest_largest = std::max(rest_largest, size);
                rest_total += pages;
            }
        }
    }

    int status = -1;
    std::string log;       // what the run said after the phase began
    std::string whole_log;  // all it said
    std::string at_out = out;  // the output folder as the test sees it
    std::unique_ptr<MountSpace> space;
    QlRun run(dir);
    auto read_for = [&run](std::chrono::milliseconds ms) { return run.read_for(ms); };
    // The run's phase waits at its file while the gate is there.
    const auto hold = [&](std::string& program, std::map<std::string, std::string>& env) {
        program = std::string(QL_BIN_DIR) + "/qlrun_faults";
        // The clearing names the files it removes by their folder's real path.
        env["QL_TEST_WRITE_HOLD"] =
            c.phase == Phase::clearing   ? fs::canonical(out).string() + "/htm0"
            : c.phase == Phase::analysis ? proj + "/src/shapes.h"
            : c.last_step                ? out + "/htm/" + helper_name(0)
                                         : out + written_in(c.phase);
        env["QL_TEST_WRITE_GATE"] = gate;
        dir.write("gate", "");
    };
    if (c.end == End::sigquit_core) {
        // The core lands in the test's folder, never in the tree.
        run.cwd = dir.path();
        run.core_limit = RLIM_INFINITY;
        const char* asan = std::getenv("ASAN_OPTIONS");
        run.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":disable_coredump=0";
    } else if (c.end == End::sigquit) {
        run.core_limit = 0;
    }

    switch (c.end) {
    case End::sigint:
    case End::sigterm:
    case End::sighup:
    case End::sigusr1:
    case End::sigusr2:
    case End::sigalrm:
    case End::sigquit:
    case End::sigquit_core:
    case End::two_signals:
    case End::quit_after_break:
    case End::log_reader_gone: {
        if (held)
            hold(run.program, run.env);
        run.start(args);
        ASSERT_TRUE(wait_for_phase(c, held ? gate + ".held" : "", out, run.log, read_for))
            << run.log;
        const std::size_t from = run.log.size();
        if (c.end == End::log_reader_gone) {
            run.drop_output();
        } else if (c.end == End::two_signals) {
            run.signal(SIGINT);
            run.signal(SIGTERM);
        } else if (c.end == End::quit_after_break) {
            run.signal(SIGUSR1);
            run.signal(SIGQUIT);
        } else {
            run.signal(signal_of(c.end));
        }
        // The phase goes on once the break is taken: its handler sets it as it runs.
        if (held && breaks(c.end))
            run.wait_taken({signal_of(c.end)}, std::chrono::seconds(300));
        fs::remove(gate);
        status = run.finish_within(std::chrono::seconds(300));
        EXPECT_FALSE(run.timed_out);
        log = run.log.substr(std::min(from, run.log.size()));
        whole_log = run.log;
        break;
    }
    case End::closed_terminal: {
        TerminalRun term(dir);
        hold(term.program, term.env);
        std::string why;
        if (!term.start(args, why))
            GTEST_SKIP() << why;
        const auto read_term = [&term](std::chrono::milliseconds ms) { return term.read_for(ms); };
        ASSERT_TRUE(wait_for_phase(c, gate + ".held", out, term.log, read_term)) << term.log;
        term.close_terminal();
        term.wait_hangup_taken(std::chrono::seconds(300));
        fs::remove(gate);
        status = term.status_within(std::chrono::seconds(300));
        whole_log = term.log;
        break;
    }
    case End::file_size_limit:
    case End::full_disk:
    case End::failed_write: {
        if (c.end == End::file_size_limit) {
            ASSERT_GT(largest, rest_largest) << "the phase's files are not the largest";
            run.file_size_limit = static_cast<long long>((rest_largest + largest) / 2);
        } else if (c.end == End::failed_write) {
            run.program = std::string(QL_BIN_DIR) + "/qlrun_faults";
            run.env["QL_TEST_WRITE_FAULT"] =
                c.phase == Phase::analysis ? out + "/manual.atc" : out + written_in(c.phase);
        } else {
            fs::remove_all(out);
            fs::create_directories(out);
            const std::uintmax_t size = rest_total + 64 * 1024 + phase_total / 2;
            space = std::make_unique<MountSpace>(std::vector<MountSpace::Mount>{
                {"tmpfs", out, "tmpfs", 0,
                 "size=" + std::to_string(size / 1024) + "k,mode=0755"}});
            if (!space->ok())
                GTEST_SKIP() << "no small file system can be mounted: " << space->why();
            run.mount_ns = space->mount_ns();
            at_out = space->inside(out);
        }
        status = run.run(args);
        log = whole_log = run.log;
        break;
    }
    }

    // The status, and the one line said where there is a reader.
    switch (c.end) {
    case End::two_signals:
        EXPECT_TRUE(status == 128 + SIGINT || status == 128 + SIGTERM) << status << "\n" << log;
        break;
    case End::sigquit:
    case End::sigquit_core:
    case End::quit_after_break: {
        EXPECT_EQ(status, 128 + SIGQUIT) << log;
        EXPECT_EQ(count(log, "User aborted program.\n"), 0) << log;
        // A core where the user enabled one, in the working folder.
        const bool core = WIFSIGNALED(run.wait_status) && WCOREDUMP(run.wait_status);
        if (c.end == End::sigquit) {
            EXPECT_FALSE(core);
        } else if (c.end == End::sigquit_core && testsupport::cores_land_in_working_folder()) {
            EXPECT_TRUE(core);
        }
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("core", 0) == 0)
                fs::remove(e.path());
        break;
    }
    case End::sigint:
    case End::sigterm:
    case End::sighup:
    case End::sigusr1:
    case End::sigusr2:
    case End::sigalrm:
        EXPECT_EQ(status, 1) << log;
        EXPECT_EQ(count(log, "User aborted program.\n"), 1) << log;
        break;
    case End::closed_terminal:
    case End::log_reader_gone:
        EXPECT_EQ(status, 1);
        break;
    case End::file_size_limit:
    case End::full_disk:
    case End::failed_write: {
        EXPECT_EQ(status, 1) << log;
        const std::string reason =
            c.end == End::file_size_limit ? "File too large" : "No space left on device";
        // A file that could not be written is named with the reason of its first failed
        // write; an output says one line of the files it could not write.
        std::vector<std::string> lines;
        for (std::size_t at = log.find("Cannot write to file: "); at != std::string::npos;
             at = log.find("Cannot write to file: ", at + 1))
            lines.push_back(log.substr(at, log.find('\n', at) - at));
        EXPECT_FALSE(lines.empty()) << log;
        for (const std::string& line : lines)
            EXPECT_NE(line.find("(" + reason + ")"), std::string::npos) << line << "\n" << log;
        if (output)
            EXPECT_LE(lines.size(), 2u) << log;
        else
            EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size())
                << log;
        break;
    }
    }
    EXPECT_EQ(temp_files_below(dir.file("tmp")), std::vector<std::string>());
    EXPECT_EQ(temp_files_below(at_out), std::vector<std::string>());
    EXPECT_EQ(cut_files_below(at_out), std::vector<std::string>());
    EXPECT_TRUE(fs::exists(at_out + mark));
    // No file that the ended output had not replaced is said overwritten.
    if (output && !c.last_step && !writes_fail(c.end) && c.end != End::log_reader_gone) {
        const std::string start = start_line(c.phase);
        const std::size_t second = whole_log.find(start, whole_log.find(start) + 1);
        const std::string said = second == std::string::npos ? "" : whole_log.substr(second);
        for (const std::string& f : written_to_the_end(c.phase))
            EXPECT_EQ(count(said, "Overwriting file: " + out + f), 0) << f << "\n" << said;
    }
    const auto now = output ? testsupport::files_below(at_out + written_in(c.phase))
                            : std::map<std::string, std::string>();
    space.reset();

    // The next run works.
    QlRun again(dir);
    const int next = again.run({proj + "/shapes.qlp", target});
    EXPECT_TRUE(wholerun::error_lines(again.log).empty()) << again.log;
    EXPECT_EQ(next, target == "hlp" ? 1 : 0) << again.log;
    EXPECT_TRUE(fs::exists(out + mark));

    // The earlier manual stands byte for byte; a write that failed leaves its file out.
    if (output) {
        if (!writes_fail(c.end))
            earlier = testsupport::files_below(out + written_in(c.phase));
        ASSERT_FALSE(earlier.empty());
        EXPECT_EQ(testsupport::differences(earlier, now, writes_fail(c.end)), "") << log;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEndInEveryPhase, RunEnds, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                             return std::string(name_of(param.param.end)) + "In" +
                                    name_of(param.param.phase) +
                                    (param.param.last_step ? "LastStep" : "");
                         });

}  // namespace

namespace {

// A temporary folder that another user than the user or root could change (its own mode or
// owner, or a folder or link anywhere on its way), one that cannot be used, and one inside the
// output folder (the clearing would remove it) are refused with the name and the way on,
// before the output folder is made or anything in it removed; a shared one with the sticky bit
// serves, and so does the default.
TEST(TemporaryFolder, EveryPartOfItsPathIsCheckedBeforeTheOutputFolder) {
    constexpr uid_t other = testsupport::other_uid;
    const auto folder = [](const std::string& path, unsigned mode, uid_t owner = geteuid()) {
        fs::create_directories(path);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        if (owner != geteuid()) {
            ASSERT_EQ(lchown(path.c_str(), owner, owner), 0);
        }
    };
    struct Folder {
        const char* name;
        // Makes the temporary folder's way below the test's folder; answers TMPDIR.
        std::function<std::string(const testsupport::TempDir&)> make;
        // After "The temporary folder '<TMPDIR>' (TMPDIR) "; "" for a run that works.
        const char* said;
        bool needs_root;   // another user's folder or link
    };
    const Folder cases[] = {
        {"shared", [&](auto& d) { folder(d.file("shared"), 0777); return d.file("shared"); },
         "may be written by other users and has no sticky bit (mode 0777)", false},
        {"a team's", [&](auto& d) { folder(d.file("team"), 0770); return d.file("team"); },
         "may be written by other users and has no sticky bit (mode 0770)", false},
        {"own in a shared folder",
         [&](auto& d) {
             folder(d.file("ww"), 0777);
             folder(d.file("ww/mine"), 0700);
             return d.file("ww/mine");
         },
         "cannot be used: '{}/ww' may be written by other users and has no sticky bit", false},
        {"own link into a shared folder",
         [&](auto& d) {
             folder(d.file("ww/mine"), 0700);
             folder(d.file("ww"), 0777);
             fs::create_symlink(d.file("ww/mine"), d.file("link"));
             return d.file("link");
         },
         "cannot be used: '{}/ww' may be written by other users", false},
        {"inside the output folder",
         [&](auto& d) {
             folder(d.file("shapes/out/tmp"), 0700);
             return d.file("shapes/out/tmp");
         },
         "lies in the output folder", false},
        {"missing", [](auto& d) { return d.file("missing"); }, "does not exist. Make it", false},
        {"missing on the way", [](auto& d) { return d.file("missing/tmp"); },
         "does not exist ('{}/missing' is missing)", false},
        {"a file", [](auto& d) { return d.write("file", "x"); }, "is not a folder", false},
        {"a name too long", [](auto& d) { return d.file(std::string(300, 't')); },
         "cannot be used (File name too long)", false},
        {"sticky", [&](auto& d) { folder(d.file("sticky"), 01777); return d.file("sticky"); },
         "", false},
        {"the default", [](auto&) { return std::string(); }, "", false},
        {"another user's",
         [&](auto& d) { folder(d.file("theirs"), 0755, other); return d.file("theirs"); },
         "cannot be used: it belongs to another user{user}", true},
        {"another user's, sticky",
         [&](auto& d) { folder(d.file("theirs"), 01777, other); return d.file("theirs"); },
         "cannot be used: it belongs to another user{user}", true},
        {"own in another user's",
         [&](auto& d) {
             folder(d.file("theirs"), 0755, other);
             folder(d.file("theirs/mine"), 0700);
             return d.file("theirs/mine");
         },
         "cannot be used: '{}/theirs' belongs to another user{user}", true},
        {"another user's link in a sticky folder",
         [&](auto& d) {
             folder(d.file("mine"), 0700);
             folder(d.file("sticky"), 01777);
             fs::create_symlink(d.file("mine"), d.file("sticky/link"));
             EXPECT_EQ(lchown(d.file("sticky/link").c_str(), other, other), 0);
             return d.file("sticky/link");
         },
         "cannot be used: '{}/sticky/link' is a symbolic link of another user{user}", true},
        {"root's link to another user's folder",
         [&](auto& d) {
             folder(d.file("theirs"), 0755, other);
             fs::create_symlink(d.file("theirs"), d.file("link"));
             return d.file("link");
         },
         "cannot be used: '{}/theirs' belongs to another user", true},
    };
    for (const Folder& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && geteuid() != 0) {
            std::printf("not root: no folder of another user can be made for '%s'\n", c.name);
            continue;
        }
        // A fresh project, whose output folder is not made, and one with an earlier run's
        // (the only one a temporary folder inside it can have: another folder is not the
        // program's).
        const bool inside = std::string(c.name) == "inside the output folder";
        for (const bool earlier : {false, true}) {
            if (inside && !earlier)
                continue;
            SCOPED_TRACE(earlier ? "earlier output" : "no output folder");
            testsupport::TempDir dir;
            const std::string proj = wholerun::copy_example(dir);
            const std::string out = proj + "/out";
            if (earlier) {
                dir.write("shapes/out/.quillory-output",
                          "Quillory output folder: each analysis of the project deletes "
                          "everything in it.\n");
                dir.write("shapes/out/earlier.htm", "<html></html>");
            }
            const std::string tmp = c.make(dir);
            const bool out_there = fs::exists(out);
            QlRun run(dir);
            run.env["TMPDIR"] = tmp;
            const int status = run.run({proj + "/shapes.qlp", "htm"});
            if (!*c.said) {
                EXPECT_EQ(status, 0) << run.log;
                EXPECT_FALSE(fs::exists(out + "/earlier.htm"));
                if (!tmp.empty()) {
                    EXPECT_EQ(temp_files_below(tmp), std::vector<std::string>());
                }
                continue;
            }
            std::string said = c.said;
            if (const std::size_t at = said.find("{}"); at != std::string::npos)
                said.replace(at, 2, dir.path());
            // The owner by name where the system knows one, and by number.
            if (const std::size_t at = said.find("{user}"); at != std::string::npos) {
                const passwd* account = ::getpwuid(other);
                said.replace(at, 6, (account ? ", " + std::string(account->pw_name) : "") +
                                        " (uid " + std::to_string(other) + ")");
            }
            EXPECT_EQ(status, 1) << run.log;
            EXPECT_EQ(count(run.log, "The temporary folder '" + tmp + "' (TMPDIR) " + said), 1)
                << run.log;
            EXPECT_EQ(count(run.log, "The analysis did not start, and nothing was removed."), 1)
                << run.log;
            EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
            EXPECT_EQ(fs::exists(out), out_there);
            EXPECT_EQ(fs::exists(out + "/earlier.htm"), earlier);
            std::error_code ec;
            if (fs::is_directory(tmp, ec)) {
                EXPECT_EQ(temp_files_below(tmp), std::vector<std::string>());
            }
        }
    }
}

// The neighbour's swap: as soon as the run's private folder is made, its name is moved away
// and a link to a folder of the neighbour's takes its place. The run goes on in the folder it
// made, through its descriptor: nothing is written to or read from the neighbour's folder,
// the manual is whole, and the folder made is left empty.
TEST(TemporaryFolder, APrivateFolderSwappedForALinkLeadsNowhere) {
    testsupport::TempDir dir;
    const std::string proj = wholerun::copy_example(dir);
    QlRun run(dir);
    const std::string trap = dir.file("trap");
    fs::create_directories(trap);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, run.tmp().c_str(), IN_CREATE), 0);
    const int trap_watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(trap_watch, 0);
    ASSERT_GE(inotify_add_watch(trap_watch, trap.c_str(), IN_CREATE | IN_OPEN | IN_MODIFY), 0);
    std::string swapped;
    std::atomic<bool> run_over{false};
    std::thread neighbour([&] {
        alignas(inotify_event) char buf[4096];
        while (!run_over) {
            pollfd p{watch, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = read(watch, buf, sizeof buf);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                const std::string name = e->len ? e->name : "";
                if ((e->mask & IN_ISDIR) && name.rfind("~ql", 0) == 0) {
                    const std::string made = run.tmp() + "/" + name;
                    if (rename(made.c_str(), (run.tmp() + "/moved").c_str()) == 0 &&
                        symlink(trap.c_str(), made.c_str()) == 0)
                        swapped = name;
                    return;
                }
            }
        }
    });
    const int status = run.run({proj + "/shapes.qlp", "htm"});
    run_over = true;
    neighbour.join();
    close(watch);
    ASSERT_FALSE(swapped.empty()) << run.log;
    EXPECT_EQ(status, 0) << run.log;
    EXPECT_EQ(error_lines(run.log), "");
    EXPECT_TRUE(fs::exists(proj + "/out/htm/index.htm"));
    // Not a file made, opened or written in the neighbour's folder at any time.
    char events[4096];
    EXPECT_LE(read(trap_watch, events, sizeof events), 0);
    close(trap_watch);
    EXPECT_EQ(fs::directory_iterator(trap), fs::directory_iterator());
    EXPECT_EQ(fs::directory_iterator(run.tmp() + "/moved"), fs::directory_iterator());
}

}  // namespace
