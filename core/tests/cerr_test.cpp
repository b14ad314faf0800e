/*
 * Checks the path of an error from its text to its handling. A stream collects code and text, a
 * cErr copies both, and a signal passes that copy to handlers, whose masks decide on printing,
 * throwing and clearing. Whoever raised the error then asks the same cErr whether it is still bad,
 * so a handler can let the operation go on by clearing bits.
 */
#include "core/cerr.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "outsink.h"

namespace {

class ErrTest : public testing::Test {
protected:
    void SetUp() override {
        // The first idle releases text held back by the stream buffer; clearing afterwards leaves
        // the sink empty for each test.
        OutSink::first_idle();
        sink.clear();
    }
    OutSink sink;
};

TEST(Err, ConstructionAndSeverity) {
    cErr e(5, static_cast<const char*>(nullptr));
    EXPECT_EQ("", e.as_string());
    EXPECT_EQ(5u, e.code());
    EXPECT_FALSE(e.handled());
    struct Case { unsigned code; bool bad; };
    // Bad means that at least one of the two top bits is set, so 0x3FFFFFFF and 0x10000000 are
    // not.
    const Case cases[] = {{0, false},          {0x3FFFFFFF, false}, {0x10000000, false},
                          {0x40000000, true},  {0x80000000, true},  {0xC0020000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.bad, cErr(c.code, "x").isbad());
    }
    cErr s(0x40020000, std::string("text"));
    s.set_handled(true);
    cErr copy(s);
    EXPECT_EQ("text", copy.as_string());
    EXPECT_EQ(0x40020000u, copy.code());
    EXPECT_TRUE(copy.handled());
    copy.clear();
    EXPECT_EQ(0u, copy.code());
    EXPECT_FALSE(copy.handled());
    EXPECT_EQ("", copy.as_string());
}

// The copy of an error stream takes output still waiting in the stream's buffer.
TEST(ErrStream, CopyCarriesPendingText) {
    cErrStream es(0x40000001);
    es << "written " << 7;  // no flush: still in the buffer
    EXPECT_EQ("", es.text);
    cErr e(es);
    EXPECT_EQ("written 7", e.as_string());
    EXPECT_EQ(0x40000001u, e.code());
    cErr assigned;
    // The copy left the text in the stream, so the assignment yields the old text with the new
    // part added.
    es << " more";
    assigned = es;
    EXPECT_EQ("written 7 more", assigned.as_string());
}

TEST(ErrStream, SetKeepsPendingOutputSetStringDropsIt) {
    cErrStream es(1, "old");
    es << " pending";
    // set replaces the stored text "old", and the waiting output lands behind the new one: "new
    // pending".
    es.set(2, "new");
    EXPECT_EQ(2u, es.code());
    EXPECT_EQ("new pending", es.as_string());

    es << " dropped";
    es.set_string("fresh");
    EXPECT_EQ("fresh", es.as_string());

    es << " gone";
    es.clear();
    EXPECT_EQ(0u, es.code());
    EXPECT_EQ("", es.as_string());
}

TEST(Ostringstream, CollectsIntoOwnOrGivenString) {
    cOstringstream os;
    os << "a" << 1;
    EXPECT_EQ("a1", os.str());
    os.str("reset");
    os << "+";
    EXPECT_EQ("reset+", os.str());

    std::string target = "pre:";
    {
        cOstringstream into(target);
        into << "x";
        EXPECT_EQ("pre:x", into.str());
        into << "y";  // flushed into the target when the stream ends
    }
    EXPECT_EQ("pre:xy", target);
}

TEST(Ostringstream, ClearKeepsBufferedText) {
    cOstringstream os;
    os << "flushed" << std::flush << "buffered";
    // Here clear drops the text already flushed and keeps what is still in the buffer, unlike the
    // clear of cErrStream.
    os.clear();
    EXPECT_EQ("buffered", os.str());
}

TEST_F(ErrTest, HandlerMasks) {
    struct Case {
        unsigned throw_mask, clear_mask, quiet_mask, code;
        bool printed, thrown;
        unsigned code_after;
    };
    // A single common bit with a mask is enough: 0x50000000 meets 0x90000000 in 0x10000000 and
    // throws, 0x44000000 does not. Printing comes before throwing, unless the quiet mask matches.
    // Clearing comes last and is skipped by a throw: 0x40020000 with clear mask 0x40000000 becomes
    // 0x00020000.
    const Case cases[] = {
        {0, 0, 0x40000000, 0x40020000, false, false, 0x40020000},
        {0x80000000, 0, 0, 0x80000000, true, true, 0x80000000},
        {0, 0x40000000, 0, 0x40020000, true, false, 0x00020000},
        {0x80000000, 0x80000000, 0, 0x80000001, true, true, 0x80000001},  // thrown, not cleared
        {0, 0xC0000000, 0xFFFFFFFF, 0xC0000005, false, false, 0x00000005},
        {0x90000000, 0, 0, 0x50000000, true, true, 0x50000000},
        {0x90000000, 0, 0, 0x44000000, true, false, 0x44000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        sink.clear();
        cErrHandler h(c.throw_mask, c.clear_mask, c.quiet_mask);
        cErr e(c.code, "the text");
        bool thrown = false;
        try {
            h(e);
        } catch (const cErr& x) {
            thrown = true;
            EXPECT_EQ("the text", x.as_string());
            EXPECT_EQ(c.code, x.code());
        }
        EXPECT_EQ(c.thrown, thrown);
        EXPECT_EQ(c.code_after, e.code());
        EXPECT_EQ(c.printed ? "the text\n" : "", sink.all());
    }
}

// The copy takes the masks but not the connections, so it receives no signal until it is connected
// itself.
TEST_F(ErrTest, HandlerCopyIsNotConnected) {
    cSignal1<cErr&> sig;
    cErrHandler h(0, 0x40000000, 0);
    sig.connect(h);
    cErrHandler copy(h);
    EXPECT_EQ(0x40000000u, copy.clear_mask);
    EXPECT_TRUE(h.isconnected());
    EXPECT_FALSE(copy.isconnected());
}

TEST_F(ErrTest, DefaultHandlerPrintsAndThrowsSevereErrors) {
    cErrHandler& h = cat::errhandler();
    EXPECT_EQ(0x90000000u, h.throw_mask);
    EXPECT_EQ(0u, h.clear_mask);
    EXPECT_EQ(0u, h.quiet_mask);
    EXPECT_TRUE(cat::sig_error().isconnected(h));

    struct Case { unsigned code; bool thrown; };
    const Case cases[] = {{0x50000000, true}, {0x80000000, true}, {0x44000000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sink.clear();
        eros().clear();
        eros().set_code(c.code);
        eros() << "error " << std::hex << c.code;
        cErr e(eros());
        bool thrown = false;
        try {
            cat::sig_error()(e);
        } catch (const cException& x) {
            thrown = true;
            EXPECT_EQ(e.as_string(), x.as_string());
        }
        EXPECT_EQ(c.thrown, thrown);
        EXPECT_TRUE(e.isbad());  // nothing cleared it: the operation fails
        EXPECT_EQ(e.as_string() + "\n", sink.all());
        // The hex setting sticks to the thread's stream, which other tests on this thread use too,
        // so it is reset.
        eros() << std::dec;
    }
}

// A handler that accepts errors lets the operation go on.
TEST_F(ErrTest, AcceptingHandlerClearsSeverity) {
    // The same bit is quiet and cleared: nothing is printed, and 0x40020000 turns into 0x00020000,
    // which is not bad.
    cErrHandler accept(0, 0x40000000, 0x40000000);
    cSignal1<cErr&> sig;
    sig.connect(accept);
    eros().clear();
    eros().set_code(0x40020000);
    eros() << "not an error any more";
    cErr e(eros());
    sig(e);
    EXPECT_FALSE(e.isbad());
    EXPECT_EQ("", sink.all());
}

TEST(ErrStreams, OnePerThread) {
    eros().clear();
    eros() << "main";
    std::string other;
    cErrStream* other_stream = nullptr;
    std::thread t([&] {
        other_stream = &eros();
        eros() << "worker";
        other = eros().as_string();
    });
    t.join();
    // After the join the worker's stream may be gone, so its address is just compared, never read
    // through.
    EXPECT_NE(&eros(), other_stream);
    EXPECT_EQ("worker", other);
    EXPECT_EQ("main", eros().as_string());
}

}  // namespace
