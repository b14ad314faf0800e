/*
 * Tests the repository, which files named entries in one list per type and can load modules to
 * find missing ones. Entries are made by create, looked up by find and given back by release; the
 * lists outlast a single test, so tests have to take out what they put in. Error texts go to a
 * sink that the fixture clears before a test, and an empty sink shows that an operation went
 * through quietly.
 */
#include "core/crepo.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cmodule.h"
#include "outsink.h"
#include "platform/dynlib.h"
#include "platform/process.h"

namespace {

// Empty types that serve as keys: what counts is their typeid, which picks the list.
struct Shape {};
struct Other {};

class RepoTest : public testing::Test {
protected:
    void SetUp() override {
        OutSink::first_idle();
        sink.clear();
    }
    OutSink sink;
};

// Registers under a name for as long as it lives, as registering objects do.
struct Registered {
    Registered(const std::string& n, const std::string& comment) : name(n) {
        // create gives null when the name is already taken, and entry keeps that answer for the
        // tests.
        entry = cRepoImpl::create(cRepoImpl::get(typeid(Shape)), name, this, typeid(Shape),
                                  typeid(Registered), comment);
    }
    // Looks the entry up again by name instead of using entry, which is null after a refusal.
    ~Registered() { cRepoImpl::release(cRepoImpl::find(cRepoImpl::get(typeid(Shape)), name)); }
    std::string name;
    cRepositoryEntry* entry;
};

TEST_F(RepoTest, OneListPerTypeName) {
    cRepositoryList* a = cRepoImpl::get(typeid(Shape));
    EXPECT_EQ(a, cRepoImpl::get(typeid(Shape)));
    EXPECT_NE(a, cRepoImpl::get(typeid(Other)));
    EXPECT_EQ(97u, a->slot_count());
}

TEST_F(RepoTest, CreateFindRelease) {
    cRepositoryList* list = cRepoImpl::get(typeid(Shape));
    {
        Registered circle("circle", "round");
        ASSERT_NE(nullptr, circle.entry);
        cRepositoryEntry* e = cRepoImpl::find(list, "circle");
        // find gives back the very entry create made, and ptr leads from it to the registering
        // object.
        EXPECT_EQ(circle.entry, e);
        EXPECT_EQ(&circle, cRepoImpl::ptr(e));
        EXPECT_EQ("circle", cRepoImpl::name(e));
        EXPECT_EQ("round", cRepoImpl::comment(e));
        EXPECT_EQ(typeid(Shape), cRepoImpl::type(e));
        EXPECT_EQ(typeid(Registered), cRepoImpl::derivedtype(e));
        EXPECT_EQ(cGetMainModule(), cRepoImpl::module(e));
    }
    // The object's destructor released the entry at the end of the block.
    EXPECT_EQ(nullptr, cRepoImpl::find(list, "circle"));
    EXPECT_EQ("", sink.all());
}

TEST_F(RepoTest, DuplicateNameIsRefused) {
    Registered first("square", "first one");
    Registered second("square", "second one");
    // The second registration gets no entry, and the first keeps its name, entry and object
    // pointer.
    EXPECT_EQ(nullptr, second.entry);
    EXPECT_EQ(first.entry, cRepoImpl::find(cRepoImpl::get(typeid(Shape)), "square"));
    EXPECT_EQ(&first, cRepoImpl::ptr(first.entry));
    // The message names the type and both comments, the refused one first, so the two places that
    // registered can be told apart.
    EXPECT_EQ(
        "error: repository entry already defined:square:type '(anonymous namespace)::Shape'"
        ":comment 'second one' old 'first one'\n",
        sink.all());
}

TEST_F(RepoTest, ReleaseOfForeignEntryIsRefused) {
    cRepositoryList* list = cRepoImpl::get(typeid(Shape));
    int object = 0;
    // Filed under Shape but claiming the base type Other: its release cannot find it.
    cRepositoryEntry* e =
        cRepoImpl::create(list, "odd", &object, typeid(Other), typeid(int), "");
    ASSERT_NE(nullptr, e);
    // release goes by the entry's base type, so it searches the list for Other while the entry
    // sits in the one for Shape. It reports this and leaves the entry where it is.
    cRepoImpl::release(e);
    EXPECT_EQ("error:inconsistent repository\n", sink.all());
    EXPECT_EQ(e, cRepoImpl::find(list, "odd"));
    cRepoImpl::release(nullptr);
    // Takes the entry out through the list that really holds it; otherwise "odd" would stay there
    // with a pointer to a dead local.
    list->erase(e);
}

TEST_F(RepoTest, NullEntryAnswers) {
    EXPECT_EQ("unknown", cRepoImpl::name(nullptr));
    // The call on null yields something assignable, but the next call answers "unknown" again, so
    // one caller's write does not reach another. ptr behaves the same way below.
    cRepoImpl::comment(nullptr) = "changed";
    EXPECT_EQ("unknown", cRepoImpl::comment(nullptr));
    int x = 0;
    cRepoImpl::ptr(nullptr) = &x;
    EXPECT_EQ(nullptr, cRepoImpl::ptr(nullptr));
    EXPECT_EQ(typeid(dummyclass), cRepoImpl::type(nullptr));
    EXPECT_EQ(typeid(dummyclass), cRepoImpl::derivedtype(nullptr));
    EXPECT_EQ(cGetMainModule(), cRepoImpl::module(nullptr));
    EXPECT_EQ(nullptr, cRepoImpl::begin(nullptr));
    EXPECT_EQ(nullptr, cRepoImpl::next(nullptr));
    EXPECT_EQ(nullptr, cRepoImpl::find(nullptr, "x"));
    EXPECT_EQ(nullptr, cRepoImpl::create(nullptr, "x", nullptr, typeid(int), typeid(int), ""));
}

TEST_F(RepoTest, IterationInCreationOrder) {
    cRepositoryList* list = cRepoImpl::get(typeid(Other));
    std::vector<std::string> names = {"m", "c", "x", "a"};
    for (const std::string& n : names)
        cRepoImpl::create(list, n, nullptr, typeid(Other), typeid(Other), "");
    // An entry from the middle is taken out, so the walk has to close the gap: m, c, x, a becomes
    // m, x, a.
    cRepoImpl::release(cRepoImpl::find(list, "c"));
    std::string seen;
    for (cRepositoryEntry* e = cRepoImpl::begin(list); e != cRepoImpl::end(list);
         e = cRepoImpl::next(e))
        seen += cRepoImpl::name(e);
    // Creation order, not sorted: sorting would give "amx".
    EXPECT_EQ("mxa", seen);
    cRepositoryEntry* last = cRepoImpl::find(list, "a");
    EXPECT_EQ(cRepoImpl::find(list, "x"), cRepoImpl::prev(last));
    EXPECT_EQ(nullptr, cRepoImpl::prev(cRepoImpl::begin(list)));
    // These entries have no owner that releases them, so the list is emptied by hand.
    list->clear();
}

TEST_F(RepoTest, ColonNamesThePartBefore) {
    cRepositoryList* list = cRepoImpl::get(typeid(Shape));
    Registered tri("triangle", "");
    // Registered: the module after the colon is not loaded.
    EXPECT_EQ(tri.entry, cRepoImpl::find(list, "triangle:QlTestModule"));
    EXPECT_FALSE(platform::dynlib_is_loaded(platform::program_dir() + "/libQlTestModule.so"));
    // An empty module name loads nothing.
    EXPECT_EQ(nullptr, cRepoImpl::find(list, "hexagon:"));
    // A failed lookup is not an error in itself: nothing is printed for the unknown "hexagon"
    // either.
    EXPECT_EQ("", sink.all());
}

// A name that ends in a colon: findorload finally loads a module named like the key.
TEST_F(RepoTest, FindOrLoadTriesModuleNamedLikeTheKey) {
    cRepositoryList* modules = cRepoImpl::get(typeid(cModule));
    cRepositoryEntry* e = cRepoImpl::findorload(modules, "QlTestModule:", "");
    ASSERT_NE(nullptr, e);
    auto* m = static_cast<cModule*>(cRepoImpl::ptr(e));
    EXPECT_EQ("QlTestModule", m->name());
    // The module must not stay loaded, as ColonNamesThePartBefore checks that it is not, and tests
    // may run repeatedly or in another order.
    EXPECT_TRUE(m->unload());
    // An empty name finds nothing, even with a module name beside it.
    EXPECT_EQ(nullptr, cRepoImpl::findorload(modules, "", "QlTestModule"));
    EXPECT_EQ(nullptr, cRepoImpl::findorload(nullptr, "x", ""));
}

TEST(OutsideCounts, SameWordUntilPut) {
    int object = 0;
    cShared* w = cGetShared(&object);
    EXPECT_EQ(1u, w->refs());
    w->incref();
    EXPECT_EQ(w, cGetShared(&object));
    EXPECT_EQ(2u, cGetShared(&object)->refs());
    // The count is 2 at this point, yet the entry goes: cPutShared does not wait for the count to
    // fall, and the next request begins at 1.
    cPutShared(&object);
    EXPECT_EQ(1u, cGetShared(&object)->refs());
    cPutShared(&object);
}

}  // namespace
