// Every writer that replaces or empties a file, over a name another user made first in a
// shared sticky folder: a file of mode 0666 or a FIFO no one reads. None waits on it, none
// writes it or gives a file their owner; each refuses with their owner named. A new name in
// the same folder is written, the user's own, with no more than the mask allows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "baslen/filesys.h"
#include "baslen/srcfile.h"
#include "core/cattrfile.h"
#include "core/cvop.h"
#include "outbase/outstream.h"
#include "otheruser.h"
#include "outtest.h"
#include "platform/fileops.h"
#include "platform/filewriter.h"
#include "platform/linktrust.h"
#include "platform/openat.h"
#include "platform/replacefile.h"
#include "platform/walk.h"
#include "testsupport.h"

namespace {

// A failed open ends it before anything is written. The stream's state is asked after the close,
// so a failure it records while closing counts as not written too.
bool stream_write(const std::string& path, int flags) {
    gOutStream out;
    if (out.open(gString(path), gOutStream::overwrite_note, flags) == gOutStream::failed)
        return false;
    out << "mine\n";
    out.close();
    return !out.fail();
}

// Takes over the stream of an opener that returns null on refusal. Five bytes normally stay in the
// stdio buffer until fclose, so its result is what shows whether they reached the file.
bool file_write(std::FILE* f) {
    if (!f)
        return false;
    std::fputs("mine\n", f);
    return std::fclose(f) == 0;
}

// One row of the table: name goes into the failure trace, write returns true only when the writer
// reports success. Both paths are always passed, though only the script copy reads source.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path, const std::string& source)> write;
};

// Each row is run against both a file and a FIFO, so a writer added here gets every check of the
// test below.
const Writer writers[] = {
    {"project, Save As, attribute file",
     [](const std::string& p, const std::string&) {
         return write2file(*cat::make_valobj("mine"), p.c_str(), true);
     }},
    {"settings",
     [](const std::string& p, const std::string&) {
         std::string refusal;
         return write_settings_file(*cat::make_valobj("mine"), p, true, false, "settings",
                                    refusal);
     }},
    {"editor save",
     [](const std::string& p, const std::string&) {
         return platform::replace_file(p, "mine\n", platform::Links::write_through);
     }},
    {"source file write",
     [](const std::string& p, const std::string&) {
         return file_write(gSrcFile(gPathstring(p)).open_write_text());
     }},
    {"new script copy",
     [](const std::string& p, const std::string& source) {
         return gFileSystem::fcopy(gPathstring(source), gPathstring(p), true);
     }},
    {"help map",
     [](const std::string& p, const std::string&) {
         return stream_write(p, gOutStream::f_out | gOutStream::f_trunc | gOutStream::f_users);
     }},
    {"output page",
     [](const std::string& p, const std::string&) {
         return stream_write(p, gOutStream::f_out | gOutStream::f_trunc);
     }},
    {"log, appended",
     [](const std::string& p, const std::string&) {
         // Appending would keep the old bytes and leave "theirs\nmine\n", which the comparison of
         // the whole content catches as well as a replacement.
         return stream_write(p, gOutStream::f_out | gOutStream::f_app);
     }},
    {"trace file",
     [](const std::string& p, const std::string&) {
         // O_WRONLY without O_NONBLOCK: a plain open of a FIFO with no reader would block here, so
         // not waiting depends on open_at.
         const int fd = platform::open_at(p, O_WRONLY | O_CREAT | O_APPEND, 0666);
         return fd >= 0 && ::write(fd, "mine\n", 5) == 5 && ::close(fd) == 0;
     }},
    {"plain write", [](const std::string& p,
                       const std::string&) { return file_write(platform::open_file_write(p)); }},
};

// What a writer did in a child that an alarm ends should it wait: 0 refused with the owner
// named, 1 written, 2 refused otherwise.
int outcome(const Writer& w, const std::string& path, const std::string& source) {
    // The write runs in a child so that a blocked one can be killed without ending the test
    // program.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        const bool wrote = w.write(path, source);
        // Asked in the child, since whatever the refusal recorded in its memory never reaches the
        // parent.
        const std::string why = platform::refusal_text(EPERM);
        ::_exit(wrote ? 1
                : why.find(platform::owner_text(testsupport::other_uid)) != std::string::npos
                    ? 0
                    : 2);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    // A child ended by a signal gives 100 plus its number, so a writer that waited until SIGALRM
    // (14) shows as 114, apart from the exit codes 0 to 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

mode_t process_mask() {
    // umask can only be read by setting it, so 022 stands for a moment until the old mask is put
    // back.
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

}  // namespace

TEST(Writers, NoneWritesWaitsOnOrGivesAwayAnotherUsersFileInASharedFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const uid_t theirs = testsupport::other_uid;
    for (const Writer& w : writers) {
        for (const bool fifo : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (fifo ? ", a FIFO" : ", a file"));
            // A fresh folder for each case, so no file of an earlier writer is in the way.
            testsupport::TempDir dir;
            const std::string source = dir.write("template.qls", "mine\n");
            const std::string shared = dir.file("shared");
            ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
            // mkdir's mode is cut by the mask; chmod sets the sticky, world-writable mode exactly.
            ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
            const std::string path = shared + "/map.h";
            if (fifo)
                ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
            else
                dir.write("shared/map.h", "theirs\n");
            ASSERT_EQ(::chown(path.c_str(), theirs, theirs), 0);
            // Needed for the same reason: under a mask of 022 the FIFO would have been made 0644.
            ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

            outtest::LogCapture log;
            EXPECT_EQ(outcome(w, path, source), 0);
            struct stat st {};
            // lstat looks at the entry itself, so a link left in its place would not pass for the
            // old file.
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, theirs);
            EXPECT_EQ(st.st_mode & 07777, 0666u);
            EXPECT_EQ(S_ISFIFO(st.st_mode), fifo);
            // Only a file is read back: opening a FIFO that has no writer would block the test.
            if (!fifo) {
                EXPECT_EQ(testsupport::read_file(path), "theirs\n");
            }

            // The counterpart: a writer that refused everything would pass the checks above but
            // fails here.
            const std::string mine = shared + "/mine.h";
            EXPECT_EQ(outcome(w, mine, source), 1);
            ASSERT_EQ(::lstat(mine.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, ::geteuid());
            // No bit of the mask may be set: under 022, 0644 gives 0 and passes, while 0666 leaves
            // 022 and fails.
            EXPECT_EQ(st.st_mode & 07777 & process_mask(), 0u);
        }
    }
}
