/*
 * Checks three layers that build on one another: an element with its symbol, text and parameters,
 * a pool that hands out fixed-size blocks by slot number, and a tree whose nodes hold counted
 * references to elements. Trees are mostly built from a short text notation, changed through
 * iterators, and compared with the text that dump gives back. Because a dump could look right
 * while a backward link is wrong, the helpers also walk a tree in both directions. Many tests run
 * a table of cases, with a trace naming the row that failed. Sizes and reference counts are
 * checked along with the contents, so a lost or doubly held node shows up even where the text
 * agrees.
 */
#include "tramlet/atxtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "atxdump.h"
#include "baslen/gexception.h"
#include "baslen/msg.h"

namespace {

using atxtest::build;
using atxtest::dump;
using iter = gAtxTree::iterator;

// The node whose text is tag, found in preorder (so its ancestor stack is right).
iter at(const gAtxTree& t, const std::string& tag) {
    // The first match wins, so a test that names nodes by tag needs distinct tags in its tree.
    for (iter it = t.begin(); it != t.end(); ++it)
        if ((*it)->GetText() == tag)
            return it;
    // ADD_FAILURE records the failure without stopping the test, so the caller carries on with the
    // end() returned below and must not dereference it.
    ADD_FAILURE() << "no node " << tag;
    return t.end();
}

// end() has no element to read, so it gets a word of its own; that lets the tables expect "end"
// just as they expect a tag.
std::string tag_of(const gAtxTree& t, const iter& it) {
    return it == t.end() ? "end" : std::string((*it)->GetText());
}

// The texts in preorder, forward and, after a '|', backward from end().
std::string walk(const gAtxTree& t) {
    std::string out;
    for (iter it = t.begin(); it != t.end(); ++it)
        out += std::string((*it)->GetText()) + " ";
    out += "|";
    // In an empty tree begin() equals end(), and the loop below steps back before it tests, so it
    // must not be entered.
    if (!t.empty()) {
        iter it = t.end();
        // The test comes after the step because begin() itself has to be written: the loop ends
        // once it has been.
        do {
            --it;
            out += " " + std::string((*it)->GetText());
        } while (it != t.begin());
    }
    return out;
}

// The links hold: walking backward gives the forward order reversed.
void expect_links_hold(const gAtxTree& t) {
    const std::string w = walk(t);
    // Reading by words drops the blanks, which sit behind the tags in one half and before them in
    // the other. For a(a1) b the walk is "a a1 b | b a1 a", giving the lists a, a1, b and b, a1,
    // a.
    std::istringstream fwd(w.substr(0, w.find('|')));
    std::istringstream back(w.substr(w.find('|') + 1));
    // The empty braces make a default istream_iterator, which stands for the end of the stream.
    std::vector<std::string> a{std::istream_iterator<std::string>(fwd), {}};
    std::vector<std::string> b{std::istream_iterator<std::string>(back), {}};
    EXPECT_EQ(a, std::vector<std::string>(b.rbegin(), b.rend())) << w;
}

TEST(gAtxSe, Parameters) {
    gAtxSe se(Unit, "u", 7);
    se.ResizeParmList(3);
    se.SetParm(1, "b");
    // An index outside the list, above or below, reads as an empty string and does not grow the
    // list: the count is still 3 afterwards.
    EXPECT_EQ("", se.GetParm(5));
    EXPECT_EQ("", se.GetParm(-1));
    EXPECT_EQ(3u, se.ParmCount());
    se.SetParm(2, "c");
    // Changing one leaves its neighbours as they were.
    EXPECT_EQ("b", se.GetParm(1));
    // The parameter is "c", so the character at index 1 has to be its closing NUL and not the
    // start of something stored behind it.
    EXPECT_EQ('\0', *(se.GetParm(2).c_str() + 1));
    // Writing past the end does grow the list: from 3 to 6 parameters, with 3 and 4 left empty
    // between "c" and "x".
    se.SetParm(5, "x");
    EXPECT_EQ("Unit[,b,c,,,x]\"u\"", atxtest::element(se));
    // A number is stored as its decimal text.
    se.SetParm(0, 42);
    EXPECT_EQ("42", se.GetParm(0));
    // Shrinking drops parameters from the back, so "42" at index 0 stays and the text is not
    // touched.
    se.ResizeParmList(1);
    EXPECT_EQ("Unit[42]\"u\"", atxtest::element(se));

    // A copied element starts with a count of its own. The cRef takes over the 1 that the element
    // is built with instead of adding to it.
    cRef<gAtxSe> copy(new gAtxSe(se));
    EXPECT_EQ(1u, copy->refs());
    EXPECT_EQ(7, copy->GetLineNo());
    EXPECT_EQ("Unit[42]\"u\"", atxtest::element(*copy));
    se.clear();
    EXPECT_EQ("PlainText", atxtest::element(se));
    EXPECT_EQ(0, se.GetLineNo());
    *copy = se;
    EXPECT_EQ("PlainText", atxtest::element(*copy));
}

// A tree has an element per node: the symbol and the count share a word, and neither
// disturbs the other.
TEST(gAtxSe, SymbolAndCountShareAWord) {
    // Checked when compiling, so an element that grows past 16 bytes stops the build.
    static_assert(sizeof(gAtxSe) <= 16);
    cRef<gAtxSe> se(new gAtxSe(Intern, "t", 3));
    {
        // Three more handles on the same element, 1 + 3 = 4, released again when the block closes.
        cRef<gAtxSe> more[3] = {se, se, se};
        EXPECT_EQ(4u, se->refs());
        EXPECT_EQ(Intern, se->GetIndex());
        // The symbol is rewritten while the count beside it is 4, and is then read through another
        // handle to the same element.
        se->SetIndex(Cref);
        EXPECT_EQ(Cref, more[2]->GetIndex());
    }
    EXPECT_EQ(1u, se->refs());
    EXPECT_EQ(Cref, se->GetIndex());
    gAtxSe other(Xe, "", 1);
    // Assignment takes over the symbol but neither count: a count says how many handles refer to
    // that very object, whatever it holds.
    other = *se;
    EXPECT_EQ(Cref, other.GetIndex());
    EXPECT_EQ(1u, se->refs());
    gAtxSe copy(*se);
    // No cRef refers to this local, yet it counts 1, as an element does from its construction.
    EXPECT_EQ(1u, copy.refs());
    EXPECT_EQ(Cref, copy.GetIndex());
}

// A count past what its bits hold stays at their top: the symbol beside it is never changed
// and the element never freed under a reference.
TEST(gAtxSe, ACountAtTheTopOfItsBitsLeavesTheSymbolAlone) {
    gAtxSe se(Cref, "t", 3);
    // The count starts at 1 and would reach 16777222, but 24 bits hold at most 16777215. The last
    // seven calls therefore find it at the top, where a plain addition would carry into the
    // symbol.
    for (unsigned i = 0; i < (1u << 24) + 5; ++i)
        se.incref();
    EXPECT_EQ(Cref, se.GetIndex());
    EXPECT_EQ((1u << 24) - 1, se.refs());
    // False means that this was not the last reference, so the caller has nothing to free.
    EXPECT_FALSE(se.decref());
    EXPECT_EQ(Cref, se.GetIndex());
}

TEST(gSlotPool, BlocksAreDistinctAndComeBack) {
    // In static storage, as a tree's pool is: it keeps its first slab for good.
    static char* slabs[gSlotPool::max_slabs];
    // Blocks are 24 bytes long, so the fills below write 24 bytes and the last one is at index 23.
    static gSlotPool pool(24, 8, slabs);
    std::vector<gSlotPool::slot> slots;
    // More than one slab's worth, each block writable on its own.
    for (int i = 0; i < 5000; ++i) {
        slots.push_back(pool.get());
        // Slot 0 is not a block. ASSERT ends the test here, before the fill below could write
        // through it.
        ASSERT_NE(0u, slots.back());
        // Each block is filled with the low byte of its index, so block 300 holds 44. All are
        // written before any is read back, so blocks that overlapped would show the wrong byte.
        std::memset(pool.at(slots.back()), i & 0xff, 24);
    }
    EXPECT_EQ(5000u, pool.live());
    for (int i = 0; i < 5000; ++i)
        EXPECT_EQ(static_cast<char>(i & 0xff), static_cast<char*>(pool.at(slots[i]))[23]);
    // Every other one back, and taken again: the slots stay distinct.
    for (std::size_t i = 0; i < slots.size(); i += 2)
        pool.put(slots[i]);
    // 5000 blocks less the 2500 at even indexes.
    EXPECT_EQ(2500u, pool.live());
    for (std::size_t i = 0; i < slots.size(); i += 2)
        slots[i] = pool.get();
    // Equal slots end up side by side once sorted, so adjacent_find catches any slot handed out
    // twice. The sort works on a copy to keep slots in the order taken.
    std::vector<gSlotPool::slot> sorted(slots);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
    for (gSlotPool::slot s : slots)
        pool.put(s);
    EXPECT_EQ(0u, pool.live());
    // A pool that has been emptied has to go on serving blocks.
    const gSlotPool::slot again = pool.get();
    EXPECT_NE(0u, again);
    EXPECT_EQ(1u, pool.live());
    pool.put(again);
}

// Under a sanitizer every block is the allocator's own: there are no slabs to give back.
#ifndef QL_POOL_BY_ALLOCATOR
TEST(gSlotPool, EmptiedSlabsGoBackAndAreCutAgain) {
    // Static storage also starts the table off as null pointers.
    static char* slabs[gSlotPool::max_slabs];
    static gSlotPool pool(24, 8, slabs);
    // A slot number is the slab's number in the bits above slab_bits and the place within the slab
    // in the bits below.
    constexpr std::size_t per_slab = std::size_t(1) << gSlotPool::slab_bits;
    constexpr std::size_t batch = gSlotPool::release_batch;
    // Slots 1 to (batch + 4) * per_slab: slabs 0 to batch + 4, the last one being cut up.
    constexpr std::size_t total = (batch + 4) * per_slab;
    std::vector<gSlotPool::slot> slots;
    for (std::size_t i = 0; i < total; ++i) {
        slots.push_back(pool.get());
        std::memset(pool.at(slots.back()), static_cast<int>(i & 0xff), 24);
    }
    // Slot 0 is not handed out, so the last block taken has the number total, which is the first
    // place in slab batch + 4. That single block brings the count to batch + 5.
    EXPECT_EQ(batch + 5, pool.slabs());
    // Slabs 1 to batch emptied block by block across them; slab 2 is left one block.
    auto emptied = [&](gSlotPool::slot s) {
        const std::size_t slab = s >> gSlotPool::slab_bits;
        return slab >= 1 && slab <= batch;
    };
    // One below the first slot of slab 3, and so the last place in slab 2.
    const gSlotPool::slot last_of_2 = static_cast<gSlotPool::slot>((3 << gSlotPool::slab_bits) - 1);
    // The places run in the outer loop and the slabs in the inner one, so no slab is empty before
    // the last round. In that round all but slab 2 empty, one after another.
    for (std::size_t i = 0; i < per_slab; ++i)
        for (std::size_t slab = batch; slab >= 1; --slab) {
            const auto s = static_cast<gSlotPool::slot>((slab << gSlotPool::slab_bits) + i);
            if (s != last_of_2)
                pool.put(s);
        }
    // batch - 1 empty slabs are held until one more empties.
    EXPECT_EQ(batch + 5, pool.slabs());
    // This empties the last of the batch slabs, and all of them go back at once: batch + 5 less
    // batch leaves slab 0 and the four above the batch.
    pool.put(last_of_2);
    EXPECT_EQ(5u, pool.slabs());
    std::vector<gSlotPool::slot> kept;
    // The fill came from the order of taking and not from the slot number, so the index has to be
    // remembered beside each slot that is kept.
    std::vector<std::size_t> kept_at;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // Blocks in the slabs just released must not be read any more, so only the slots outside
        // them are kept for checking.
        if (!emptied(slots[i])) {
            kept.push_back(slots[i]);
            kept_at.push_back(i);
        }
    }
    EXPECT_EQ(kept.size(), pool.live());
    for (std::size_t k = 0; k < kept.size(); ++k)
        ASSERT_EQ(static_cast<char>(kept_at[k] & 0xff), static_cast<char*>(pool.at(kept[k]))[23]);
    // Taken again: the slabs come back before the pool grows, every block its own.
    std::vector<gSlotPool::slot> again;
    // Exactly as many blocks as the released slabs held, so the slab count has to come back to
    // batch + 5 without going beyond it.
    for (std::size_t i = 0; i < batch * per_slab; ++i) {
        again.push_back(pool.get());
        // A value written over every new block: if one of them lay over a kept block, the second
        // reading of the kept ones below would find it.
        std::memset(pool.at(again.back()), 0x5a, 24);
    }
    EXPECT_EQ(batch + 5, pool.slabs());
    std::vector<gSlotPool::slot> all(kept);
    all.insert(all.end(), again.begin(), again.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
    // No slot number is higher than in the first round, so the numbers of the released slabs were
    // used again.
    EXPECT_LE(all.back(), total);
    for (std::size_t k = 0; k < kept.size(); ++k)
        ASSERT_EQ(static_cast<char>(kept_at[k] & 0xff), static_cast<char*>(pool.at(kept[k]))[23]);
    for (gSlotPool::slot s : all)
        pool.put(s);
    EXPECT_EQ(0u, pool.live());
    // With no block out, empty slabs are no longer held for a batch: one slab is all that remains.
    EXPECT_EQ(1u, pool.slabs());
}
#endif

TEST(gAtxSe, TextAndParametersKeepEachOther) {
    gAtxSe se(Unit, "", 1);
    EXPECT_EQ("", se.GetText());
    // Setting or adding nothing to an empty text must leave it empty, so the dump shows the symbol
    // without quotes.
    se.SetText("");
    se.AddText("");
    EXPECT_EQ("Unit", atxtest::element(se));
    se.AddText("a");
    // The argument is the element's own text, so it has to be read before its storage is changed
    // or let go. The text doubles each time: a, aa, aaaa.
    se.AddText(se.GetText());
    se.AddText(se.GetText());
    EXPECT_EQ("aaaa", se.GetText());
    EXPECT_EQ('\0', se.GetText().c_str()[4]);
    // Parameters change around the text, and the text around them.
    se.SetParm(1, "p");
    se.AddText("b");
    EXPECT_EQ("Unit[,p]\"aaaab\"", atxtest::element(se));
    se.ShrinkText();
    se.ResizeParmList(3);
    // Contents move within the element: the text becomes parameter 2, and then parameter 1 becomes
    // the text. Neither source may be lost while the new contents are put together.
    se.SetParm(2, se.GetText());
    se.SetText(se.GetParm(1));
    EXPECT_EQ("Unit[,p,aaaab]\"p\"", atxtest::element(se));
    // A null array is fine with a count of 0: all parameters go and the text stays.
    se.SetParms(nullptr, 0);
    EXPECT_EQ("Unit\"p\"", atxtest::element(se));
    se.clear();
    EXPECT_EQ("PlainText", atxtest::element(se));
    // Reset keeps the room of a longer text before it, and drops parameters.
    se.Reset(PlainText, "long enough text", 5);
    se.Reset(Text, "short", 6);
    EXPECT_EQ("Text\"short\"", atxtest::element(se));
    EXPECT_EQ(6, se.GetLineNo());
    // Gives the next Reset a parameter to drop.
    se.SetParm(0, "p");
    se.Reset(PlainText, "x", 7);
    EXPECT_EQ("PlainText\"x\"", atxtest::element(se));
    se.Reset(Endl, "", 8);
    EXPECT_EQ("Endl", atxtest::element(se));
    se = gAtxSe(PlainText, "b", 2);
    EXPECT_EQ("b", se.GetText());
    // Assigning an empty text has to replace the "b" from before, not leave it standing.
    se = gAtxSe(PlainText, "", 3);
    EXPECT_EQ("", se.GetText());
    const gAtxSe copy(gAtxSe(Xe, "c", 4));
    EXPECT_EQ("Xe\"c\"", atxtest::element(copy));
}

// What an element holds, read back: the text and each parameter, each closed by a NUL.
void expect_holds(const gAtxSe& se, const std::string& text, const std::vector<std::string>& parms) {
    EXPECT_EQ(text, se.GetText());
    // The text may hold the right characters and still lack its end, which whoever uses c_str()
    // relies on.
    EXPECT_EQ('\0', se.GetText().c_str()[text.size()]);
    // ASSERT, since the loop below needs both lists to be equally long. It leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(parms.size(), se.ParmCount());
    for (std::size_t i = 0; i < parms.size(); ++i) {
        EXPECT_EQ(parms[i], se.GetParm(static_cast<int>(i))) << "parameter " << i;
        EXPECT_EQ('\0', se.GetParm(static_cast<int>(i)).c_str()[parms[i].size()]);
    }
}

// Short blocks are laid out apart from long ones: on either side of the edge between them,
// and through every change that moves an element across it, the contents, the symbol and
// the count stay what they were.
TEST(gAtxSe, ContentsHoldOnEitherSideOfTheShortBlocksEdge) {
    struct Case {
        std::string text;
        std::vector<std::string> parms;
    };
    // The long rows come in pairs one step apart. Text and parameters together make 255 and 256
    // characters, as in 1 + 254 and 1 + 255, or 254 and 255, as in 200 + 53 + 1 and 200 + 54 + 1.
    // The last pair has 255 and 256 parameters with no characters at all, so the number of
    // parameters is tried as well as their length.
    const Case cases[] = {
        {"x", {}},
        {"", {""}},
        // A block of up to seven bytes lives in the element itself.
        {"abcd", {}},
        {"abcde", {}},
        {"", {"ab"}},
        {"", {"abc"}},
        {"a", {"b"}},
        {"", {"", ""}},
        {"", {"", "", ""}},
        {std::string(255, 't'), {}},
        {std::string(256, 't'), {}},
        {"t", {std::string(254, 'p')}},
        {"t", {std::string(255, 'p')}},
        {std::string(200, 't'), {std::string(53, 'p'), "q"}},
        {std::string(200, 't'), {std::string(54, 'p'), "q"}},
        {"", std::vector<std::string>(255, "")},
        {"", std::vector<std::string>(256, "")},
    };
    for (const Case& c : cases) {
        // The trace gives lengths, as the texts themselves run to hundreds of characters.
        SCOPED_TRACE(std::to_string(c.text.size()) + " chars of text, " +
                     std::to_string(c.parms.size()) + " parameters");
        gAtxSe se(Xe, c.text, 3);
        // The list gets its full length first, so each SetParm below replaces an empty parameter
        // already there and moves those behind it.
        se.ResizeParmList(static_cast<unsigned>(c.parms.size()));
        for (std::size_t i = 0; i < c.parms.size(); ++i)
            se.SetParm(static_cast<int>(i), c.parms[i]);
        // Count and symbol are both changed after the contents are in, to show that neither write
        // reaches the text or the parameters.
        se.incref();
        se.SetIndex(Cref);
        expect_holds(se, c.text, c.parms);
        EXPECT_EQ(Cref, se.GetIndex());
        EXPECT_EQ(2u, se.refs());
        // Back to the count of 1 that the local was built with.
        EXPECT_FALSE(se.decref());

        const gAtxSe copy(se);
        expect_holds(copy, c.text, c.parms);
        EXPECT_EQ(Cref, copy.GetIndex());

        // Appending leaves room, which the shrink gives back.
        gAtxSe grown(copy);
        // Two calls, so that the second can meet a block that already has room left by the first.
        grown.AddText("more");
        grown.AddText("!");
        expect_holds(grown, c.text + "more!", c.parms);
        grown.ShrinkText();
        expect_holds(grown, c.text + "more!", c.parms);
        EXPECT_EQ(Cref, grown.GetIndex());

        // Without parameters a shorter text takes the place of the one before.
        gAtxSe reset(copy);
        reset.ResizeParmList(0);
        // First a short text and then the row's own again: for the 256 characters this goes from a
        // long block to a short text and back.
        reset.Reset(Tt, "ab", 9);
        expect_holds(reset, "ab", {});
        reset.Reset(Tt, c.text, 10);
        expect_holds(reset, c.text, {});
        EXPECT_EQ(Tt, reset.GetIndex());

        // The target has a text of its own, which the assignment must replace whatever the size of
        // the new contents.
        gAtxSe assigned(PlainText, "old", 1);
        assigned = se;
        expect_holds(assigned, c.text, c.parms);
        EXPECT_EQ(1u, assigned.refs());
    }
}

// A block in the element is read while its successor is made: each change from itself, into
// a short block, a long one and back.
TEST(gAtxSe, AShortBlockIsRemadeFromItself) {
    gAtxSe se(PlainText, "a", 1);
    // The text becomes a parameter of the same element, so source and target share one block.
    se.SetParm(0, se.GetText());
    expect_holds(se, "a", {"a"});
    se.SetText(se.GetParm(0));
    // A parameter set to itself must come through unchanged.
    se.SetParm(0, se.GetParm(0));
    expect_holds(se, "a", {"a"});
    se.ResizeParmList(0);
    se.AddText(se.GetText());
    se.AddText(se.GetText());
    expect_holds(se, "aaaa", {});
    // There is no list yet, so writing index 1 also creates an empty parameter 0. Text and
    // parameter now take eight characters before any NUL, more than the seven bytes that fit in
    // the element.
    se.SetParm(1, se.GetText());
    expect_holds(se, "aaaa", {"", "aaaa"});
    se.ResizeParmList(0);
    se.ShrinkText();
    // The new text is cut from the old one: "aaaa" without its first character.
    se.SetText(se.GetText().substr(1));
    expect_holds(se, "aaa", {});
    se.Reset(Endl, "b", 2);
    expect_holds(se, "b", {});
    EXPECT_EQ(Endl, se.GetIndex());
    // A copy has contents of its own, so changing the text of se must not show in it.
    const gAtxSe copy(se);
    se.SetText("c");
    expect_holds(copy, "b", {});
    expect_holds(se, "c", {});
}

TEST(gAtxSe, ParameterCopiedBeyondTheListFromItself) {
    gAtxSe se(Unit, "u", 1);
    // These 45 characters are far more than the element has room for in itself.
    se.SetParm(0, "a parameter too long to sit inside its string");
    // The list has to grow from 1 to 5 while the value being stored is still read from parameter
    // 0. Parameters 1 to 3 become empty, hence the four commas in a row.
    se.SetParm(4, se.GetParm(0));
    EXPECT_EQ("Unit[a parameter too long to sit inside its string,,,,"
              "a parameter too long to sit inside its string]\"u\"",
              atxtest::element(se));
    gAtxSe other(Xe, "", 2);
    other.ResizeParmList(2);
    other.SetParm(1, "y");
    // Five parameters are replaced by two, and nothing of the longer list or the old text may stay
    // behind.
    se = other;
    EXPECT_EQ("Xe[,y]", atxtest::element(se));
    // A second name for se, which makes the next line a self-assignment: releasing the old
    // contents first would destroy the source.
    const gAtxSe& same = se;
    se = same;
    EXPECT_EQ("Xe[,y]", atxtest::element(se));
}

TEST(AtxTree, InsertAndWalk) {
    gAtxTree t;
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.begin(), t.end());
    // Every call makes a new element, and the tree's handle keeps it alive.
    auto add = [](const char* tag) { return cRef<gAtxSe>(new gAtxSe(Text, tag, 0)); };
    // As a parent, end() stands for the top level. The iterators returned here are used again
    // after further insertions, so they have to stay valid.
    iter b = t.append_child(t.end(), add("b"));
    t.prepend_child(t.end(), add("z"));  // end(): appended at the top level as well
    iter a = t.insert_before(b, add("a"));
    iter b2 = t.append_child(b, add("b2"));
    t.prepend_child(b, add("b1"));
    t.insert_before(b2, add("b1x"));
    t.append_child(b2, add("b21"));
    t.append_child(a, add("a1"));
    EXPECT_EQ(8u, t.size());
    EXPECT_EQ(
        "Text\"a\"(Text\"a1\") Text\"b\"(Text\"b1\" Text\"b1x\" Text\"b2\"(Text\"b21\")) "
        "Text\"z\"",
        dump(t));
    EXPECT_EQ("a a1 b b1 b1x b2 b21 z | z b21 b2 b1x b1 b a1 a", walk(t));

    iter it = at(t, "b1");
    // Depth counts the ancestors, so a top-level node has 0 and b1, a child of b, has 1.
    EXPECT_EQ(1u, it.depth());
    // skip_children goes to the first node behind the subtree. For a leaf such as b1 that is
    // simply the next node.
    it.skip_children();
    EXPECT_EQ("b1x", tag_of(t, it));
    it = at(t, "b");
    it.skip_children();
    EXPECT_EQ("z", tag_of(t, it));
    it = at(t, "b21");
    // b21 is the last child of b2, which is the last child of b, so the way on climbs two levels
    // to z.
    it.skip_children();
    EXPECT_EQ("z", tag_of(t, it));
    it.skip_children();
    EXPECT_EQ("end", tag_of(t, it));
    it = at(t, "b2");
    it.prev_sibling();
    EXPECT_EQ("b1x", tag_of(t, it));
    // One step reaches b1, which has no sibling before it, so the second step goes up to the
    // parent b.
    it.prev_sibling(2);
    EXPECT_EQ("b", tag_of(t, it));
    EXPECT_EQ(0u, it.depth());
}

TEST(AtxTree, SpliceMovesNodes) {
    struct Case {
        const char* what;
        const char* target;
        const char* pos;  // tag, or "end"
        int how;          // 0 before, 1 first children, 2 last children
        const char* want;
    };
    // Each target gets x(x1) and y, three nodes in two top-level subtrees. With end() as the
    // position, all three ways of splicing append at the top level.
    const Case cases[] = {
        {"before a node", "Text:a Text:b", "b", 0,
         "Text\"a\" Text\"x\"(Text\"x1\") Text\"y\" Text\"b\""},
        {"before end()", "Text:a", "end", 0, "Text\"a\" Text\"x\"(Text\"x1\") Text\"y\""},
        {"in front of children", "Text:a(Text:a1)", "a", 1,
         "Text\"a\"(Text\"x\"(Text\"x1\") Text\"y\" Text\"a1\")"},
        {"behind children", "Text:a(Text:a1)", "a", 2,
         "Text\"a\"(Text\"a1\" Text\"x\"(Text\"x1\") Text\"y\")"},
        {"into a node without children", "Text:a", "a", 1,
         "Text\"a\"(Text\"x\"(Text\"x1\") Text\"y\")"},
        {"first children at end()", "Text:a", "end", 1,
         "Text\"a\" Text\"x\"(Text\"x1\") Text\"y\""},
        {"last children at end()", "Text:a", "end", 2,
         "Text\"a\" Text\"x\"(Text\"x1\") Text\"y\""},
        {"into an empty tree", "", "end", 0, "Text\"x\"(Text\"x1\") Text\"y\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cRef<gAtxTree> t = build(c.target);
        // Built anew for each row, because the splice empties it.
        cRef<gAtxTree> other = build("Text:x(Text:x1) Text:y");
        std::size_t before = t->size();
        iter pos = std::string(c.pos) == "end" ? t->end() : at(*t, c.pos);
        if (c.how == 0)
            t->splice_before(pos, *other);
        else if (c.how == 1)
            t->splice_first_children(pos, *other);
        else
            t->splice_last_children(pos, *other);
        EXPECT_EQ(c.want, dump(*t));
        // The three nodes of the other tree are added to the size and taken off its own.
        EXPECT_EQ(before + 3, t->size());
        EXPECT_TRUE(other->empty());
        EXPECT_EQ(0u, other->size());
        EXPECT_EQ("|", walk(*other));
        // The links of the moved nodes hold: both walking orders agree.
        std::string w = walk(*t);
        std::string fwd = w.substr(0, w.find('|'));
        std::string back = w.substr(w.find('|') + 1);
        // Each tag adds itself and one blank to either half, so equal lengths mean that no node is
        // missing or doubled in one direction.
        EXPECT_EQ(fwd.size(), back.size());
        // Both trees' ends are the same slot in their links, never the same position.
        EXPECT_NE(t->end(), other->end());
        EXPECT_EQ(other->end(), other->begin());
    }
}

TEST(AtxTree, MoveRestToEndOf) {
    struct Case {
        const char* what;
        const char* pos;
        const char* target;  // tag, or "end"
        const char* want;
    };
    // The rest is the named node and the siblings behind it, each with its subtree: from a2 on, a2
    // with a21 and a3 move behind b1, and a1 stays. No row has its target inside the nodes that
    // move.
    const Case cases[] = {
        {"middle children", "a2", "b",
         "Text\"a\"(Text\"a1\") Text\"b\"(Text\"b1\" Text\"a2\"(Text\"a21\") Text\"a3\")"},
        {"all children", "a1", "b",
         "Text\"a\" Text\"b\"(Text\"b1\" Text\"a1\" Text\"a2\"(Text\"a21\") Text\"a3\")"},
        {"last child to the top level", "a3", "end",
         "Text\"a\"(Text\"a1\" Text\"a2\"(Text\"a21\")) Text\"b\"(Text\"b1\") Text\"a3\""},
        {"top-level rest into a node", "b", "a21",
         "Text\"a\"(Text\"a1\" Text\"a2\"(Text\"a21\"(Text\"b\"(Text\"b1\"))) Text\"a3\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cRef<gAtxTree> t = build("Text:a(Text:a1 Text:a2(Text:a21) Text:a3) Text:b(Text:b1)");
        const std::size_t size = t->size();
        iter target = std::string(c.target) == "end" ? t->end() : at(*t, c.target);
        // The target comes first and the first node to move second.
        t->move_rest_to_end_of(target, at(*t, c.pos));
        EXPECT_EQ(c.want, dump(*t));
        EXPECT_EQ(size, t->size());
        expect_links_hold(*t);
    }
}

// A node wrapped in each place among its siblings: first, last, in between, alone, at the top
// level. The wrapper takes its place, the node becomes its only child and then its first,
// and after the wrapper goes the links hold all the same.
TEST(AtxTree, WrapInEveryPlaceAmongTheSiblings) {
    const std::string base =
        "Text\"a\"(Text\"a1\" Text\"a2\"(Text\"a21\") Text\"a3\") Text\"b\"(Text\"b1\")";
    struct Case {
        const char* pos;
        const char* subtree;  // the node's subtree as dumped
        std::size_t nodes;    // in it
    };
    const Case cases[] = {
        {"a", "Text\"a\"(Text\"a1\" Text\"a2\"(Text\"a21\") Text\"a3\")", 5},
        {"b", "Text\"b\"(Text\"b1\")", 2},
        {"a1", "Text\"a1\"", 1},
        {"a2", "Text\"a2\"(Text\"a21\")", 2},
        {"a3", "Text\"a3\"", 1},
        {"b1", "Text\"b1\"", 1},
        {"a21", "Text\"a21\"", 1},
    };
    // Replaces the node's subtree within the dump of the whole tree. The closing quote keeps a tag
    // from matching a longer one, so a2 is not taken for a21.
    const auto with = [&](const std::string& sub, const std::string& in_place) {
        std::string want = base;
        return want.replace(want.find(sub), sub.size(), in_place);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        cRef<gAtxTree> t = build("Text:a(Text:a1 Text:a2(Text:a21) Text:a3) Text:b(Text:b1)");
        const std::size_t size = t->size();
        const iter w = t->wrap(at(*t, c.pos), cRef<gAtxSe>(new gAtxSe(Text, "w", 0)));
        EXPECT_EQ("w", (*w)->GetText());
        EXPECT_EQ(with(c.subtree, "Text\"w\"(" + std::string(c.subtree) + ")"), dump(*t));
        expect_links_hold(*t);
        // Appending goes behind the wrapper's last child, so it works only if the wrapped node was
        // linked as both first and last child.
        t->append_child(w, cRef<gAtxSe>(new gAtxSe(Text, "z", 0)));
        EXPECT_EQ(with(c.subtree, "Text\"w\"(" + std::string(c.subtree) + " Text\"z\")"),
                  dump(*t));
        EXPECT_EQ(size + 2, t->size());
        expect_links_hold(*t);
        // Children last to first, from the last top-level node, reach every node once, and
        // the steps back retrace them.
        iter r = t->begin();
        // skip_children from a node that has a next sibling lands on that sibling, so this stays
        // at the top level and stops at its last node.
        while (!r.is_last_sibling())
            r.skip_children();
        const iter last = r;
        // With a1 wrapped, the order is b b1 a a3 a2 a21 w z a1: nine nodes, the seven of the base
        // tree and the two added.
        std::size_t reversed = 0;
        for (; r != t->end(); r.rev_children_next())
            ++reversed;
        EXPECT_EQ(t->size(), reversed);
        // Starts from end(), so the first step back has to find the last node of this order again.
        for (std::size_t n = 0; n < reversed; ++n)
            r.rev_children_prev();
        EXPECT_EQ(last, r);
        // Erasing the wrapper takes the wrapped subtree and z along. For a, five of the seven
        // original nodes go and b with b1 are left.
        t->erase(at(*t, "w"));
        EXPECT_EQ(size - c.nodes, t->size());
        expect_links_hold(*t);
    }
}

TEST(AtxTree, CopySharesElementsAndClearReleasesThem) {
    cRef<gAtxTree> t = build("File:f(Section:s(Unit:u) Section:s2)");
    cRef<gAtxSe> unit = *at(*t, "u");
    // One reference is the tree's and one is held here.
    EXPECT_EQ(2u, unit->refs());
    {
        gAtxTree copy(*t);
        EXPECT_EQ(dump(*t), dump(copy));
        EXPECT_EQ(4u, copy.size());
        EXPECT_EQ(unit.get(), at(copy, "u")->get());
        EXPECT_EQ(3u, unit->refs());
        gAtxTree assigned;
        assigned = copy;
        // Assigning a tree to itself through another name: the elements must neither be released
        // nor counted twice.
        const gAtxTree& same = assigned;
        assigned = same;
        EXPECT_EQ(dump(*t), dump(assigned));
        // Held here and by the three trees t, copy and assigned.
        EXPECT_EQ(4u, unit->refs());
    }
    EXPECT_EQ(2u, unit->refs());
    t->clear();
    EXPECT_TRUE(t->empty());
    EXPECT_EQ(0u, t->size());
    // The handle held here keeps the element alive after its tree has let it go.
    EXPECT_EQ(1u, unit->refs());
}

// The iterator at the node goes on to its next sibling, as a walker's does after the node's
// end; the elements below are released.
TEST(AtxTree, EraseChildrenKeepsTheNodeInPlace) {
    struct Case {
        const char* node;
        const char* want;
        const char* next;  // the node after it once its children are gone
    };
    const Case cases[] = {
        {"s", "File\"f\"(Section\"s\" Section\"s2\"(Unit\"v\"))", "s2"},
        {"s2", "File\"f\"(Section\"s\"(Unit\"u\"(Text\"t\") Unit\"w\") Section\"s2\")", "end"},
        {"u", "File\"f\"(Section\"s\"(Unit\"u\" Unit\"w\") Section\"s2\"(Unit\"v\"))", "w"},
        {"w", "File\"f\"(Section\"s\"(Unit\"u\"(Text\"t\") Unit\"w\") Section\"s2\"(Unit\"v\"))",
         "s2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        cRef<gAtxTree> t =
            build("File:f(Section:s(Unit:u(Text:t) Unit:w) Section:s2(Unit:v))");
        // A second reference to the deepest element, to see whether erasing releases it.
        cRef<gAtxSe> leaf = *at(*t, "t");
        const std::size_t size = t->size();
        iter it = at(*t, c.node);
        // Counted before the erase, from the first node behind the subtree. The loop steps before
        // it tests, so the node itself is not counted: for s it finds u, t and w, which makes 3.
        const std::size_t below = [&] {
            iter end = it;
            end.skip_children();
            std::size_t n = 0;
            for (iter i = it; ++i != end;)
                ++n;
            return n;
        }();
        t->erase_children(it);
        EXPECT_EQ(c.want, dump(*t));
        EXPECT_EQ(size - below, t->size());
        EXPECT_FALSE(it.has_children());
        it.skip_children();
        EXPECT_EQ(c.next, tag_of(*t, it));
        // t lies under u, which lies under s, so erasing below either of them leaves only the
        // reference held here. In the other rows the tree still has its own.
        EXPECT_EQ(std::string(c.node) == "s" || std::string(c.node) == "u" ? 1u : 2u, leaf->refs());
        expect_links_hold(*t);
    }
}

TEST(AtxTree, DeepTreesNeedNoRecursion) {
    // Built bottom-up by splicing, which costs nothing per level.
    auto t = std::make_unique<gAtxTree>();
    // Each round makes a single node and hangs the whole tree so far below it. The splice empties
    // the old tree, so little is left to destroy when t is replaced.
    for (int i = 0; i < 200000; ++i) {
        auto up = std::make_unique<gAtxTree>();
        up->append_child(up->end(), cRef<gAtxSe>(new gAtxSe(Text, gString(), 0)));
        up->splice_last_children(up->begin(), *t);
        t = std::move(up);
    }
    gAtxTree copy(*t);
    EXPECT_EQ(200000u, copy.size());
    iter it = copy.end();
    // In a chain the last node in preorder is the deepest, with 199999 ancestors among 200000
    // nodes.
    --it;
    EXPECT_EQ(199999u, it.depth());
    // Copying and releasing go over every level, and one call per level could use up the stack at
    // this depth.
    t->clear();
    EXPECT_EQ(0u, t->size());
}

// Selects the search that a row of the table below runs.
enum class Op { find, find_next, from_to, rev_find, rev_from_to, subtree, this_level, up };

TEST(AtxTree, Searches) {
    cRef<gAtxTree> t =
        build("File:f(Section:s(Unit:u1(Hdline:h1 Text:t1) Unit:u2(Hdline:h2)) Section:s2)");
    // An empty from or to means that the search does not use it. The last field is where the
    // iterator has to stand afterwards, on a miss as well.
    struct Case {
        Op op;
        const char* sym;
        const char* from;
        const char* to;
        bool found;
        const char* at;
    };
    // A range takes in from but not to, in both directions: Unit from u2 is found at u2, and
    // Section from u2 to s2 misses s2. On a miss the iterator stands at to going forward and at
    // from going backward. FindNext starts behind its node, while SubtreeFind includes it and on a
    // miss stops at the first node behind the subtree. UpFind looks at ancestors only.
    // ThisLevelFind runs from its node to the end of the parent's subtree, so from t1 it misses
    // h1, which comes earlier.
    const Case cases[] = {
        {Op::find, "Hdline", "", "", true, "h1"},
        {Op::find, "Cref", "", "", false, "end"},
        {Op::find_next, "Hdline", "h1", "", true, "h2"},
        {Op::find_next, "Hdline", "h2", "", false, "end"},
        {Op::find_next, "Section", "s2", "", false, "end"},
        {Op::find_next, "Section", "s", "", true, "s2"},
        {Op::from_to, "Hdline", "u2", "s2", true, "h2"},
        {Op::from_to, "Unit", "u2", "s2", true, "u2"},
        {Op::from_to, "Hdline", "t1", "u2", false, "u2"},
        {Op::rev_find, "Hdline", "", "", true, "h2"},
        {Op::rev_find, "File", "", "", true, "f"},
        {Op::rev_find, "Cref", "", "", false, "f"},
        {Op::rev_from_to, "Hdline", "f", "u2", true, "h1"},
        {Op::rev_from_to, "Unit", "u2", "s2", true, "u2"},
        {Op::rev_from_to, "Section", "u2", "s2", false, "u2"},
        {Op::rev_from_to, "Hdline", "t1", "u2", false, "t1"},
        {Op::subtree, "Hdline", "u2", "", true, "h2"},
        {Op::subtree, "Unit", "u2", "", true, "u2"},
        {Op::subtree, "Text", "u2", "", false, "s2"},
        {Op::subtree, "Text", "s2", "", false, "end"},
        {Op::this_level, "Hdline", "u1", "", true, "h1"},
        {Op::this_level, "Hdline", "u2", "", true, "h2"},
        {Op::this_level, "Hdline", "t1", "", false, "u2"},
        {Op::this_level, "Text", "s", "", true, "t1"},
        {Op::this_level, "Cref", "s", "", false, "end"},
        {Op::up, "Section", "h2", "", true, "s"},
        {Op::up, "File", "h1", "", true, "f"},
        {Op::up, "Hdline", "h1", "", false, "end"},
        {Op::up, "File", "f", "", false, "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sym) + " from " + c.from);
        gAtxSym sym = atxtest::sym_of(c.sym);
        // An empty tag turns into end(), so at() is not asked for a node that does not exist.
        iter from = *c.from ? at(*t, c.from) : t->end();
        iter to = *c.to ? at(*t, c.to) : t->end();
        iter it = t->begin();
        bool found = false;
        switch (c.op) {
        case Op::find: found = t->Find(sym, it); break;
        case Op::find_next: found = t->FindNext(sym, it, from); break;
        case Op::from_to: found = t->FindFromTo(sym, it, from, to); break;
        case Op::rev_find: found = t->RevFind(sym, it); break;
        case Op::rev_from_to: found = t->RevFindFromTo(sym, it, from, to); break;
        case Op::subtree: found = t->SubtreeFind(sym, it, from); break;
        case Op::this_level: found = t->ThisLevelFind(sym, it, from); break;
        case Op::up: found = t->UpFind(sym, it, from); break;
        }
        EXPECT_EQ(c.found, found);
        EXPECT_EQ(c.at, tag_of(*t, it));
    }

    // The usual enumeration of one symbol.
    std::string all;
    iter it;
    // The same iterator is both result and starting point, so FindNext has to read where it starts
    // before it writes the result.
    for (bool f = t->Find(Hdline, it); f; f = t->FindNext(Hdline, it, it))
        all += std::string((*it)->GetText()) + " ";
    EXPECT_EQ("h1 h2 ", all);

    // At the top level the range is the subtree of pos alone.
    cRef<gAtxTree> top = build("Unit:a(Hdline:x) Unit:b(Hdline:y)");
    EXPECT_TRUE(top->ThisLevelFind(Hdline, it, at(*top, "a")));
    EXPECT_EQ("x", tag_of(*top, it));
    // x lies under a, so the range ends with a's subtree, at b. The parent is not part of it, or
    // the Unit a would be found.
    EXPECT_FALSE(top->ThisLevelFind(Unit, it, at(*top, "x")));
    EXPECT_EQ("b", tag_of(*top, it));
    EXPECT_FALSE(top->ThisLevelFind(Cref, it, at(*top, "a")));
    EXPECT_EQ("b", tag_of(*top, it));

    gAtxTree empty;
    EXPECT_FALSE(empty.Find(Unit, it));
    // The iterator still stood in another tree, and the ends of two trees differ, so even a miss
    // has to set it to this tree.
    EXPECT_EQ(empty.end(), it);
    EXPECT_FALSE(empty.RevFind(Unit, it));
    EXPECT_EQ(empty.end(), it);
}

TEST(AtxTree, OutfileReportsAMissingName) {
    atxtest::LogCapture capture;
    cRef<gAtxTree> named = build("File(DocInfo(Outfile))");
    gAtxTree::iterator o;
    // ASSERT, because the node is dereferenced next.
    ASSERT_TRUE(named->Find(Outfile, o));
    (*o)->SetParm(0, "out");
    // A name that is present comes back without any message being logged.
    EXPECT_EQ("out", named->outfile());
    EXPECT_EQ("", capture.got);

    (*o)->SetParm(0, "");
    // An empty parameter counts as no name, just as a tree without an Outfile node does below.
    // Both return an empty string and report the error, hence the count of 2.
    EXPECT_EQ("", named->outfile());
    EXPECT_EQ("", build("File")->outfile());
    EXPECT_EQ(2, Msg::log.err_count());
    // The '|' stands between the captured messages.
    EXPECT_EQ("ERROR 1501: No output file name specified.|"
              "ERROR 1501: No output file name specified.",
              capture.lines());
}

}  // namespace
