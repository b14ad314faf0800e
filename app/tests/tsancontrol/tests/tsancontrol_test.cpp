// The suppressions file and the filter of Qt's own reports hide only what lies inside Qt and
// the system libraries and Qt's own hand-off of a queued call: each race of the control
// program between two threads of our own is reported with them, on Qt types, on memory our
// code allocates or frees, made inside Qt on both sides, in the body of a queued call or of a
// call Qt runs at once, or on the thread of Qt's file system model; a hand-off done with
// release and acquire, through queued calls that carry Qt values, or the model's own, is not.
// Each race is reported for its fault alone: the same case without it gives no report.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ControlRun {
    int status = -1;
    std::string err;
};

// The control program with the case (and its variant), its standard error gathered; the
// suppressions file of the tree, whatever the environment says. sound runs the case without
// its fault.
ControlRun control(const std::string& what, const std::string& variant = "", bool sound = false) {
    ControlRun run;
    const std::string program = std::string(QL_BIN_DIR) + "/tsan_control";
    std::vector<const char*> args = {program.c_str()};
    if (sound)
        args.push_back("--sound");
    args.push_back(what.c_str());
    if (!variant.empty())
        args.push_back(variant.c_str());
    args.push_back(nullptr);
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
        execv(program.c_str(), const_cast<char* const*>(args.data()));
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

// Each control's race, the report its fault gives, and where the report could come from
// elsewhere in the case, the access of ours that it must name.
struct Control {
    const char* what;
    const char* variant;
    const char* kind;
    const char* shows;  // a pattern the report matches, or none
};

const Control controls[] = {
    {"qstring", "", "data race", nullptr},
    {"qlist", "", "data race", nullptr},
    {"delete", "", "heap-use-after-free", nullptr},
    // Qt's code frees the buffer: the free is ours all the same.
    {"qtfree", "", "heap-use-after-free", nullptr},
    // Qt allocates the string: the race on its characters is ours.
    {"qtalloc", "", "data race", nullptr},
    // One side a memmove of ours, or Qt's realloc of our list: the same frames as Qt's own
    // shifts of its lists, which the file must not match by them.
    {"memmove", "", "data race", nullptr},
    {"qtgrow", "", "heap-use-after-free", nullptr},
    // Qt's realloc on both sides: a race of ours all the same.
    {"qtboth", "", "data race", nullptr},
    // Every access made inside Qt, our code only below it: Qt's append on both sides, a
    // task of Qt's thread pool and Qt's copy, Qt's free and Qt's copy.
    {"qtappend", "", "data race", nullptr},
    {"qtconcurrent", "", "data race", nullptr},
    {"qtuse", "", "heap-use-after-free", nullptr},
    {"new", "", "data race", nullptr},
    {"queued", "", "data race", nullptr},
    // A call that invokeMethod runs at once: directly asked for from another thread, or
    // automatic on the object's own one.
    {"direct", "", "data race", nullptr},
    {"direct", "auto", "data race", nullptr},
    // What Qt's queued event destroys for us runs our code: never hidden by its frame. The
    // call's release of the count races with the worker's own; the worker reads the object
    // that the call's release freed.
    {"refcount", "", "data race",
     R"(by main thread:\n +#0 [^\n]*reset[^\n]*\n +#1 [^\n]*~CountedRef[^\n]*\n +#2 [^\n]*~<lambda>)"
     R"([^\n]*\n +#3 [^\n]*~Q(FunctorSlotObject|CallableObject)[\s\S]*by thread T[0-9]+:\n +#0 )"
     R"([^\n]*reset[^\n]*\n +#1 operator\(\))"},
    {"lastowner", "", "heap-use-after-free",
     R"(Read of size 4 at [^\n]* by thread T[0-9]+:\n +#0 operator\(\)[\s\S]*by main thread:\n)"
     R"( +#0 operator delete[^\n]*\n +#1 [^\n]*reset[^\n]*\n +#2 [^\n]*~CountedRef)"},
    // Qt runs a task of ours on the thread that waits for it, frees an event of a type of
    // ours, copies an image on a buffer of ours (Qt Gui's copy). The read of the event is the
    // worker's, though its top frame is Qt's inline accessor, as in a filter's read, and
    // though it reads as a filter does.
    {"stolen", "", "heap-use-after-free",
     R"(by thread T[0-9]+:\n +#0 operator\(\)[\s\S]*by main thread:\n +#0 operator delete)"},
    {"ourevent", "", "heap-use-after-free",
     R"(Read of size 2 at [^\n]* by thread T[0-9]+:\n +#0 QEvent::type\(\) const[^\n]*\n +#1 )"
     R"(operator\(\)[\s\S]*by main thread:\n +#0 operator delete[^\n]*\n +#1 )"
     R"((PostedEvent::)?~PostedEvent)"},
    {"ourevent", "delivered", "heap-use-after-free",
     R"(Read of size 2 at [^\n]* by thread T[0-9]+:\n +#0 QEvent::type\(\) const[^\n]*\n +#1 )"
     R"(cwin::delivered_type[^\n]*\n +#2 operator\(\))"},
    {"image", "", "data race", nullptr},
    // Qt Gui's own work in Qt's pool, and Qt's copy and free of it on the loop's thread, give
    // no report; our code reading the lines that a pool thread drew keeps it.
    {"guipool", "", "data race",
     R"(Read of size 1 at [^\n]* by main thread:\n +#0 gui_pool_work[\s\S]*by thread T[0-9]+:\n)"
     R"( +#0 memcpy)"},
    // Qt's file system model gathers a folder's entries in a thread of its own, which runs no
    // code of ours, and hands them to the loop's thread: reports of that hand-off are dropped
    // only where Qt itself touches the entries inside the call of ours that started the
    // gatherer. Our code that Qt calls with the entries, a later function of ours, or a thread
    // of ours copying them (through Qt) keeps its report.
    {"gatherer", "provider", "data race",
     R"(by main thread:\n( +#[^\n]*\n)*? +#[0-9]+ QFileInfoGatherer::getInfo)"},
    {"gatherer", "copy", "data race",
     R"(QString::QString\(QChar const\*, long long\)[^\n]*\n +#[0-9]+ browse)"},
    {"gatherer", "worker", "data race",
     R"(Read of size [0-9]+ at [^\n]* by thread T[0-9]+:\n( +#[^\n]*\n)*? +#[0-9]+ )"
     R"(QString::QString\(QChar const\*, long long\)[^\n]*\n +#[0-9]+ operator\(\))"},
};

std::string name(const Control& c) { return std::string(c.what) + " " + c.variant; }

TEST(TsanSuppressions, RacesOfOurOwnThreadsAreReported) {
    for (const Control& c : controls) {
        SCOPED_TRACE(name(c));
        const ControlRun run = control(c.what, c.variant);
        EXPECT_EQ(run.status, 66) << run.err;
        EXPECT_NE(run.err.find(std::string("WARNING: ThreadSanitizer: ") + c.kind),
                  std::string::npos)
            << run.err;
        if (c.shows) {
            EXPECT_TRUE(std::regex_search(run.err, std::regex(c.shows))) << run.err;
        }
    }
}

// The same cases with the accesses ordered by release and acquire, the use before the free,
// or the faulty access left out: what else the case does (Qt's queueing, its frees, the
// model's gatherer) gives no report of its own.
TEST(TsanSuppressions, EachRaceWithoutItsFaultGivesNoReport) {
    for (const Control& c : controls) {
        SCOPED_TRACE(name(c));
        const ControlRun run = control(c.what, c.variant, true);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("WARNING: ThreadSanitizer"), std::string::npos) << run.err;
    }
}

TEST(TsanSuppressions, SynchronisedHandOffsAreNoRace) {
    // Queued calls with and without an application's event filter, which reads the type of
    // each event Qt hands over, and while the loop's thread posts events of its own; and the
    // entries of a folder that Qt's file system model gathers in its own thread, whose events
    // made there such a filter reads too.
    const std::pair<const char*, const char*> cases[] = {
        {"synced", ""},  {"handoff", ""},  {"handoff", "filtered"}, {"handoff", "posting"},
        {"gatherer", ""}, {"gatherer", "filtered"}};
    for (const auto& [what, variant] : cases) {
        SCOPED_TRACE(std::string(what) + " " + variant);
        const ControlRun run = control(what, variant);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("WARNING: ThreadSanitizer"), std::string::npos) << run.err;
    }
}

}  // namespace
