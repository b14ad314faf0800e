// exempt: a test program (links GoogleTest)
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <unistd.h>

bool make_fixture(const std::string& path);

TEST(Fixture, Makes) {
    // The process id keeps test programs running at the same time off each other's file.
    const std::string p = "/tmp/fscalls-fixture-" + std::to_string(::getpid());
    EXPECT_TRUE(make_fixture(p));
    // Cleans up, and also proves the file was made: remove returns false when nothing was there.
    EXPECT_TRUE(std::filesystem::remove(p));
}
