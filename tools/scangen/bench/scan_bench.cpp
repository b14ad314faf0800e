// Scans a few megabytes of generated C-like text, reporting bytes per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "baslen/srcfile.h"
#include "clike_scan.h"

#ifdef QL_HAVE_FLEX
// The two flex scanners, compiled as C++.
extern FILE* fxin;
// Like the ql scanner's lex, returns a nonzero token code per token and 0 at the end of the input.
int fxlex(void);
int fxlex_destroy(void);
extern char* fxtext;
extern FILE* fxfin;
int fxflex(void);
int fxflex_destroy(void);
extern char* fxftext;
#endif

namespace {

// Deterministic text with the mix of a C source: words, numbers, operators, literals,
// comments, indentation and line ends.
std::string make_input(std::size_t size) {
    // Changing an entry in these tables changes the generated text, and with it the token count
    // and check value that the benchmarks report.
    static const char* const words[] = {"int", "return", "static", "const", "x", "value",
                                        "count_of_items", "std", "vector", "i", "_tmp1",
                                        "operator", "while", "struct", "p"};
    static const char* const ops[] = {"==", "!=", "<=", "->", "::", "++", "+=", "<<=",
                                      "(", ")", "{", "}", ";", ",", "*", "&", "=", "<", "."};
    static const char* const lits[] = {"42", "0x1F", "077", "3.14", ".5e-3f", "'a'",
                                       "'\\n'", "\"hello, world\\n\"", "\"a \\\"q\\\"\"", "10UL"};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        // A linear congruential step whose product wraps modulo 2^32, which is well defined for
        // unsigned arithmetic. The fixed seed makes each run scan the same bytes.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat with short periods, so the upper 16 are used.
        // The result lies in 0 to n - 1, and n must not be zero.
        return (seed >> 16) % n;
    };
    std::string s;
    // The size is tested only between lines, so the last line may run past it; the extra 256 bytes
    // leave some room for that.
    s.reserve(size + 256);
    while (s.size() < size) {
        s.append(next(3) * 4, ' ');
        int items = 3 + static_cast<int>(next(10));
        for (int i = 0; i < items; ++i) {
            // Of six equal draws, three give a word, one an operator, one a literal, and the last
            // a comment or nothing with equal chance.
            switch (next(6)) {
            case 0:
            case 1:
            case 2:
                s += words[next(sizeof words / sizeof *words)];
                break;
            case 3:
                s += ops[next(sizeof ops / sizeof *ops)];
                break;
            case 4:
                s += lits[next(sizeof lits / sizeof *lits)];
                break;
            default:
                s += next(2) ? "/* a comment * with stars */" : "";
                break;
            }
            // About one item in three gets no space after it, so neighbours can fuse: "int"
            // followed by "42" reads as int42.
            s += next(3) ? " " : "";
        }
        if (next(8) == 0) s += "// line comment with words and symbols ;:{}";
        s += "\n";
    }
    return s;
}

const std::string& input() {
    // Built on the first call and shared afterwards. 8 << 20 is 8,388,608 bytes, a lower bound for
    // the length.
    static const std::string text = make_input(8 << 20);
    return text;
}

// A file holding the input, removed at exit.
const std::string& input_file() {
    static std::string path;
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/~qlbenchXXXXXX";
        // mkstemp replaces the X characters in place and creates the file, so it needs a writable
        // buffer; name then holds the real path.
        int fd = mkstemp(name.data());
        if (fd >= 0) {
            const std::string& text = input();
            // A short write counts as a failure and leaves path empty, so the name of a partial
            // file is not handed out.
            bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            close(fd);
            if (ok) path = name;
            std::atexit([] { unlink(input_file().c_str()); });
        }
    }
    return path;
}

struct Summary {
    long tokens = 0;
    long sum = 0;  // of token codes and lengths: both scanners must agree
};

Summary scan_ql(FILE* f) {
    clike_scan s(1024);
    s.use_stream(f);
    Summary r;
    for (int t; (t = s.lex()) != 0;) {
        ++r.tokens;
        r.sum += t + static_cast<long>(std::char_traits<char>::length(s.text()));
    }
    // Clears the scanner's pointer before s is destroyed, because the caller still owns f and
    // closes it.
    s.drop_stream();
    return r;
}

void report(benchmark::State& state, const Summary& r) {
    // Each iteration scans the whole input once, so the bytes are iterations times input size,
    // while r describes a single pass.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input().size()));
    state.counters["tokens"] = static_cast<double>(r.tokens);
    state.counters["check"] = static_cast<double>(r.sum);
}

void BM_ql_memory(benchmark::State& state) {
    Summary r;
    for (auto _ : state) {
        // The cast is harmless because mode "r" does not write to the buffer. A new stream per
        // iteration starts again at the first byte.
        FILE* f = fmemopen(const_cast<char*>(input().data()), input().size(), "r");
        r = scan_ql(f);
        std::fclose(f);
    }
    report(state, r);
}

// Through the system's own text-mode reading of a file.
void BM_ql_file(benchmark::State& state) {
    Summary r;
    for (auto _ : state) {
        clike_scan s(1024);
        s.set_infile(gSrcFile(input_file()));
        r = Summary{};
        for (int t; (t = s.lex()) != 0;) {
            ++r.tokens;
            r.sum += t + static_cast<long>(std::char_traits<char>::length(s.text()));
        }
    }
    report(state, r);
}

BENCHMARK(BM_ql_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ql_file)->Unit(benchmark::kMillisecond);

#ifdef QL_HAVE_FLEX
// The parameters are references to the globals because in is assigned here and text changes with
// each token.
template <FILE*& in, int (*lex)(), int (*destroy)(), char*& text>
void flex_memory(benchmark::State& state) {
    Summary r;
    for (auto _ : state) {
        FILE* f = fmemopen(const_cast<char*>(input().data()), input().size(), "r");
        in = f;
        r = Summary{};
        for (int t; (t = lex()) != 0;) {
            ++r.tokens;
            r.sum += t + static_cast<long>(std::char_traits<char>::length(text));
        }
        // Resets the flex scanner's global state and frees its buffers, so the next iteration
        // starts from the new stream.
        destroy();
        std::fclose(f);
    }
    report(state, r);
}

void BM_flex_memory(benchmark::State& state) {
    flex_memory<fxin, fxlex, fxlex_destroy, fxtext>(state);
}
void BM_flex_full_tables_memory(benchmark::State& state) {
    flex_memory<fxfin, fxflex, fxflex_destroy, fxftext>(state);
}

BENCHMARK(BM_flex_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_flex_full_tables_memory)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
