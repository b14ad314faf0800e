/*
 * Checks how a line of an error report is split into a tag, and how a list of such tags is walked
 * with keys. The parsing cases compare every field, also after a failed parse. The list tests
 * share a fixture of three tags and a listener that records the index and end state at the moment
 * a change is announced, because the end state is already back at 0 once the call returns.
 */
#include "baslen/errtag.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The file is what stands before the bracketed line number, so it may hold brackets, blanks and
// colons itself. The text joins what stands before and after the first colon behind the kind,
// without that colon: WARNING 1005: x gives type 4 and the text 1005 x.
TEST(gErrTag, ParseString) {
    struct Case {
        const char* line;
        bool ok;
        const char* file;
        int line_no;
        int type;
        const char* text;
    };
    const Case cases[] = {
        {"c:\\a\\b.cpp(12): WARNING 1005: x", true, "c:\\a\\b.cpp", 12, 4, "1005 x"},
        {"c:\\a\\b.cpp(12): ERROR: Bad: x", true, "c:\\a\\b.cpp", 12, 7, " Bad: x"},
        {"src.cpp(12): ERROR 20: Cannot read from file: x", true, "src.cpp", 12, 7,
         "20 Cannot read from file: x"},
        {"a.cpp(3): DOC ERROR 150: m", true, "a.cpp", 3, 6, "150 m"},
        {"a.cpp(3): INFO: m", true, "a.cpp", 3, 1, " m"},
        {"a.cpp(3):     0: detail", true, "a.cpp", 3, 0, "0 detail"},
        {"dir (old)/b.pas(7): WARNING 0: Odd: x", true, "dir (old)/b.pas", 7, 4, "0 Odd: x"},
        // Steps after the line number fail: the fields are still filled.
        {"a.cpp(3): ERROR 20 no colon", false, "a.cpp", 3, 7, ""},
        {"a.cpp(3) no colon at all", false, "a.cpp", 3, 0, ""},
        // Not located: nothing is filled.
        {"ERROR 20: Cannot read from file: x", false, "", 0, 0, ""},
        {"a.cpp(0): ERROR: x", false, "", 0, 0, ""},
        {"a.cpp(ab): ERROR: x", false, "", 0, 0, ""},
        {"(12): ERROR: x", false, "", 0, 0, ""},
        {"a.cpp(12: ERROR: x", false, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        gErrTag tag;
        EXPECT_EQ(c.ok, gErrTag::parse_string(c.line, tag));
        EXPECT_EQ(c.file, tag.file);
        EXPECT_EQ(c.line_no, tag.line);
        EXPECT_EQ(c.type, tag.type);
        EXPECT_EQ(c.text, tag.text);
        // The constructor from a line must judge it as parse_string does.
        EXPECT_EQ(tag.is_valid(), gErrTag(c.line).is_valid());
    }
}

// The third argument, the type, is left out of the comparison; the line counts, and so does the
// case of the file name.
TEST(gErrTag, EqualityIgnoresKind) {
    EXPECT_EQ(gErrTag("a", 1, 7, "t"), gErrTag("a", 1, 4, "t"));
    EXPECT_FALSE(gErrTag("a", 1, 7, "t") == gErrTag("a", 2, 7, "t"));
    EXPECT_FALSE(gErrTag("a", 1, 7, "t") == gErrTag("A", 1, 7, "t"));
}

class TagList : public ::testing::Test {
protected:
    void SetUp() override {
        // Tag i has line i and stands at index i - 1.
        for (int i = 1; i <= 3; ++i)
            list.push_back(gErrTag("f.cpp", i, 7, "tag"));
        // Connected after the tags are in, so seen starts empty.
        list.sig_change.connect(listener);
    }
    // What a listener sees while the change is announced: the current index and end state.
    void on_change() { seen.push_back({list.curindex(), list.end_state()}); }

    gErrTagList list;
    std::vector<std::pair<int, int>> seen;
    // Declared last and so destroyed first, while the list and the vector it refers to still
    // exist.
    cSlot<TagList> listener{this, &TagList::on_change};
};

// The first F4 goes from no current tag to index 0. A step past an end keeps the index but is
// still announced, with end state 2 after the last tag and 1 before the first. Key 42 is not a
// step: nothing moves and nothing is announced.
TEST_F(TagList, StepsWithF4AndShiftF4) {
    const int f4 = gErrTagList::key_f4;
    struct Step {
        int key;
        int index;
        int end_state;
    };
    const Step steps[] = {
        {f4, 0, 0}, {f4, 1, 0}, {f4, 2, 0}, {f4, 2, 2}, {-f4, 1, 0},
        {-f4, 0, 0}, {-f4, 0, 1}, {42, 0, 0}, {f4, 1, 0},
    };
    EXPECT_FALSE(list.curvalid());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        seen.clear();
        list.goto_inputkey(s.key);
        EXPECT_EQ(s.index, list.curindex());
        EXPECT_EQ(s.index + 1, list.curvalue().line);
        EXPECT_EQ(0, list.end_state());
        if (s.key == 42) {
            EXPECT_TRUE(seen.empty());
        } else {
            ASSERT_EQ(1u, seen.size());
            EXPECT_EQ(std::make_pair(s.index, s.end_state), seen[0]);
        }
    }
}

TEST_F(TagList, EmptyListIgnoresKeys) {
    gErrTagList empty;
    empty.sig_change.connect(listener);
    empty.goto_inputkey(gErrTagList::key_f4);
    empty.goto_inputkey(-gErrTagList::key_f4);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(empty.curvalid());
}

TEST_F(TagList, ShiftF4FromNoCurrentTagGoesToTheLast) {
    list.goto_inputkey(-gErrTagList::key_f4);
    EXPECT_EQ(2, list.curindex());
}

TEST_F(TagList, GotoTagAndClear) {
    // Found although its type is 0 and the tag in the list has 7, as equality ignores the type.
    EXPECT_TRUE(list.goto_errtag(gErrTag("f.cpp", 2, 0, "tag")));
    EXPECT_EQ(1, list.curindex());
    seen.clear();
    // A failed search keeps the current tag and announces nothing.
    EXPECT_FALSE(list.goto_errtag(gErrTag("f.cpp", 9, 7, "tag")));
    EXPECT_EQ(1, list.curindex());
    EXPECT_TRUE(seen.empty());
    list.set_rbegin();
    EXPECT_EQ(2, list.curindex());
    list.set_begin();
    EXPECT_EQ(0, list.curindex());
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.curvalid());
    EXPECT_EQ(0, list.curvalue().line);
    list.goto_inputkey(gErrTagList::key_f4);
    EXPECT_FALSE(list.curvalid());
}

}  // namespace
