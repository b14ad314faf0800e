// Under an address-space limit (ulimit -v) the programs end with their own message and
// status 1, at whatever point the memory runs out: before main, as the libraries start, or
// in the analysis. Never by a signal.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/startmemory.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

struct Program {
    std::string name;                // as its messages call it
    std::string path;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
};

std::vector<Program> programs(const std::string& project) {
    const std::string bin = QL_BIN_DIR;
    std::vector<Program> all{{"startmemory_probe", bin + "/startmemory_probe", {}, {}}};
#if QL_PLAIN_PROGRAMS
    all.push_back({"qlrun", bin + "/qlrun", {project + "/shapes.qlp", "htm"}, {}});
    all.push_back({"quillory", bin + "/quillory", {"--help"}, {{"QT_QPA_PLATFORM", "offscreen"}}});
#else
    (void)project;
#endif
    return all;
}

// What one run under a limit showed; empty when it ended as it may.
std::string judge(const Program& p, long long kib, int status, int wait_status,
                  const std::string& log) {
    const std::string where = p.name + " under " + std::to_string(kib) + " KiB: ";
    if (WIFSIGNALED(wait_status))
        return where + "ended by signal " + std::to_string(WTERMSIG(wait_status)) + "\n" + log;
    // Before any code of the program's: the system's loader could not map a library.
    if (status == 127 && log.find("error while loading shared libraries") != std::string::npos)
        return "";
    if (status == 0)
        return "";
    const std::string limit =
        ": the address-space limit (ulimit -v) is " + std::to_string(kib) + " KiB\n";
    // A run that caught the failure says which step ran out, with the limit.
    const std::string run_out = " ran out of memory: the address-space limit (ulimit -v, "
                                "RLIMIT_AS) is " + std::to_string(kib) + " KiB.";
    if (status == 1 && (log.find(p.name + ": too little memory to start" + limit) !=
                            std::string::npos ||
                        log.find(p.name + ": out of memory" + limit) != std::string::npos ||
                        log.find(run_out) != std::string::npos))
        return "";
    if (log.find("std::bad_alloc") != std::string::npos)
        return where + "the bare exception, not the limit\n" + log;
    return where + "status " + std::to_string(status) + "\n" + log;
}

// Every limit from where nothing can be mapped to where the run goes through, in steps of
// 1 MiB: the allocator's own start, the libraries' initializers and the run each get their
// turn to run out.
TEST(MemoryLimit, EveryLimitEndsWithTheProgramsMessage) {
    testsupport::TempDir dir;
    const std::string project = wholerun::copy_example(dir);
    for (const Program& p : programs(project)) {
        SCOPED_TRACE(p.name);
        bool refused = false;
        bool went_through = false;
        for (long long kib = 4096; kib <= 1024 * 1024 && !went_through; kib += 1024) {
            wholerun::QlRun run(dir);
            run.program = p.path;
            run.env = p.env;
            run.address_space_limit = kib * 1024;
            run.start(p.args);
            const int status = run.finish_within(std::chrono::seconds(120));
            ASSERT_FALSE(run.timed_out) << p.name << " under " << kib << " KiB\n" << run.log;
            const std::string fault = judge(p, kib, status, run.wait_status, run.log);
            ASSERT_EQ(fault, "");
            refused = refused || status == 1;
            went_through = status == 0;
        }
        EXPECT_TRUE(refused) << "no limit ran out of memory in " << p.name << "'s own code";
        EXPECT_TRUE(went_through) << p.name << " never went through";
    }
}

// What a run says when its memory runs out: the step, and the address-space limit where one
// is set, else that the system had no more.
TEST(MemoryLimit, TheRunsLineNamesTheLimit) {
    const auto said_under = [](rlim_t limit) {
        int fds[2];
        if (pipe(fds) != 0)
            return std::string("no pipe");
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            rlimit lim{};
            getrlimit(RLIMIT_AS, &lim);
            lim.rlim_cur = limit;
            const std::string text = setrlimit(RLIMIT_AS, &lim) == 0
                                         ? platform::out_of_memory_text("The analysis")
                                         : std::string("no limit set");
            (void)!write(fds[1], text.data(), text.size());
            _exit(0);
        }
        close(fds[1]);
        std::string text;
        char buf[512];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        return text;
    };
    // Far above what a sanitized program maps, so that the child goes on allocating.
    const rlim_t big = rlim_t{1} << 46;
    EXPECT_EQ(said_under(big),
              "The analysis ran out of memory: the address-space limit (ulimit -v, RLIMIT_AS) is " +
                  std::to_string(big / 1024) + " KiB. Raise it, or give the run less to do.");
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &now), 0);
    if (now.rlim_max == RLIM_INFINITY) {
        EXPECT_EQ(said_under(RLIM_INFINITY),
                  "The analysis ran out of memory: the system had no more to give. Close other "
                  "programs, or give the run less to do.");
    }
}

// Memory that runs out in main with nothing to catch the failure: the message, status 1.
TEST(MemoryLimit, AnUncaughtFailureInMainEndsWithTheMessage) {
    testsupport::TempDir dir;
    wholerun::QlRun run(dir);
    run.program = std::string(QL_BIN_DIR) + "/startmemory_probe";
    run.address_space_limit = 256LL << 20;
    EXPECT_EQ(run.run({"exhaust"}), 1) << run.log;
    EXPECT_NE(run.log.find("startmemory_probe: out of memory: the address-space limit (ulimit "
                           "-v) is 262144 KiB\n"),
              std::string::npos)
        << run.log;
}

// A limit that leaves less than qlrun's image, in every build (a sanitized one too: the
// command checks before that image is mapped): the message and status 1, where the system
// would kill the program as it mapped it, before any code of its own ran. From a few hundred
// KiB, under which the system starts no program at all.
TEST(MemoryLimit, ALimitBelowTheImageEndsWithTheMessage) {
    testsupport::TempDir dir;
    const std::string project = wholerun::copy_example(dir);
    const long long image_kib =
        static_cast<long long>(std::filesystem::file_size(std::string(QL_BIN_DIR) + "/qlrun.bin")) /
        1024;
    ASSERT_GT(image_kib, 2048);
    for (const long long kib : {512LL, 1024LL, image_kib / 2}) {
        wholerun::QlRun run(dir);
        run.address_space_limit = kib * 1024;
        EXPECT_EQ(run.run({project + "/shapes.qlp", "htm"}), 1) << kib << " KiB\n" << run.log;
        EXPECT_EQ(run.log, "qlrun: too little memory to start: the address-space limit (ulimit -v) is " +
                               std::to_string(kib) + " KiB\n");
    }
}

// The command without its program beside it says so, as a shell says of a command it does not
// find (127), and never looks for one elsewhere.
TEST(MemoryLimit, TheCommandWithoutItsProgramSaysSo) {
    testsupport::TempDir dir;
    const std::string alone = dir.file("alone");
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(std::string(QL_BIN_DIR) + "/qlrun", alone + "/qlrun");
    // As the system resolved it.
    const std::string folder = std::filesystem::canonical(alone).string();
    for (const long long limit : {-1LL, 64LL << 20}) {
        wholerun::QlRun run(dir);
        run.program = alone + "/qlrun";
        run.address_space_limit = limit;
        EXPECT_EQ(run.run({"--help"}), 127) << run.log;
        EXPECT_NE(run.log.find("qlrun: cannot " + std::string(limit < 0 ? "start" : "read") +
                               " its program " + folder + "/qlrun.bin: no such file\n"),
                  std::string::npos)
            << run.log;
    }
}

}  // namespace
