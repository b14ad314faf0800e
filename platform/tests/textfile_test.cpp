// The one way the program opens what it reads: regular files up to the size limit, with the
// system's reason when a read fails.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/textfile.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

// Each opener answers the same for a file it must not read: null (or the errno) at once,
// never a stream that blocks or has no end.
TEST(TextFile, OnlyRegularFilesWithinTheLimitOpen) {
    testsupport::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.file("big.h");
    { std::ofstream(big).put('x'); }
    fs::resize_file(big, static_cast<std::uintmax_t>(platform::max_read_size) + 1);
    fs::create_symlink("/dev/zero", dir.file("zero.h"));
    // A socket cannot be opened at all: no "No such device or address" for it.
    const std::string sock = dir.file("sock");
    const int sfd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sfd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    sock.copy(addr.sun_path, sock.size());
    ASSERT_EQ(bind(sfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    fs::create_symlink(sock, dir.file("sock.qlp"));
    const struct {
        std::string path;
        int err;
    } cases[] = {
        {fifo, EINVAL},
        {dir.file("zero.h"), EINVAL},
        {sock, EINVAL},
        {dir.file("sock.qlp"), EINVAL},
        {dir.path(), EISDIR},
        {big, EFBIG},
        {dir.file("missing"), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        errno = 0;
        EXPECT_EQ(platform::open_regular_read(c.path.c_str()), nullptr);
        EXPECT_EQ(errno, c.err);
        errno = 0;
        EXPECT_EQ(platform::open_text_read(c.path.c_str()), nullptr);
        EXPECT_EQ(errno, c.err);
        std::string text = "old";
        EXPECT_EQ(platform::read_regular_file(c.path.c_str(), text), c.err);
        EXPECT_EQ(text, "");
    }
    EXPECT_EQ(platform::read_error_text(EINVAL), "not a regular file");
    EXPECT_EQ(platform::read_error_text(EFBIG), "File too large");
    close(sfd);
}

// A read that fails is an error with its reason, not the end of the file: the first read of
// /proc/self/mem gives EIO.
TEST(TextFile, ReadErrorsKeepTheirReason) {
    for (auto open : {&platform::open_regular_read, &platform::open_text_read}) {
        FILE* f = open("/proc/self/mem");
        ASSERT_NE(f, nullptr);
        char buf[64];
        errno = 0;
        EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 0u);
        EXPECT_TRUE(std::ferror(f));
        EXPECT_EQ(errno, EIO);
        // Asked again, the stream tells the same, never an end.
        clearerr(f);
        errno = 0;
        EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 0u);
        EXPECT_TRUE(std::ferror(f));
        EXPECT_EQ(errno, EIO);
        std::fclose(f);
    }
    std::string text;
    EXPECT_EQ(platform::read_regular_file("/proc/self/mem", text), EIO);
}

TEST(TextFile, WholeReadsStopAtTheReadStop) {
    testsupport::TempDir dir;
    const std::string file = dir.write("a.txt", "a\r\nb\n");
    static std::atomic<bool> stop;
    stop = false;
    platform::set_read_stop([] { return stop.load(); });
    std::string text;
    EXPECT_EQ(platform::read_regular_file(file.c_str(), text), 0);
    EXPECT_EQ(text, "a\r\nb\n");
    stop = true;
    EXPECT_EQ(platform::read_regular_file(file.c_str(), text), ECANCELED);
    // A file without an end as well.
    EXPECT_EQ(platform::read_regular_file("/proc/self/pagemap", text), ECANCELED);
    platform::set_read_stop(nullptr);
}

}  // namespace
