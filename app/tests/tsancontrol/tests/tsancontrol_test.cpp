// The suppressions file and the filter of Qt's own reports hide only what lies inside Qt and
// the system libraries and Qt's own hand-off of a queued call: each race of the control
// program between two threads of our own is reported with them, on Qt types, on memory our
// code allocates or frees, made inside Qt on both sides, in the body of a queued call or of a
// call Qt runs at once, or on the thread of Qt's file system model; a hand-off done with
// release and acquire, through queued calls that carry Qt values, or the model's own, is not.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <utility>

namespace {

struct ControlRun {
    int status = -1;
    std::string err;
};

// The control program with the case (and its variant), its standard error gathered; the
// suppressions file of the tree, whatever the environment says.
ControlRun control(const std::string& what, const std::string& variant = "") {
    ControlRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        const std::string options =
            std::string("halt_on_error=0:suppressions=") + QL_SOURCE_DIR + "/scripts/tsan.supp";
        setenv("TSAN_OPTIONS", options.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string program = std::string(QL_BIN_DIR) + "/tsan_control";
        execl(program.c_str(), program.c_str(), what.c_str(), variant.empty() ? nullptr : variant.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        run.err.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(TsanSuppressions, RacesOfOurOwnThreadsAreReported) {
    const struct {
        const char* what;
        const char* variant;
        const char* kind;
    } cases[] = {
        {"qstring", "", "data race"},
        {"qlist", "", "data race"},
        {"delete", "", "heap-use-after-free"},
        // Qt's code frees the buffer: the free is ours all the same.
        {"qtfree", "", "heap-use-after-free"},
        // Qt allocates the string: the race on its characters is ours.
        {"qtalloc", "", "data race"},
        // One side a memmove of ours, or Qt's realloc of our list: the same frames as Qt's own
        // shifts of its lists, which the file must not match by them.
        {"memmove", "", "data race"},
        {"qtgrow", "", "heap-use-after-free"},
        // Qt's realloc on both sides: a race of ours all the same.
        {"qtboth", "", "data race"},
        // Every access made inside Qt, our code only below it: Qt's append on both sides, a
        // task of Qt's thread pool and Qt's copy, Qt's free and Qt's copy.
        {"qtappend", "", "data race"},
        {"qtconcurrent", "", "data race"},
        {"qtuse", "", "heap-use-after-free"},
        {"new", "", "data race"},
        {"queued", "", "data race"},
        // A call that invokeMethod runs at once: directly asked for from another thread, or
        // automatic on the object's own one.
        {"direct", "", "data race"},
        {"direct", "auto", "data race"},
        // What Qt's queued event destroys for us runs our code: never hidden by its frame.
        {"refcount", "", "data race"},
        {"lastowner", "", "heap-use-after-free"},
        // Qt runs a task of ours on the thread that waits for it, frees an event of a type of
        // ours, copies an image on a buffer of ours (Qt Gui's copy).
        {"stolen", "", "heap-use-after-free"},
        {"ourevent", "", "data race"},
        {"image", "", "data race"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.variant);
        const ControlRun run = control(c.what, c.variant);
        EXPECT_EQ(run.status, 66) << run.err;
        EXPECT_NE(run.err.find(std::string("WARNING: ThreadSanitizer: ") + c.kind),
                  std::string::npos)
            << run.err;
    }
}

// Qt's file system model gathers a folder's entries in a thread of its own, which runs no code
// of ours, and hands them to the loop's thread: reports of that hand-off are dropped only where
// Qt itself touches the entries inside the call of ours that started the gatherer. Our code
// that Qt calls with the entries, a later function of ours, or a thread of ours copying them
// (through Qt) keeps its report.
TEST(TsanSuppressions, OurUseOfTheFileGatherersEntriesIsReported) {
    const struct {
        const char* variant;
        const char* shows;  // the access of ours that the report names
    } cases[] = {
        {"provider", R"(by main thread:\n( +#[^\n]*\n)*? +#[0-9]+ QFileInfoGatherer::getInfo)"},
        {"copy", R"(QString::QString\(QChar const\*, long long\)[^\n]*\n +#[0-9]+ browse)"},
        {"worker", R"(Read of size [0-9]+ at [^\n]* by thread T[0-9]+:\n( +#[^\n]*\n)*? +#[0-9]+ )"
                   R"(QString::QString\(QChar const\*, long long\)[^\n]*\n +#[0-9]+ operator\(\))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        const ControlRun run = control("gatherer", c.variant);
        EXPECT_EQ(run.status, 66) << run.err;
        EXPECT_TRUE(std::regex_search(run.err, std::regex(c.shows))) << run.err;
    }
}

TEST(TsanSuppressions, SynchronisedHandOffsAreNoRace) {
    // Queued calls with and without an application's event filter, which reads the type of
    // each event Qt hands over, and while the loop's thread posts events of its own; and the
    // entries of a folder that Qt's file system model gathers in its own thread.
    const std::pair<const char*, const char*> cases[] = {{"synced", ""},
                                                         {"handoff", ""},
                                                         {"handoff", "filtered"},
                                                         {"handoff", "posting"},
                                                         {"gatherer", ""}};
    for (const auto& [what, variant] : cases) {
        SCOPED_TRACE(std::string(what) + " " + variant);
        const ControlRun run = control(what, variant);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("WARNING: ThreadSanitizer"), std::string::npos) << run.err;
    }
}

}  // namespace
