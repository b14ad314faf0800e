// A fuzz target's inputs replayed without libFuzzer, in the tests' build: every file named on
// the command line, and every regular file below a folder named, in name order, once through
// the target. CI replays the seeds this way; the fuzz preset is for fuzzing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::string> inputs;

void collect(const std::filesystem::path& path) {
    if (!std::filesystem::is_directory(path)) {
        inputs.push_back(path.string());
        return;
    }
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path))
        if (e.is_regular_file())
            found.push_back(e.path().string());
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
}

TEST(FuzzInputs, EachRunsThroughTheTarget) {
    ASSERT_FALSE(inputs.empty()) << "name the input files or their folders";
    for (const std::string& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // A crash ends the process: the line before its report names the input.
        std::fprintf(stderr, "input %s\n", path.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        collect(argv[i]);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    return RUN_ALL_TESTS();
}
