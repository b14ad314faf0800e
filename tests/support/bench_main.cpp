// The one main of every benchmark program.
// The libraries take std::cout and std::cerr over for their own message display, so the
// report is written to the C standard streams through buffers of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <ostream>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    __gnu_cxx::stdio_sync_filebuf<char> out_buf(stdout), err_buf(stderr);
    std::ostream out(&out_buf), err(&err_buf);
    // Colour codes only for a terminal, never into a file or a pipe.
    benchmark::ConsoleReporter reporter(isatty(fileno(stdout))
                                            ? benchmark::ConsoleReporter::OO_ColorTabular
                                            : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&err);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    out.flush();
    err.flush();
    return 0;
}
