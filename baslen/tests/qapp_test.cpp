#include "baslen/qapp.h"

#include <gtest/gtest.h>

#include <string>

#include "baslen/filesys.h"

namespace {

TEST(Counter, CountsOn) {
    gCounter c(5);
    EXPECT_EQ(5, c.get_next());
    EXPECT_EQ(6, c.value());
    EXPECT_EQ("6", c.get_next_str());
    EXPECT_EQ(7, c.value());
    EXPECT_EQ("7", c.strval());
    gCounter copy;
    copy = c;
    EXPECT_EQ(7, copy.value());
    c.reset();
    EXPECT_EQ(0, c.value());
    c.value(-3);
    EXPECT_EQ("-3", c.strval());
    EXPECT_EQ(0, gCounter().value());
}

TEST(Qapp, RunStateStartsCleared) {
    EXPECT_FALSE(Qapp::user_break);
    EXPECT_FALSE(Qapp::ana_active);
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_FALSE(Qapp::output_active);
    EXPECT_EQ(100, Qapp::progress.total());
    EXPECT_EQ(0, Qapp::progress.pos());
    EXPECT_EQ("", Qapp::progress.text());
}

}  // namespace
