/*
 * Checks the texts the exception classes build for what() and msg(), that derived exceptions are
 * caught through their bases, and the form in which a gMessage goes to a stream. The text tests
 * are tables of an object and its expected string, walked by one loop. The ASSERT_ test calls a
 * small helper, so that the macro's exception really has to leave a function.
 */
#include "baslen/gexception.h"

#include <gtest/gtest.h>

#include <sstream>

#include "baslen/gmessage.h"
#include "baslen/messages.h"

namespace {

TEST(gException, Texts) {
    struct Case {
        gException exc;
        const char* want;
    };
    // gExcInternalErr puts its first part before the words and joins the other two after them.
    // gExcRange adds four blanks and the bounds only when they are given.
    const Case cases[] = {
        {gException(), "Exception"},
        {gException("plain"), "plain"},
        {gExcFatalErr(), "FATAL ERROR: "},
        {gExcFatalErr("x", "y"), "FATAL ERROR: xy"},
        {gExcFatalErr("Cannot read from file: ", "a.cpp"), "FATAL ERROR: Cannot read from file: a.cpp"},
        {gExcInternalErr("a", "b", "c"), "a INTERNAL ERROR: bc"},
        {gExcErrMax(50), "Maximum error count reached: 50"},
        {gExcUserBreak(), "User aborted program."},
        {gExcRange(7), "Invalid index: 7"},
        {gExcRange(12, 0, 9), "Invalid index: 12    [0, 9]"},
        {gExcRange(-1, -5, -2), "Invalid index: -1    [-5, -2]"},
        {gExcBadVal(-3), "Invalid value: -3"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.want, c.exc.what());
        // The right side is made a std::string, so that characters are compared and not addresses.
        EXPECT_EQ(c.want, std::string(c.exc.msg()));
    }
}

TEST(gException, FamilyIsCaughtThroughItsBases) {
    try {
        throw gExcInternalErr("a", "b", "c");
    } catch (const gExcFatalErr& e) {
        EXPECT_STREQ("a INTERNAL ERROR: bc", e.what());
    }
    try {
        throw gExcUserBreak();
    } catch (const std::exception& e) {
        EXPECT_STREQ("User aborted program.", e.what());
    }
    gExcRange copy(1, 2, 3);
    gException assigned;
    // The assignment slices the gExcRange to its base part, so the finished text must be held
    // there to survive.
    assigned = copy;
    EXPECT_STREQ("Invalid index: 1    [2, 3]", assigned.what());
}

int checked_index(int l) {
    ASSERT_(l >= 0);
    return l;
}

TEST(gException, AssertThrowsInternalError) {
    EXPECT_EQ(0, checked_index(0));
    try {
        checked_index(-1);
        FAIL() << "no throw";
    } catch (const gExcInternalErr& e) {
        std::string text = e.what();
        EXPECT_EQ(0u, text.find("ASSERT_ failed:  INTERNAL ERROR: l >= 0")) << text;
        // Only the file name and the closing bracket are checked, not the digits between them, so
        // the test survives moved lines.
        EXPECT_NE(std::string::npos, text.find("gexception_test.cpp(")) << text;
        EXPECT_EQ(')', text.back());
    }
}

TEST(gMessage, StreamForm) {
    struct Case {
        gMessage msg;
        const char* want;
    };
    // A message without a number still writes the separating blank, hence " abc".
    const Case cases[] = {
        {gMessage("abc"), " abc"},
        {gMessage(20, "x"), "20 x"},
        {Baslen::msg_cannot_read, "20 Cannot read from file: "},
        {Baslen::msg_cannot_remove, "23 Cannot remove file: "},
        {Baslen::msg_lex_error, "10 Lexical error with character: "},
    };
    for (const Case& c : cases) {
        std::ostringstream os;
        os << c.msg;
        EXPECT_EQ(c.want, os.str());
    }
    gMessage copy = Baslen::msg_cannot_close;
    EXPECT_EQ(22, copy.code);
    EXPECT_EQ("Cannot close file: ", std::string(copy.text));
}

}  // namespace
