// A limit of the process that a run cannot meet is refused at the start, named as that limit
// with its value and what the run needs, before the output folder is touched; never blamed on
// the temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::copy_example;
using wholerun::count;
using wholerun::QlRun;

// A file-size limit (ulimit -f) below what the run's first temporary file takes: the earlier
// manual stays whole, the message names the limit in KiB (as ulimit -f counts), and says
// nothing of TMPDIR. At that size the start lets the run go on.
TEST(StartLimits, AFileSizeLimitBelowTheRunsFirstFileIsNamed) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string out = proj + "/out";
    QlRun first(dir);
    ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm"}), 0) << first.log;
    const std::string before = testsupport::read_file(out + "/htm/index.htm");
    const auto files = [&] {
        return std::distance(fs::recursive_directory_iterator(out),
                             fs::recursive_directory_iterator());
    };
    const auto had = files();
    for (const long long kib : {0LL, 1LL, 16LL, 31LL}) {
        SCOPED_TRACE("ulimit -f " + std::to_string(kib));
        QlRun run(dir);
        run.file_size_limit = kib * 1024;
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf"}), 1) << run.log;
        EXPECT_EQ(count(run.log, "The file-size limit (ulimit -f) is " + std::to_string(kib) +
                                     " KiB, and a run's files take at least 32 KiB: raise it. "
                                     "The analysis did not start, and nothing was removed."),
                  1)
            << run.log;
        EXPECT_EQ(count(run.log, "TMPDIR"), 0) << run.log;
        EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
        EXPECT_EQ(testsupport::read_file(out + "/htm/index.htm"), before);
        EXPECT_EQ(files(), had);
    }
    QlRun run(dir);
    run.file_size_limit = 32 * 1024;
    run.run({proj + "/shapes.qlp", "htm"});
    EXPECT_EQ(count(run.log, "The file-size limit (ulimit -f) is"), 0) << run.log;
    EXPECT_EQ(count(run.log, "TMPDIR"), 0) << run.log;
    EXPECT_GE(count(run.log, "Analyzing"), 1) << run.log;
}

}  // namespace
