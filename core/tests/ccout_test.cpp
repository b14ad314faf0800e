/*
 * Checks how text travels from the standard streams, cprintf and cOstream to the display, the
 * debugger and message files. Stream buffers collect characters and send them on as pieces through
 * a signal; sinks connected to it record the pieces, so the tests can check sizes, order and
 * count. The process-wide buffer holds its text until the first idle, so the tests of normal
 * output trigger that idle first and then clear the sink.
 */
#include "core/ccout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/cutil.h"
#include "outsink.h"
#include "testsupport.h"

namespace {

// Collects the pieces of one buffer.
struct Pieces {
    explicit Pieces(cOutStreambuf& buf) : slot(this, &Pieces::take) { buf.sig_out.connect(slot); }
    void take(const char* s) { got.emplace_back(s); }
    std::vector<std::string> got;
    cSlot1<Pieces, const char*> slot;
};

// Global because the debug sink is a plain function pointer and has no object to write to.
std::vector<std::string> debug_calls;
void record_debug(const char* s) { debug_calls.emplace_back(s); }

struct DebugCapture {
    DebugCapture() {
        debug_calls.clear();
        old = cSetDebugSink(&record_debug);
    }
    ~DebugCapture() { cSetDebugSink(old); }
    cDebugSink old;
};

TEST(OutStreambuf, LongTextGoesOutIn1023Pieces) {
    cOutStreambuf buf;
    Pieces p(buf);
    std::ostream os(&buf);
    // 2500 characters fill the 1023-character buffer twice, which sends two pieces at once; the
    // remaining 454 wait for the flush.
    os << std::string(2500, 'x');
    EXPECT_EQ(2u, p.got.size());
    os.flush();
    ASSERT_EQ(3u, p.got.size());
    EXPECT_EQ(1023u, p.got[0].size());
    EXPECT_EQ(1023u, p.got[1].size());
    EXPECT_EQ(454u, p.got[2].size());
}

TEST(OutStreambuf, LineWithEndlIsOnePiece) {
    cOutStreambuf buf;
    Pieces p(buf);
    std::ostream os(&buf);
    os << "value " << 42 << std::endl;
    os.flush();  // nothing pending: no empty piece
    ASSERT_EQ(1u, p.got.size());
    EXPECT_EQ("value 42\n", p.got[0]);
}

// The process-wide buffer holds everything back until the first idle.
TEST(OutSigStreambuf, EarlyTextArrivesAsOnePieceAtFirstIdle) {
    // Once a test in the same process has reached the first idle, the held-back state cannot be
    // seen again, so this test is skipped.
    if (cOutSigStreambuf.synced())
        GTEST_SKIP() << "needs a process of its own, as ctest runs it";
    OutSink sink;
    std::cerr << "first line" << std::endl;
    std::cout << "second " << 2 << std::endl;
    cMsgDispOut("third\n");
    EXPECT_TRUE(sink.pieces.empty());
    EXPECT_FALSE(cOutSigStreambuf.synced());
    OutSink::first_idle();
    ASSERT_EQ(1u, sink.pieces.size());
    const std::string want = std::string(cversionstring()) + "\nfirst line\nsecond 2\nthird\n";
    EXPECT_EQ(want, sink.pieces[0]);
    EXPECT_TRUE(cOutSigStreambuf.synced());

    // From now on every piece goes out as it comes.
    sink.clear();
    // One piece including the line end shows that std::cerr does not flush after each insertion,
    // as its usual unitbuf setting would.
    std::cerr << "later" << std::endl;
    ASSERT_EQ(1u, sink.pieces.size());
    EXPECT_EQ("later\n", sink.pieces[0]);
}

TEST(OutSigStreambuf, DisplayMessageComesAfterPendingText) {
    OutSink sink;
    OutSink::first_idle();
    sink.clear();
    std::cout << "pending without line end";
    // cMsgDispOut first sends out what the streams still hold, so the message cannot overtake the
    // earlier text.
    cMsgDispOut("message\n");
    ASSERT_EQ(2u, sink.pieces.size());
    EXPECT_EQ("pending without line end", sink.pieces[0]);
    EXPECT_EQ("message\n", sink.pieces[1]);
}

TEST(OutSigStreambuf, StandardStreamsGetAFreshState) {
    OutSink sink;
    OutSink::first_idle();
    EXPECT_EQ(&cOutSigStreambuf, std::cout.rdbuf());
    EXPECT_EQ(&cOutSigStreambuf, std::cerr.rdbuf());
    // Both streams share one buffer. If std::cerr were still tied to std::cout, each output on it
    // would flush that buffer first and split the text.
    EXPECT_EQ(nullptr, std::cerr.tie());
    sink.clear();
    std::cout << std::string(2500, 'y') << std::flush;
    ASSERT_EQ(3u, sink.pieces.size());
    EXPECT_EQ(454u, sink.pieces[2].size());
}

TEST(OutSigStreambuf, AfterIdleDebuggerGetsPiecesToo) {
    OutSink sink;
    DebugCapture dbg;
    OutSink::first_idle();
    // Drops whatever the first idle itself passed to the debugger, so the count of one covers the
    // line below.
    debug_calls.clear();
    std::cerr << "to the debugger" << std::endl;
    ASSERT_EQ(1u, debug_calls.size());
    EXPECT_EQ("to the debugger\n", debug_calls[0]);
}

// Several threads write to the standard streams at once: every character arrives once.
TEST(OutSigStreambuf, ThreadsWriteWithoutLoss) {
    OutSink::first_idle();
    struct LockedSink {
        LockedSink() : slot(this, &LockedSink::take) { cOutSigStreambuf.sig_out.connect(slot); }
        // Disconnects before the mutex and the text are destroyed, since the process-wide buffer
        // outlives this sink.
        ~LockedSink() { cOutSigStreambuf.sig_out.disconnect(slot, true); }
        void take(const char* s) {
            std::lock_guard<std::mutex> hold(lock);
            text += s;
        }
        std::mutex lock;
        std::string text;
        cSlot1<LockedSink, const char*> slot;
    } sink;
    std::vector<std::thread> threads;
    for (char id = 'a'; id < 'e'; ++id)
        threads.emplace_back([id] {
            const std::string line(50, id);
            for (int i = 0; i < 400; ++i) {
                std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
                if (i % 7 == 0)
                    cMsgDispOut("!");
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::cerr.flush();
    // Four threads write 400 lines of 50 characters each, 20000 per letter. The mark goes out for
    // i = 0, 7, ..., 399, which is 58 times per thread.
    for (char id = 'a'; id < 'e'; ++id)
        EXPECT_EQ(20000, std::count(sink.text.begin(), sink.text.end(), id)) << id;
    EXPECT_EQ(4 * 58, std::count(sink.text.begin(), sink.text.end(), '!'));
}

TEST(Debugout, LongTextIsPassedAgainFrom1023On) {
    DebugCapture dbg;
    std::string text(2100, 'a');
    text[1023] = 'b';
    text[2046] = 'c';
    // Each further call gets the whole rest from 1023 characters later, not a cut piece: 2100,
    // then 2100 - 1023 = 1077, then 1077 - 1023 = 54. A text of exactly 1023 is passed once.
    debugout(text.c_str());
    ASSERT_EQ(3u, debug_calls.size());
    EXPECT_EQ(2100u, debug_calls[0].size());
    EXPECT_EQ(1077u, debug_calls[1].size());
    EXPECT_EQ('b', debug_calls[1][0]);
    EXPECT_EQ(54u, debug_calls[2].size());
    EXPECT_EQ('c', debug_calls[2][0]);
    debug_calls.clear();
    debugout(std::string(1023, 'z').c_str());
    EXPECT_EQ(1u, debug_calls.size());
}

TEST(ConvertNl, Table) {
    struct Case { const char* in; const char* out; bool bell; };
    const Case cases[] = {
        {"a\nb\a", "a\r\nb", true},
        {"", "", false},
        {"\n\n", "\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Starts with the opposite value, so the function has to write the flag in both cases.
        bool bell = !c.bell;
        EXPECT_EQ(c.out, cConvertNl(c.in, &bell));
        EXPECT_EQ(c.bell, bell);
    }
    EXPECT_EQ("x", cConvertNl("x\a", nullptr));
}

TEST(Cprintf, CutAt2047) {
    OutSink sink;
    OutSink::first_idle();
    sink.clear();
    EXPECT_EQ(5, cprintf("%s %d", "abc", 7));
    // A text over 2047 characters is cut and still shown, with -1 as the result; exactly 2047
    // fits. These pieces exceed 1023, so the limit of the stream buffer does not apply to them.
    EXPECT_EQ(-1, cprintf("%s", std::string(3000, 'q').c_str()));
    EXPECT_EQ(2047, cprintf("%s", std::string(2047, 'r').c_str()));
    ASSERT_EQ(3u, sink.pieces.size());
    EXPECT_EQ("abc 7", sink.pieces[0]);
    EXPECT_EQ(2047u, sink.pieces[1].size());
    EXPECT_EQ(2047u, sink.pieces[2].size());
}

TEST(Cprintf, MessageFile) {
    OutSink sink;
    OutSink::first_idle();
    sink.clear();
    testsupport::TempDir dir;
    std::string path = dir.file("msg.txt");
    ASSERT_NE(nullptr, cprintfopen(path.c_str()));
    cprintf("line %d\n", 1);
    cprintfclose();
    cprintf("not in the file\n");
    std::string text = testsupport::read_file(path);
    EXPECT_EQ(0u, text.rfind("Start  ", 0)) << text;
    EXPECT_NE(std::string::npos, text.find("\nline 1\n"));
    EXPECT_EQ(std::string::npos, text.find("not in"));
    EXPECT_EQ(3u, sink.pieces.size());
}

TEST(Cprintf, OpenFailureIsShown) {
    OutSink sink;
    OutSink::first_idle();
    sink.clear();
    testsupport::TempDir dir;
    std::string bad = dir.file("no/such/folder/msg.txt");
    EXPECT_EQ(nullptr, cprintfopen(bad.c_str()));
    ASSERT_EQ(1u, sink.pieces.size());
    // The literal is split because a hex escape takes in every hex digit that follows, and the f's
    // of the word would join \x96.
    EXPECT_EQ("Fehler beim \xC3\x96" "ffnen des Message-Files '" + bad + "'", sink.pieces[0]);
}

TEST(Ostream, WithoutDisplayOrFileSwallows) {
    OutSink sink;
    DebugCapture dbg;
    OutSink::first_idle();
    sink.clear();
    debug_calls.clear();
    {
        cOstream os;
        os << "nowhere" << std::endl;
    }
    EXPECT_TRUE(sink.pieces.empty());
    EXPECT_TRUE(debug_calls.empty());
}

TEST(Ostream, FileAndDebuggerOrDisplay) {
    OutSink sink;
    DebugCapture dbg;
    OutSink::first_idle();
    sink.clear();
    debug_calls.clear();
    testsupport::TempDir dir;
    std::string path = dir.file("log.txt");
    {
        // The inner block closes the file before it is read. With a file and no display, the
        // pieces also go to the debugger.
        cOstream os(false, path.c_str());
        os << "to file" << std::endl;
        EXPECT_EQ(5, os.cprintf("n=%d\n", 42));
    }
    std::string text = testsupport::read_file(path);
    EXPECT_EQ(0u, text.rfind("Start  ", 0));
    EXPECT_NE(std::string::npos, text.find("to file\nn=42\n"));
    ASSERT_EQ(3u, debug_calls.size());  // start line, line, formatted line
    EXPECT_EQ("to file\n", debug_calls[1]);
    EXPECT_TRUE(sink.pieces.empty());

    {
        cOstream os(true);
        os << "shown" << std::endl;
    }
    ASSERT_EQ(1u, sink.pieces.size());
    EXPECT_EQ("shown\n", sink.pieces[0]);
}

TEST(Ostream, ConnectedStreamPassesPiecesOn) {
    OutSink sink;
    OutSink::first_idle();
    sink.clear();
    cOstream second(true);
    {
        cOstream first;
        first.connect(second);
        // The text waiting in second goes out before the piece arriving from first, so it keeps
        // its place. second is declared outside the block and outlives the stream connected to it.
        second << "own pending ";
        first << "from first" << std::endl;
    }
    ASSERT_EQ(2u, sink.pieces.size());
    EXPECT_EQ("own pending ", sink.pieces[0]);
    EXPECT_EQ("from first\n", sink.pieces[1]);
}

TEST(Ostream, FileOpenFailureIsShown) {
    OutSink sink;
    OutSink::first_idle();
    sink.clear();
    testsupport::TempDir dir;
    std::string bad = dir.file("missing/x.txt");
    cOstream os(false, bad.c_str());
    EXPECT_FALSE(os.has_file());
    ASSERT_EQ(1u, sink.pieces.size());
    EXPECT_EQ("Fehler beim \xC3\x96" "ffnen des Message-Files '" + bad + "'\n", sink.pieces[0]);
}

}  // namespace
