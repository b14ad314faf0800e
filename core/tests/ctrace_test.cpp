#include "core/ctrace.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "testsupport.h"

namespace {

// Catches what goes to the standard output and error streams while it lives.
class Capture {
public:
    Capture() : out_(std::cout.rdbuf(out.rdbuf())), err_(std::cerr.rdbuf(err.rdbuf())) {}
    ~Capture() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    std::ostringstream out, err;

private:
    std::streambuf* out_;
    std::streambuf* err_;
};

// Every test leaves tracing off again, before the capture goes: streams made during a test
// write into the capture.
class Tracing : public testing::Test {
protected:
    void TearDown() override { cSetTracing(""); }
    Capture c;
};

TEST_F(Tracing, OffWithoutSetting) {
    cSetTracing("");
    cTracer t("cat.x", 3);
    t << "text" << 5 << std::endl;
    EXPECT_FALSE(t);
    EXPECT_EQ("", c.out.str() + c.err.str());
    EXPECT_EQ(3, t.flags());
}

TEST_F(Tracing, PatternPicksTracersByNameStart) {
    cTracer lex("catlex", 3), io("cat_io.capio", 3), ca("ca", 3), other("MenuWatch", 0);
    cSetTracing("cat:cout");
    EXPECT_TRUE(lex);
    EXPECT_TRUE(io);
    EXPECT_FALSE(ca);
    EXPECT_FALSE(other);
    lex << "a" << 1 << std::endl;
    ca << "never";
    EXPECT_EQ("a1\n", c.out.str());

    cSetTracing("+catlex:cerr");
    lex << "b" << std::endl;
    io << "c" << std::endl;
    EXPECT_EQ("a1\nc\n", c.out.str());
    EXPECT_EQ("b\n", c.err.str());

    cSetTracing("catlex:cerr");  // no sign: replaces everything
    EXPECT_TRUE(lex);
    EXPECT_FALSE(io);

    cSetTracing("cat -catlex");
    EXPECT_FALSE(lex);
    EXPECT_TRUE(io);
    io << "d" << std::endl;
    EXPECT_EQ("b\nd\n", c.err.str());

    cSetTracing("cat:");
    EXPECT_TRUE(lex);
    EXPECT_TRUE(io);

    cSetTracing("   ");
    EXPECT_FALSE(lex);
    EXPECT_FALSE(io);
}

TEST_F(Tracing, NewTracerTakesTheSettingInForce) {
    cSetTracing("Menu");
    cTracer t("MenuWatch", 0);
    EXPECT_TRUE(t);
    cTracer copy(t);
    cSetTracing("");
    EXPECT_FALSE(t);
    EXPECT_TRUE(copy);  // copies are not reached by later settings
}

TEST_F(Tracing, OneFileStreamPerName) {
    testsupport::TempDir dir;
    std::string file = dir.write("trace.log", "old\n");
    cTracer a("alpha", 0), b("beta", 0);
    cSetTracing("alpha:" + file + " beta:cout," + file);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a.strlist().front().get(), b.strlist().back().get());
    a << "from a" << std::endl;
    b << "from b" << std::endl;
    cSetTracing("");  // releases the file
    EXPECT_EQ("old\nfrom a\nfrom b\n", testsupport::read_file(file));
}

TEST_F(Tracing, UnopenableFileFallsBackToErrorStream) {
    cTracer t("gamma", 0);
    cSetTracing("gamma:/nonexistent-dir/x.log");
    EXPECT_TRUE(t);
    t << "still here" << std::endl;
    EXPECT_EQ("cTraceStream: open failed: /nonexistent-dir/x.log\nstill here\n", c.err.str());
}

TEST_F(Tracing, Indent) {
    cTracer t("delta", 0);
    {
        cTraceIndent in(t);
        EXPECT_EQ(1, t.indent());
        in.inc();
        EXPECT_EQ(2, t.indent());
        in.dec();
    }
    EXPECT_EQ(0, t.indent());
}

// Settings still in force when the process ends: their console streams go after the
// output buffer that the standard streams write into.
TEST(TracingDeathTest, ConsoleStreamsLeftOnAtExit) {
    auto run = [] {
        static cTracer t("epsilon", 0);
        cSetTracing("epsilon:cerr,cout");
        t << "bye" << std::endl;
        std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
