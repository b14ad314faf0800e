#include "baslen/progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Progress : public ::testing::Test {
protected:
    void SetUp() override {
        Baslen::SetStatusSink([this](const gString& text) { shown.push_back(text); });
    }
    void TearDown() override { Baslen::SetStatusSink(nullptr); }
    std::vector<std::string> shown;
};

TEST_F(Progress, LineAfterEveryChange) {
    gProgress p(3);
    p.set_text("Parsing ");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(1, p.step(1));
    EXPECT_EQ("Parsing 33%", shown.back());
    p.step(1);
    EXPECT_EQ(3, p.step(1));
    EXPECT_EQ("Parsing 100%", shown.back());
    EXPECT_EQ(3, p.total(0));
    EXPECT_EQ("Parsing 0%", shown.back());
    EXPECT_EQ(0, p.total(8));
    EXPECT_EQ(3, p.pos(2));
    EXPECT_EQ("Parsing 25%", shown.back());
    EXPECT_EQ(10, p.inc_total(2));
    EXPECT_EQ("Parsing 20%", shown.back());
    EXPECT_EQ(7u, shown.size());
    EXPECT_EQ("Parsing 20%", std::string(Baslen::GetStatus()));
}

// Thousands of steps (the pages of a large manual) reach the window as the changes of their
// line only; a status the run keeps is shown each time it is set.
TEST_F(Progress, OnlyAChangedLineIsShown) {
    gProgress p(100000);
    p.set_text("Writing ");
    for (int i = 0; i < 2000; ++i)
        p.step(1);
    EXPECT_EQ((std::vector<std::string>{"Writing 0%", "Writing 1%", "Writing 2%"}), shown);
    Baslen::SetStatus("Done", true);
    Baslen::SetStatus("Done", true);
    EXPECT_EQ(5u, shown.size());
}

TEST_F(Progress, CopiesCarryEveryMember) {
    gProgress p(100);
    p.set_text("x ");
    p.pos(5);
    gProgress q = p;
    EXPECT_EQ(100, q.total());
    EXPECT_EQ(5, q.pos());
    EXPECT_EQ("x 5%", std::string(q.line()));
}

TEST_F(Progress, StatusRemembersOnlyWhenAsked) {
    Baslen::SetStatus("Analysing...", true);
    gProgress p(2);
    p.step(1);
    EXPECT_EQ("50%", std::string(Baslen::GetStatus()));
    EXPECT_EQ("Analysing...", std::string(Baslen::GetRememberedStatus()));
}

TEST(Status, WithoutSinkTheTextIsOnlyRecorded) {
    Baslen::SetStatusSink(nullptr);
    Baslen::SetStatus("quiet", false);
    EXPECT_EQ("quiet", std::string(Baslen::GetStatus()));
}

}  // namespace
