// Links GoogleTest and is installed by its file: checked.
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);  // want: testing::InitGoogleTest
    return argc > 1 ? ::unlink(argv[1]) : RUN_ALL_TESTS();  // want: unlink
}
// want: testing::UnitTest::GetInstance
// want: testing::UnitTest::Run
