/*
 * Checks the stop watch and the lists that hold undo entries. An Entry writes a line to the
 * fixture's log when it is undone and when it is deleted, so the log shows both the order of
 * events and who owns what. A list owns the entries it accepts and deletes them, while a refused
 * entry stays with the caller. The lists are locals of the tests and end before the log they write
 * to.
 */
#include "core/cundo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Key : cUndoInfoBase {
    explicit Key(int k) : id(k) {}
    int id;
};

// An entry that belongs to one key, with a cost; it notes its end in a shared log.
struct Entry : cUndo {
    // Keeps both pointers without copying, so the log and the name must outlive the entry.
    Entry(int k, int c, std::vector<std::string>* l, const char* n)
        : key(k), cost(c), log(l), name(n) {}
    ~Entry() override { log->push_back(std::string("deleted ") + name); }
    bool apply(cUndoInfoBase* info) override {
        if (!concerns(info))
            return false;
        log->push_back(std::string("undone ") + name);
        return true;
    }
    bool concerns(cUndoInfoBase* info) override {
        // The cast gives null for a null pointer as well as for another kind of info, so both
        // count as no match.
        auto* k = dynamic_cast<Key*>(info);
        return k && k->id == key;
    }
    cUndo* counterpart() override { return nullptr; }
    int costs() override { return cost; }
    std::string description() const override { return name; }

    int key;
    int cost;
    std::vector<std::string>* log;
    const char* name;
};

TEST(StopWatch, LapMovesTheMark) {
    cStopWatch w;
    EXPECT_GT(cStopWatch::freq, 0.0);
    w();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double lap = w();
    EXPECT_GE(lap, 0.001);
    EXPECT_LT(lap, 1.0);  // generous: only the order of magnitude matters
    double e1 = w.Elapsed();
    double e2 = w.Elapsed();
    EXPECT_LE(e1, e2);  // Elapsed moves nothing
    EXPECT_LT(w(), lap + 1.0);
}

// The watch prints six decimals whatever the stream's precision is, so " s" starts at position 8
// in "0.xxxxxx s". It must then restore the format: with precision 2 the number prints as 1.2,
// whereas a fixed format left behind would give 1.23.
TEST(StopWatch, StreamOutputKeepsFormat) {
    cStopWatch w;
    std::ostringstream os;
    os.precision(2);
    os << w << "|" << 1.23456;
    std::string s = os.str();
    EXPECT_EQ(" s|1.2", s.substr(s.size() - 6));
    EXPECT_EQ(0u, s.find("0."));
    EXPECT_EQ(8u, s.find(" s"));  // 0.xxxxxx
}

class UndoTest : public testing::Test {
protected:
    Entry* make(int key, int cost, const char* name) { return new Entry(key, cost, &log, name); }
    std::vector<std::string> log;
};

TEST_F(UndoTest, InactiveListRefuses) {
    cUndoGlobalList list(true);
    EXPECT_TRUE(list.fActive());
    EXPECT_TRUE(list.fIsUndo());
    list.add(make(1, 1, "a"));
    list.setActive(false);
    EXPECT_EQ(std::vector<std::string>{"deleted a"}, log);
    Entry* e = make(1, 1, "b");
    EXPECT_FALSE(list.add(e));
    EXPECT_EQ(0u, list.size());
    delete e;
    EXPECT_FALSE(cUndoGlobalList(false).fIsUndo());
}

// At two halves, adding "new" drops "old" and leaves half + 5. Adding "huge" then drops nothing,
// though the sum rises to 4 halves + 5. The next add finds that sum, and as "huge" alone is 3
// halves, it goes too.
TEST_F(UndoTest, CostLimitPushesOutOldest) {
    cUndoGlobalList list(true);
    const int half = static_cast<int>(cUndoGlobalList::cost_limit / 2);
    list.add(make(1, half, "old"));
    list.add(make(1, half, "mid"));  // total now exactly at the limit
    EXPECT_TRUE(log.empty());
    list.add(make(1, 5, "new"));
    EXPECT_EQ(std::vector<std::string>{"deleted old"}, log);
    EXPECT_EQ(2u, list.size());

    // One entry above the limit stays until the next add, which pushes out everything older.
    log.clear();
    list.add(make(2, half * 3, "huge"));
    EXPECT_TRUE(log.empty());
    list.add(make(3, 1, "small"));
    EXPECT_EQ((std::vector<std::string>{"deleted mid", "deleted new", "deleted huge"}), log);
    EXPECT_EQ(1u, list.size());
}

TEST_F(UndoTest, FindAndMakeUndo) {
    cUndoGlobalList list(true);
    list.add(make(1, 1, "k1 first"));
    list.add(make(2, 1, "k2"));
    list.add(make(1, 1, "k1 second"));
    Key k1(1), k2(2), k9(9);
    EXPECT_EQ("k1 second", list.find(&k1)->description());
    EXPECT_TRUE(list.fIsUndo(&k2));
    EXPECT_FALSE(list.fIsUndo(&k9));
    EXPECT_EQ(nullptr, list.find(&k9));

    list.makeUndo(&k9);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(3u, list.size());

    // Undoes only the newest entry of this key, then deletes it. The entry of key 2 and the older
    // one of key 1 stay.
    list.makeUndo(&k1);
    EXPECT_EQ((std::vector<std::string>{"undone k1 second", "deleted k1 second"}), log);
    EXPECT_EQ("k1 first", list.find(&k1)->description());

    log.clear();
    cUndo* k2entry = list.find(&k2);
    list.remove(k2entry);
    EXPECT_EQ(std::vector<std::string>{"deleted k2"}, log);
    // Lives on the stack, so a remove that deleted entries it does not hold would break here.
    Entry stranger(5, 1, &log, "stranger");
    list.remove(&stranger);  // not in the list: nothing happens
    EXPECT_EQ(1u, list.size());
}

TEST_F(UndoTest, GlobalLists) {
    EXPECT_TRUE(undoGlobalList.fIsUndo());
    EXPECT_FALSE(redoGlobalList.fIsUndo());
    EXPECT_TRUE(undoGlobalList.fActive());
}

}  // namespace
