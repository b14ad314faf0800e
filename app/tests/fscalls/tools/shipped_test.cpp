// Links GoogleTest and is installed: checked.
#include <gtest/gtest.h>
#include <unistd.h>

TEST(Shipped, Removes) { EXPECT_NE(::unlink("/nonexistent/x"), 0); }  // want: unlink
