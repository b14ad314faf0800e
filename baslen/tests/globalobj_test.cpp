/*
 * Checks that objects derived from gGlobalObj join the list in Global::objects() when constructed,
 * get init() and reset() in that order, and leave the list when destroyed. Recorder appends its
 * calls to one shared string, which a test clears just before the calls it wants to see. The
 * static Recorder S is registered before any test runs, so it leads the expected texts.
 */
#include "baslen/globalobj.h"

#include <gtest/gtest.h>

#include <string>

#include "core/csignal.h"

namespace {

std::string calls;

class Recorder : public gGlobalObj {
public:
    explicit Recorder(char name) : name_(name) {}
    Recorder(const Recorder& other) : gGlobalObj(other), name_(other.name_) {}
    // The name is not assigned: a target keeps its own.
    Recorder& operator=(const Recorder& other) {
        gGlobalObj::operator=(other);
        return *this;
    }
    void init() override { calls += std::string("init ") + name_ + "; "; }
    void reset() override { calls += std::string("reset ") + name_ + "; "; }

private:
    char name_;
};

// Registered during static initialisation, like the database's tables.
Recorder static_object('S');

TEST(GlobalObjects, InitAndResetInRegistrationOrder) {
    Recorder a('A'), b('B'), c('C');
    calls.clear();
    Global::objects().init();
    EXPECT_EQ("init S; init A; init B; init C; ", calls);
    calls.clear();
    Global::objects().reset();
    EXPECT_EQ("reset S; reset A; reset B; reset C; ", calls);
}

TEST(GlobalObjects, InitRunsOnSigInit) {
    Recorder a('A');
    calls.clear();
    sig_init.emit();
    EXPECT_EQ("init S; init A; ", calls);
}

TEST(GlobalObjects, CopiesDoNotRegisterAndDeadObjectsLeave) {
    const std::size_t before = Global::objects().size();
    {
        Recorder a('A');
        Recorder copy(a);
        copy = a;
        // Two Recorders are alive here but only one was added, since neither the copy nor the
        // assignment registers.
        EXPECT_EQ(before + 1, Global::objects().size());
    }
    EXPECT_EQ(before, Global::objects().size());
    calls.clear();
    Global::objects().reset();
    EXPECT_EQ("reset S; ", calls);
}

}  // namespace
