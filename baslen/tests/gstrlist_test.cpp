/*
 * Checks the list of shared strings: which copies share their entries, moving, inserting and
 * finding, joining, white space clean-up, equality, and the quoted text form that is written and
 * read back. Entries are counted references, so changing a string through one list shows in the
 * lists that share it, and an entry may also be null. Two helpers serve most tests: list_of builds
 * a list from literals, and dump shows the entries in brackets.
 */
#include "baslen/gstrlist.h"

#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>
#include <utility>

namespace {

gStrList list_of(std::initializer_list<const char*> texts) {
    gStrList l;
    for (const char* t : texts)
        l.push_back(gString(t));
    return l;
}

std::string dump(const gStrList& l) {
    std::string out;
    // A null entry is shown as [null] and so differs from an empty string, shown as [].
    for (const auto& e : l)
        out += "[" + (e ? std::string(*e) : std::string("null")) + "]";
    return out;
}

TEST(gStrList, CopiesShareStringsDeepCopiesDoNot) {
    gStrList a = list_of({"x", "y"});
    // The copy has its own list but the same strings, so the "1" appended through a shows in it.
    // The deep copies made later keep "x1" when a gets its "2".
    gStrList shared = a;
    *a.front() += "1";
    EXPECT_EQ("[x1][y]", dump(shared));

    gStrList deep;
    deep.deep_copy(a);
    gStrList clone = a.deep_clone();
    *a.front() += "2";
    EXPECT_EQ("[x1][y]", dump(deep));
    EXPECT_EQ("[x1][y]", dump(clone));
    EXPECT_EQ("[x12][y]", dump(shared));

    gString text("t");
    // A list made from a gString holds a copy of it, while one made from a reference shares the
    // string, as the two appends show.
    gStrList one(text);
    text += "changed";
    EXPECT_EQ("[t]", dump(one));
    cRef<gString> s(new gString("s"));
    gStrList by_ref(s);
    *s += "!";
    EXPECT_EQ("[s!]", dump(by_ref));
}

TEST(gStrList, MovesHandOverTheSameEntries) {
    // Containers of lists move their lists only when the move cannot throw.
    static_assert(std::is_nothrow_move_constructible_v<gStrList>);
    static_assert(std::is_nothrow_move_assignable_v<gStrList>);
    gStrList a = list_of({"x", "y"});
    const cRef<gString> first = a.front();
    gStrList moved(std::move(a));
    EXPECT_TRUE(a.empty());
    // The same address before and after proves that the entry was handed over and not copied.
    EXPECT_EQ(first.get(), moved.front().get());

    gStrList target = list_of({"old"});
    target = std::move(moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(first.get(), target.front().get());
    EXPECT_EQ("[x][y]", dump(target));
}

TEST(gStrList, Editing) {
    gStrList l;
    l << gString("b") << cRef<gString>(new gString("c"));
    l.push_front(gString("a"));
    auto pos = l.insert(l.find("c"), gString("b2"));
    EXPECT_EQ("b2", std::string(**pos));
    // Inserts two entries that refer to one and the same string.
    l.insert(l.end(), 2, cRef<gString>(new gString("z")));
    EXPECT_EQ(l.back(), *std::prev(l.end(), 2));
    l << list_of({"q"});
    EXPECT_EQ("[a][b][b2][c][z][z][q]", dump(l));
    EXPECT_EQ(l.end(), l.find("B"));
    // The search starts after the first "z" and so finds the second. Without a match, find returns
    // end().
    EXPECT_EQ("z", std::string(**l.find(std::next(l.find("z")), "z")));
    const gStrList& cl = l;
    EXPECT_EQ(cl.begin(), cl.find("a"));
}

TEST(gStrList, MakeStringAndWhiteSpace) {
    EXPECT_EQ("a, b, c", std::string(list_of({"a", "b", "c"}).make_string(", ")));
    EXPECT_EQ("a", std::string(list_of({"a"}).make_string(", ")));
    EXPECT_EQ("", std::string(gStrList().make_string(", ")));
    gStrList with_null = list_of({"a"});
    with_null.push_back(cRef<gString>());
    // A null entry adds no text but still gets its separator, hence "a-".
    EXPECT_EQ("a-", std::string(with_null.make_string("-")));
    EXPECT_TRUE(gStrList().is_wsp());
    EXPECT_TRUE(list_of({" ", "\t\n", ""}).is_wsp());
    EXPECT_FALSE(list_of({" ", "x"}).is_wsp());

    struct Case {
        gStrList in;
        const char* want;
    };
    // Entries of white space only are dropped at both ends, and a run of them in between becomes
    // one entry " ". Entries with other text keep their own blanks, as " a " and "b\t" show.
    const Case cases[] = {
        {list_of({" ", "a", "\t", "  ", "b", " "}), "[a][ ][b]"},
        {list_of({" a ", "\t", "b\t"}), "[ a ][ ][b\t]"},
        {list_of({" ", "\t"}), ""},
        {list_of({}), ""},
        {list_of({"a", "b"}), "[a][b]"},
    };
    for (const Case& c : cases) {
        gStrList l = c.in;
        EXPECT_EQ(c.want, dump(l.wsp_norm()));
    }
}

TEST(gStrList, TextFormRoundTrip) {
    // Each entry is quoted and has a blank before it, and one more blank ends the text, so an
    // empty list gives just " ".
    EXPECT_EQ(" \"a\" \"b\\\"c\" ", std::string(list_of({"a", "b\"c"}).output_string()));
    EXPECT_EQ(" ", std::string(gStrList().output_string()));

    const gStrList cases[] = {
        list_of({}),
        list_of({"a", "b\"c"}),
        list_of({"back\\slash", "", "  blanks  ", "'single'", "\xfc" "ber"}),
    };
    for (const gStrList& l : cases) {
        SCOPED_TRACE(dump(l));
        std::istringstream in(l.output_string());
        gStrList back;
        in >> back;
        EXPECT_EQ(l, back);
        // Reaching the end of the input is the normal end of a list and must not count as a
        // failure.
        EXPECT_FALSE(in.fail());
    }
}

TEST(gStrList, ReadingStopsAtOtherTokens) {
    // Either kind of quote delimits an entry, and both comment forms are skipped. The number ends
    // the list and stays in the stream for the next reader; the string after it is not touched.
    std::istringstream in(" \"x\\\"y\" /* c */ 'z' // line\n \"w\" 42 \"not read\"");
    gStrList l;
    in >> l;
    EXPECT_EQ("[x\"y][z][w]", dump(l));
    int next = 0;
    in >> next;
    EXPECT_EQ(42, next);

    std::istringstream slash(" \"a\" / \"b\"");
    gStrList s;
    slash >> s;
    EXPECT_EQ("[a]", dump(s));
    // A slash that begins no comment must still be in the stream, although telling the two apart
    // takes a look at the character after it.
    EXPECT_EQ('/', slash.peek());

    std::istringstream open(" \"a\" \"unclosed");
    gStrList u;
    open >> u;
    // The entry read before the unclosed one is kept, and the stream's failure tells the caller
    // that the list is incomplete.
    EXPECT_EQ("[a]", dump(u));
    EXPECT_TRUE(open.fail());
}

TEST(gStrList, Equality) {
    EXPECT_EQ(list_of({"a", "b"}), list_of({"a", "b"}));
    EXPECT_FALSE(list_of({"a", "b"}) == list_of({"a"}));
    EXPECT_FALSE(list_of({"a", "b"}) == list_of({"a", "B"}));
    gStrList with_null;
    with_null.push_back(cRef<gString>());
    // Equality goes by text, so a null entry equals an empty string.
    EXPECT_EQ(list_of({""}), with_null);
}

}  // namespace
