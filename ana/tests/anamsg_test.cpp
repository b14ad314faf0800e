/*
 * Pins the message catalogue and how the log prints from it. The first part reads the message
 * objects directly: their codes, their order and some exact texts. The second part sends messages
 * through the shared Msg::log and searches the captured output, so a changed number or wording
 * shows up here.
 */
#include "ana/anamsg.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "logcapture.h"

namespace {

using namespace Ana;

TEST(AnaMsg, NumberedCatalogue) {
    std::set<int> numbers;
    int last = 0;
    for (const gMessage* m : numbered_messages) {
        // Starting from 0, this demands codes that are positive and strictly rising, so a
        // duplicate fails here as well as in the size of the set.
        EXPECT_GT(m->code, last) << m->text;
        last = m->code;
        numbers.insert(m->code);
    }
    EXPECT_EQ(numbers.size(), 66u);
    EXPECT_EQ(numbers.count(102), 0u);
    struct Case { const gMessage& msg; int code; const char* text; };
    for (const Case& c : {Case{msg_parse_qlk, 100, "Error parsing the QLK file"},
                          Case{msg_wrong_param_type, 133, "Wrong parameter type: "},
                          Case{msg_illegal_headline_level, 193, "Illegal headline level (1 <= n <= 6)"},
                          Case{msg_visibility_differs, 342,
                               "VISIBILITY of text unit differs from that of associated code element: "},
                          Case{msg_no_hierarchy_filetype, 461, "No class hierarchy for this file type: "},
                          Case{msg_continuing, 0, "Continuing analysis with next file."},
                          Case{msg_bookmark_syntax, 0,
                               "Syntax of bookmark names: [A-Za-z_][A-Za-z_0-9]{0,34}"}}) {
        EXPECT_EQ(c.msg.code, c.code) << c.text;
        EXPECT_EQ(c.msg.text, c.text);
    }
    EXPECT_EQ(msg_code_text_line_break.text,
              "Line break in code text (forgotten closing '\xc2\xb4'?)");
    EXPECT_EQ(txt_keyword_separator_chars,
              "Alphanumeric characters, '_', and '-'\ncannot be used as keyword separators.");
}

class AnaMsgLog : public CapturedLog {};

// Number 104 is silenced for the first line; the follow-up has code 0 and must still appear.
// unsuppress comes before the checks because the log is shared with later tests.
TEST_F(AnaMsgLog, SuppressedNumberKeepsFollowUpLine) {
    Msg::log.suppress(104, 0);
    Msg::log(Msg::error, msg_analyze_code, gString(), gString());
    Msg::log(Msg::error_detail, msg_continuing);
    Msg::log.unsuppress(104);
    EXPECT_EQ(capture.got.find("Error analyzing program code"), std::string::npos) << capture.got;
    EXPECT_NE(capture.got.find("Continuing analysis with next file."), std::string::npos);
}

TEST_F(AnaMsgLog, ArgumentFollowsDirectly) {
    Msg::log(Msg::warning, msg_unknown_at_ident, "@foo");
    EXPECT_NE(capture.got.find("Unknown @-identifier: @foo"), std::string::npos) << capture.got;
}

}  // namespace
