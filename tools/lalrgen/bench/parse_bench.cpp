// Parser throughput on a large generated input of C-like declarations.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bdecl_parse.h"

namespace {

using namespace bdecl_tokens;

// Produces a random but repeatable token sequence of C-like declarations. Its functions follow
// grammar rules and append to out_ as they call each other. What they emit has to fit the bdecl
// grammar, since a rejected input ends the benchmark with an error.
class Maker {
public:
    explicit Maker(unsigned seed) : rng_(seed) {}

    // Whole external declarations are added until the size is reached, so the result can overshoot
    // at_least but does not break off inside a rule.
    std::vector<int> make(size_t at_least) {
        while (out_.size() < at_least)
            external();
        return out_;
    }

private:
    // A plain remainder keeps the sequence the same with any standard library, because the
    // standard fixes the output of std::mt19937 but not that of its distributions. n must be above
    // 0. An added or removed pick() changes the input that follows it.
    int pick(int n) { return int(rng_() % unsigned(n)); }
    void put(int t) { out_.push_back(t); }

    void specifiers() {
        static const int words[] = {STATIC, EXTERN, CONST, UNSIGNED};
        static const int types[] = {INT, CHAR, VOID, TYPENAME};
        for (int i = pick(3); i > 0; --i)
            put(words[pick(4)]);
        if (pick(8) == 0) {
            put(STRUCT);
            put(IDENT);
            // One specifier list in sixteen (1/8 times 1/2) gets a member list. Its members lead
            // back to specifiers() without a depth count; the low odds keep the nesting short.
            if (pick(2) == 0) {
                put('{');
                for (int i = pick(4); i > 0; --i)
                    declaration(false);
                put('}');
            }
        } else {
            put(types[pick(4)]);
        }
    }
    void declarator(int depth) {
        for (int i = pick(3); i > 0; --i)
            put('*');
        // depth bounds the recursion: at 2 neither parentheses nor parameters are produced, which
        // leaves pointers, a name and perhaps an array suffix.
        if (depth < 2 && pick(6) == 0) {
            put('(');
            declarator(depth + 1);
            put(')');
        } else {
            put(IDENT);
        }
        if (pick(4) == 0) {
            put('[');
            if (pick(2) == 0)
                put(NUMBER);
            put(']');
        }
        if (depth < 2 && pick(4) == 0) {
            put('(');
            for (int i = pick(4); i > 0; --i) {
                specifiers();
                declarator(depth + 1);
                if (i > 1)
                    put(',');
            }
            put(')');
        }
    }
    void expr(int depth) {
        if (depth < 3 && pick(3) == 0) {
            put('(');
            expr(depth + 1);
            put('+');
            expr(depth + 1);
            put(')');
        } else {
            put(pick(2) ? IDENT : NUMBER);
        }
    }
    void declaration(bool top) {
        specifiers();
        int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                put(',');
            declarator(0);
            if (top && pick(4) == 0) {
                put('=');
                expr(0);
            }
        }
        put(';');
    }
    void body(int depth) {
        put('{');
        for (int i = pick(8); i > 0; --i) {
            switch (pick(4)) {
            case 0:
                declaration(false);
                break;
            case 1:
                put(IDENT);
                put('=');
                expr(0);
                put(';');
                break;
            case 2:
                put(IDENT);
                put('(');
                put(IDENT);
                put(',');
                expr(0);
                put(')');
                put(';');
                break;
            default:
                // At depth 3 this case emits nothing, so a body can hold fewer statements than
                // were drawn.
                if (depth < 3)
                    body(depth + 1);
            }
        }
        put('}');
    }
    void external() {
        if (pick(3) == 0) {
            specifiers();
            put(IDENT);
            put('(');
            put(')');
            body(0);
        } else {
            declaration(true);
        }
    }

    std::mt19937 rng_;
    std::vector<int> out_;
};

void BM_ParseDeclarations(benchmark::State& state) {
    // Built before the timed loop. The vector must outlive the parsing, because feed() keeps
    // pointers into it.
    const std::vector<int> tokens = Maker(17).make(size_t(state.range(0)));
    bdecl_parse p(150);
    for (auto _ : state) {
        p.reset();
        p.own_scanner().feed(tokens);
        if (p.parse() != 0) {
            state.SkipWithError("the generated input was not accepted");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tokens.size()));
    // This kind of counter is multiplied by the iterations before the division by time, so it
    // takes the tokens of a single pass.
    state.counters["tokens/s"] =
        benchmark::Counter(double(tokens.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseDeclarations)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

#ifdef QL_HAVE_BISON
// The same grammar through a bison parser, for reference.
const std::vector<int>* bison_input = nullptr;
// bdecl_yylex takes no argument, so input and position travel in globals that must be set before
// bdecl_yyparse runs.
size_t bison_next = 0;

extern "C" int bdecl_yyparse(void);
extern "C" int bdecl_yylex(void) {
    // At the end the index stays put, so further calls answer 0, the end of input, again.
    return bison_next < bison_input->size() ? (*bison_input)[bison_next++] : 0;
}
extern "C" void bdecl_yyerror(const char*) {}

void BM_BisonReference(benchmark::State& state) {
    // The same seed and size give the same tokens as in BM_ParseDeclarations, which makes the two
    // figures comparable.
    const std::vector<int> tokens = Maker(17).make(size_t(state.range(0)));
    bison_input = &tokens;
    for (auto _ : state) {
        bison_next = 0;
        if (bdecl_yyparse() != 0) {
            state.SkipWithError("the generated input was not accepted");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tokens.size()));
    state.counters["tokens/s"] =
        benchmark::Counter(double(tokens.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BisonReference)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
