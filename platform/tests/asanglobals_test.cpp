// The sanitized build registers only our own globals with ASan, not the compiler's records of
// its UBSan checks (cmake/asan_globals.cpp): a read past one of ours must still be caught.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
namespace {

int table[4] = {1, 2, 3, 4};
const char word[] = "abc";

template <typename T>
T read_at(const T* p, int i) {
  const T* volatile q = p;
  return q[i];
}

}  // namespace

TEST(SanitizedBuild, AReadPastAGlobalOfOursIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(read_at(table, 3), 4);
  EXPECT_DEATH(read_at(table, 4), "global-buffer-overflow");
  EXPECT_EQ(read_at(word, 3), '\0');
  EXPECT_DEATH(read_at(word, 4), "global-buffer-overflow");
  EXPECT_DEATH(read_at("xyz", 5), "global-buffer-overflow");
}
#endif
