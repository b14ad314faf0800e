/*
 * Loads real test libraries and follows a module from loading to release. cModule::load finds or
 * opens a library, the library registers its factories while it loads, and the repository
 * functions then find them by name. Load and usage counts decide when unload may free the library.
 * The tests share the process and its repositories, so each has to undo its own loads, or the next
 * one starts with wrong counts. The sink catches the messages that a failed load or a duplicate
 * name prints.
 */
#include "core/cmodule.h"

#include <gtest/gtest.h>

#include <string>

#include "core/crepo.h"
#include "module/testmodule.h"
#include "outsink.h"
#include "platform/dynlib.h"
#include "platform/process.h"

namespace {

std::string lib_path(const std::string& sub) { return platform::program_dir() + sub; }

// Registrations are grouped by C++ type, so the test libraries and this program must use the same
// cTestFactory declaration to meet in one list.
cRepositoryList* factories() { return cRepoImpl::get(typeid(cTestFactory)); }

class ModuleTest : public testing::Test {
protected:
    void SetUp() override {
        OutSink::first_idle();
        // Drops what was printed before, so each test compares only its own messages.
        sink.clear();
    }
    OutSink sink;
};

TEST_F(ModuleTest, BadNamesLoadNothing) {
    // An empty name fails without a message, and so does a well-formed name with no library behind
    // it, checked at the end. Only a malformed name is reported.
    EXPECT_EQ(nullptr, cModule::load(""));
    EXPECT_EQ("", sink.all());
    // A module name may not carry a path: separators of either kind, a drive and ".." are refused
    // before a library is opened.
    const char* bad[] = {"../QlTestModule", "sub/QlTestModule", "x:\\dir\\QlTestModule.DLL",
                         "..", "/tmp/QlTestModule"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        sink.clear();
        EXPECT_EQ(nullptr, cModule::load(name));
        EXPECT_EQ("Invalid module name: " + std::string(name) + "\n", sink.all());
    }
    sink.clear();
    EXPECT_EQ(nullptr, cModule::load("NoSuchModule"));
    EXPECT_EQ("", sink.all());
}

// The module registers its factory while it loads, its set-up entry runs once, and the
// library is freed when the last load is undone.
TEST_F(ModuleTest, LoadRegistersAndUnloadFrees) {
    const std::string path = lib_path("/libQlTestModule.so");
    // Asserted because a library left over from another test would spoil the counts below.
    ASSERT_FALSE(platform::dynlib_is_loaded(path));
    cModule* m = cModule::load("QlTestModule");
    ASSERT_NE(nullptr, m);
    EXPECT_TRUE(platform::dynlib_is_loaded(path));
    EXPECT_EQ("QlTestModule", m->name());
    EXPECT_EQ("QlTestModule", m->basename());
    EXPECT_EQ(1, m->loadcount());
    EXPECT_EQ(0, m->usage());
    EXPECT_NE(nullptr, m->handle());
    EXPECT_NE(0u, m->id());

    cRepositoryEntry* f = cRepoImpl::find(factories(), "QlTestModuleFactory");
    ASSERT_NE(nullptr, f);
    // The entry remembers the module that registered it, which allows the factory to disappear
    // together with its library.
    EXPECT_EQ(m, cRepoImpl::module(f));
    EXPECT_STREQ("QlTestModule", static_cast<cTestFactory*>(cRepoImpl::ptr(f))->made_by());
    cRepositoryEntry* setup = cRepoImpl::find(factories(), "QlTestModuleSetup");
    ASSERT_NE(nullptr, setup);
    EXPECT_EQ(1, *static_cast<int*>(cRepoImpl::ptr(setup)));
    EXPECT_EQ(m, cRepoImpl::find(cRepoImpl::get(typeid(cModule)), "QlTestModule")->ptr);

    // A second load finds the module; the set-up entry does not run again.
    EXPECT_EQ(m, cModule::load("QlTestModule.dll"));
    EXPECT_EQ(2, m->loadcount());
    EXPECT_EQ(1, *static_cast<int*>(cRepoImpl::ptr(setup)));

    // The count goes from 2 to 1. unload returns true only when the module really goes, so false
    // is no error here.
    EXPECT_FALSE(m->unload());
    EXPECT_TRUE(platform::dynlib_is_loaded(path));
    {
        // While a cModuleUse exists, the usage count keeps the code in memory. The refused unload
        // does not use up the last load, as the call after the block still succeeds.
        cModuleUse use(m);
        EXPECT_EQ(1, m->usage());
        EXPECT_FALSE(m->canunload());
        EXPECT_FALSE(m->unload());
    }
    EXPECT_TRUE(m->canunload());
    EXPECT_TRUE(m->unload());  // m is gone now
    // From here on only names and paths are used, since m, f and setup have gone with the library.
    EXPECT_FALSE(platform::dynlib_is_loaded(path));
    EXPECT_EQ(nullptr, cRepoImpl::find(factories(), "QlTestModuleFactory"));
    EXPECT_EQ(nullptr, cRepoImpl::find(cRepoImpl::get(typeid(cModule)), "QlTestModule"));
    EXPECT_EQ("", sink.all());
}

// A library that makes its own module object: that object is the module, found again by the
// base name it was loaded under. This one lives in the modules/ folder.
TEST_F(ModuleTest, ModuleMadeByTheLibrary) {
    const std::string path = lib_path("/modules/libQlTestOwnModule.so");
    cModule* m = cModule::load("QlTestOwnModule");
    ASSERT_NE(nullptr, m);
    EXPECT_EQ("QlOwnName", m->name());
    EXPECT_EQ("QlTestOwnModule", m->basename());
    EXPECT_EQ("made by the module itself", m->comment());
    EXPECT_EQ(1, m->loadcount());
    EXPECT_EQ(m, cModule::load("QlTestOwnModule"));
    // Both the module's own name and the base name of its file lead to the same object, and either
    // way counts as a load. Three loads therefore need three calls of unload.
    EXPECT_EQ(m, cModule::load("QlOwnName"));
    EXPECT_EQ(3, m->loadcount());
    EXPECT_EQ(m, cRepoImpl::module(cRepoImpl::find(factories(), "QlTestOwnModuleFactory")));
    EXPECT_FALSE(m->unload());
    EXPECT_FALSE(m->unload());
    EXPECT_TRUE(m->unload());
    EXPECT_FALSE(platform::dynlib_is_loaded(path));
    EXPECT_EQ(nullptr, cRepoImpl::find(cRepoImpl::get(typeid(cModule)), "QlOwnName"));
}

TEST_F(ModuleTest, RepositoryNameLoadsModuleAfterColon) {
    // The part after the colon names the module to load if the factory is not registered yet. The
    // load made on the way counts, so the test has to undo it.
    cRepositoryEntry* f = cRepoImpl::find(factories(), "QlTestModuleFactory:QlTestModule");
    ASSERT_NE(nullptr, f);
    EXPECT_STREQ("QlTestModule", static_cast<cTestFactory*>(cRepoImpl::ptr(f))->made_by());
    cModule* m = cRepoImpl::module(f);
    EXPECT_EQ("QlTestModule", m->name());
    // Found now without loading again.
    EXPECT_EQ(f, cRepoImpl::find(factories(), "QlTestModuleFactory:QlTestModule"));
    EXPECT_EQ(1, m->loadcount());
    EXPECT_TRUE(m->unload());
    // A module that does not hold the name: loaded, looked at, still nothing.
    EXPECT_EQ(nullptr, cRepoImpl::find(factories(), "Absent:QlTestModule"));
    cModule* again = cModule::load("QlTestModule");
    ASSERT_NE(nullptr, again);
    // The failed search left its module loaded with a count of 1, and the explicit load makes it
    // 2. Two calls of unload are needed to get rid of it.
    EXPECT_EQ(2, again->loadcount());
    EXPECT_FALSE(again->unload());
    EXPECT_TRUE(again->unload());
}

TEST_F(ModuleTest, MainModule) {
    cModule* main = cGetMainModule();
    EXPECT_EQ("orvanta", main->name());
    EXPECT_EQ("orvanta main module", main->comment());
    // -1 marks a module whose loads are not counted. Loading it by name just finds it, and unload
    // always refuses.
    EXPECT_EQ(-1, main->loadcount());
    EXPECT_EQ(0, main->usage());
    EXPECT_EQ(main, cModule::load("orvanta"));
    EXPECT_EQ(-1, main->loadcount());
    EXPECT_FALSE(main->unload());
    EXPECT_FALSE(main->canunload());
}

// A second module of a taken name stays unregistered, and its end leaves the first one's
// entry alone.
TEST_F(ModuleTest, DuplicateModuleReleasesOnlyItsOwnEntry) {
    cRepositoryList* modules = cRepoImpl::get(typeid(cModule));
    cModule first("Twin", "first");
    {
        cModule second("Twin", "second");
        EXPECT_NE(std::string::npos, sink.all().find("already defined:Twin"));
        // The copy bears the taken name too, so it stays unregistered as well. Its reference count
        // starts at 1 and is not taken from the source.
        cModule copy(first);
        EXPECT_EQ("Twin", copy.name());
        EXPECT_EQ(1u, copy.refs());
    }
    // Both duplicates have ended by now, and the entry must still point to the first module.
    cRepositoryEntry* e = cRepoImpl::find(modules, "Twin");
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(&first, cRepoImpl::ptr(e));
}

TEST_F(ModuleTest, FixedModuleIsNotUseCounted) {
    // The third argument makes the module fixed: usage stays at -1 whatever cModuleUse does, and
    // unload is refused.
    cModule fixed("Fixed", "", true);
    EXPECT_EQ(-1, fixed.usage());
    cModuleUse use(fixed);
    EXPECT_EQ(-1, fixed.usage());
    EXPECT_FALSE(fixed.unload());
    cModule counted("Counted");
    cModuleUse a(counted);
    cModuleUse b(fixed);
    // The assignment gives up the fixed module and takes over a's. Now a and b both hold
    // `counted`, which makes 2.
    b = a;
    EXPECT_EQ(2, counted.usage());
}

}  // namespace
