// Tables of the generator run through an interpreter of their encoding; bad grammars run
// through the tool; bison, where present, as an oracle for languages and conflict counts.
#include "emit.h"
#include "grammar.h"
#include "lalr.h"
#include "tables.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <sstream>

namespace {

using lalrgen::Grammar;
using lalrgen::Tables;

// Everything made from one grammar, so that a test can compare the tables with the automaton and
// the resolved actions they came from.
struct Built {
    Grammar g;
    lalrgen::Automaton a;
    lalrgen::Resolution r;
    Tables t;
};

Built build(const std::string& name) {
    std::string path = std::string(QL_GRAMMARS) + "/" + name + ".y";
    // Each stage reads the results of the ones before it, so the members are filled in this order.
    // The path is passed to the parser next to the text.
    Built b{lalrgen::parse_grammar(testsupport::read_file(path), path), {}, {}, {}};
    b.a = lalrgen::build_lalr(b.g);
    b.r = lalrgen::resolve(b.g, b.a);
    b.t = lalrgen::encode(b.g, b.a, b.r);
    return b;
}

// What a parse did: its result, the input positions of reported errors, and the tree of
// its reductions with rules of one symbol left out.
struct ParseRun {
    int result = -1;         // 0 accepted, 1 abandoned, 2 stack overflow
    std::vector<int> errors; // number of tokens read when each error was reported
    std::string tree;
};

// Steps of the driver over the generated tables, with the tree as semantic values.
ParseRun interpret(const Tables& t, const std::vector<int>& tokens, int stack_size = 150) {
    // Entry 0 of both stacks stays unused, because top is raised before each push; that is why
    // they hold stack_size + 1 elements. T is -1 while no look-ahead has been read, and flag
    // counts down the shifts still needed before errors are reported again.
    ParseRun run;
    std::vector<int> states(size_t(stack_size) + 1);
    std::vector<std::string> values(size_t(stack_size) + 1);
    size_t top = 0, read = 0;
    int state = t.start_state, T = -1, flag = 0;
    std::string R, V;
    auto fetch = [&] {
        // Reads only when no look-ahead is pending. Past the end it delivers 0, and read counts
        // that too, so an error at the end of a two-token input is reported at 3. Characters stand
        // for themselves in the tree, while token 300 is written as #300 until named() replaces
        // it.
        if (T < 0) {
            T = read < tokens.size() ? tokens[read] : 0;
            ++read;
            V = T == 0 ? "" : T < 256 ? std::string(1, char(T)) : "#" + std::to_string(T);
        }
    };
    auto shift_target = [&](int s, int token) {
        // Tokens lie at p and after it in descending order, their complemented targets mirrored in
        // front of p. A negative value ends the walk.
        int p = t.shift_index[size_t(s)];
        int j = 0;
        while (t.shift_lists[size_t(p + j)] > token)
            ++j;
        return t.shift_lists[size_t(p + j)] == token ? ~t.shift_lists[size_t(p - 1 - j)] : -1;
    };
    while (true) {
        // push
        if (++top > size_t(stack_size)) {
            run.result = 2;
            return run;
        }
        states[top] = state;
        values[top] = R;
        while (true) {  // step 3 in the current state
            int rule = -1;
            // A reduce-only state gives its rule by subtraction and reads no token.
            if (state >= t.shift_limit) {
                rule = state - t.reduce_state_base;
            } else {
                // The look-ahead is fetched only when there is a list to compare it with. Fetching
                // it earlier would raise read too soon and shift the reported error positions.
                if (t.shift_lists[size_t(t.shift_index[size_t(state)])] >= 0) {
                    fetch();
                    int target = shift_target(state, T);
                    if (target >= 0) {
                        state = target;
                        R = V;
                        T = -1;
                        // Only shifts of real tokens count towards the end of the quiet period;
                        // shifting the error token further down leaves flag at 3.
                        if (flag > 0)
                            --flag;
                        break;
                    }
                }
                if (state < t.reduce_limit) {
                    rule = t.default_reduction[size_t(state)];
                    // A negative entry leads to a list of exceptions, which needs the look-ahead
                    // even if the state has no shifts.
                    if (rule < 0) {
                        fetch();
                        size_t p = size_t(~rule);
                        while (t.reduction_exceptions[p] >= 0 && t.reduction_exceptions[p] != T)
                            p += 2;
                        rule = t.reduction_exceptions[p + 1];
                    }
                }
            }
            // Rule 1 and the -1 left by a shift-only state both mean a syntax error and fall
            // through to the code below.
            if (rule >= 0 && rule != 1) {
                int n = t.rule_length[size_t(rule)];
                // Rule 0 accepts; the value on top is then the tree of the whole input.
                if (rule == 0) {
                    run.result = 0;
                    run.tree = values[top];
                    return run;
                }
                // The popped values remain in place above top, and the loop reads them from there
                // before the next push overwrites them. For NUM + NUM, three non-empty parts give
                // a bracketed group; an empty rule has n = 0 and leaves R empty.
                top -= size_t(n);
                // A rule with one non-empty part passes it on; others bracket their parts.
                R.clear();
                int parts = 0;
                for (int k = 1; k <= n; ++k)
                    if (!values[top + size_t(k)].empty()) {
                        R += (R.empty() ? "" : " ") + values[top + size_t(k)];
                        ++parts;
                    }
                if (parts > 1)
                    R = "(" + R + ")";
                // The goto depends on the state uncovered by the pop, not on the one that reduced.
                // The list has its default at b, sources after it and mirrored targets before it.
                int s = states[top];
                int b = t.goto_index[size_t(rule)];
                int j = 1;
                while (t.goto_lists[size_t(b + j)] > s)
                    ++j;
                state = t.goto_lists[size_t(b + j)] == s ? ~t.goto_lists[size_t(b - j)]
                                                         : ~t.goto_lists[size_t(b)];
                break;
            }
            // syntax error
            if (flag == 0)
                run.errors.push_back(int(read));
            // With flag below 3 something has been shifted since the last recovery, or there was
            // none, so states are popped until one can shift the error token 256. The look-ahead
            // is kept and tried again after that.
            if (flag < 3) {
                flag = 3;
                bool shifted = false;
                while (top > 0) {
                    int s = states[top];
                    // The limit is tested first because shift_index has no entries for reduce-only
                    // states.
                    if (s < t.shift_limit && shift_target(s, 256) >= 0) {
                        state = shift_target(s, 256);
                        R = "error";
                        shifted = true;
                        break;
                    }
                    --top;
                }
                if (!shifted) {
                    run.result = 1;
                    return run;
                }
                break;
            }
            // With flag still 3, the look-ahead did not fit after the last recovery and is
            // dropped. At the end of input nothing can follow, so the parse is abandoned;
            // otherwise the same state goes on with a new token, without another push.
            if (T == 0) {
                run.result = 1;
                return run;
            }
            T = -1;
        }
    }
}

// Tokens written as names or single characters, separated by blanks.
std::vector<int> tokens_of(const Grammar& g, const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        // A lone punctuation character is its own token number. A lone letter or digit is looked
        // up like a name, and the quoted form lets a word such as x match a grammar's literal 'x'.
        if (word.size() == 1 && !std::isalnum(static_cast<unsigned char>(word[0]))) {
            out.push_back(static_cast<unsigned char>(word[0]));
            continue;
        }
        int token = -1;
        for (const lalrgen::Symbol& s : g.symbols)
            if (s.terminal && (s.name == word || s.name == "'" + word + "'"))
                token = s.token;
        // Throwing keeps a misspelt case from turning into an input that fails for another reason.
        if (token < 0)
            throw std::runtime_error("no token " + word);
        out.push_back(token);
    }
    return out;
}

// The tree with token numbers replaced by their names.
std::string named(const Grammar& g, std::string tree) {
    for (const lalrgen::Symbol& s : g.symbols)
        if (s.terminal && s.token >= 257) {
            std::string code = "#" + std::to_string(s.token);
            for (size_t at; (at = tree.find(code)) != std::string::npos;)
                tree.replace(at, code.size(), s.name);
        }
    return tree;
}

// An input accepted after a recovered error is compared by its error positions too, not by its
// tree.
struct Case {
    const char* input;
    int result;
    const char* tree_or_errors;  // the tree when accepted, else the error positions
};

// Positions joined by blanks, such as "3 9"; empty when nothing was reported.
std::string errors_text(const ParseRun& r) {
    std::string s;
    for (int e : r.errors)
        s += (s.empty() ? "" : " ") + std::to_string(e);
    return s;
}

void check_cases(const std::string& grammar, const std::vector<Case>& cases) {
    // The tables are built once and serve all cases, since interpret keeps its state in locals and
    // only reads them.
    Built b = build(grammar);
    for (const Case& c : cases) {
        SCOPED_TRACE(grammar + ": " + c.input);
        ParseRun r = interpret(b.t, tokens_of(b.g, c.input));
        EXPECT_EQ(c.result, r.result);
        if (r.result == 0 && r.errors.empty())
            EXPECT_EQ(c.tree_or_errors, named(b.g, r.tree));
        else
            EXPECT_EQ(c.tree_or_errors, errors_text(r));
    }
}

TEST(LalrTables, PrecedenceAndAssociativityShapeTheTree) {
    // The brackets show the grouping: subtraction leans left, ^ leans right, and the sign binds
    // tighter than ^. Comparison does not chain, so the second '<', the fourth token, is the
    // error. A parenthesised expression has three parts and so gains a pair of brackets of its own
    // around the written ones.
    check_cases("expr", {
        {"", 0, ""},
        {"NUM", 0, "NUM"},
        {"NUM + NUM * NUM", 0, "(NUM + (NUM * NUM))"},
        {"NUM * NUM + NUM", 0, "((NUM * NUM) + NUM)"},
        {"NUM - NUM - NUM", 0, "((NUM - NUM) - NUM)"},
        {"NUM ^ NUM ^ NUM", 0, "(NUM ^ (NUM ^ NUM))"},
        {"- NUM ^ NUM", 0, "((- NUM) ^ NUM)"},
        {"NUM < NUM + NUM", 0, "(NUM < (NUM + NUM))"},
        {"( NUM + NUM ) * NUM", 0, "((( (NUM + NUM) )) * NUM)"},
        {"IDENT ( )", 0, "(IDENT ( ))"},
        {"IDENT ( NUM , IDENT )", 0, "(IDENT ( (NUM , IDENT) ))"},
        // Errors: the position is the count of tokens read, the end of input included.
        {"NUM < NUM < NUM", 1, "4"},
        {"NUM NUM", 1, "2"},
        {"NUM +", 1, "3"},
        {"( NUM", 1, "3"},
        {")", 1, "1"},
    });
}

TEST(LalrTables, ErrorProductionsRecoverAndStayQuietForThreeTokens) {
    // In the case with "3 9", the first error is the ';' read as third token. ID, = and NUM then
    // run the quiet period out, so the ';' read as ninth token is reported again. A result of 0
    // beside positions means that the parse recovered and went on to the end.
    check_cases("recover", {
        {"ID = NUM ;", 0, "(ID = NUM ;)"},
        {"{ ID = ID ; } ID ( NUM ID ) ;", 0, "(({ (ID = ID ;) }) (ID ( (NUM ID) ) ;))"},
        // One report: the tokens after the error are skipped up to the ';'.
        {"ID = ; ID = NUM ;", 0, "3"},
        {"ID = = = NUM ; ID = NUM ;", 0, "3"},
        // A second error within three shifts of the first is not reported.
        {"ID = ; = ID = NUM ;", 0, "3"},
        // After three shifts it is.
        {"ID = ; ID = NUM ; ID ; ID = NUM ;", 0, "3 9"},
        // The '{' error '}' rule: the error is the '=' right after the brace.
        {"{ = } ID = NUM ;", 0, "2"},
        // Recovery inside the braces reaches the ';' and then the end of input.
        {"{ ID ID } ID = NUM ;", 1, "3"},
        // The end of input while tokens are being skipped abandons the parse.
        {"ID = = NUM", 1, "3"},
    });
}

TEST(LalrTables, GrammarsWithoutErrorRulesStopAtTheFirstError) {
    Built b = build("expr");
    // The input would go wrong again at later tokens, but no state on the stack can shift the
    // error token. The stack is popped empty and the run ends with the one report at 2.
    ParseRun r = interpret(b.t, tokens_of(b.g, "NUM NUM NUM + + NUM"));
    EXPECT_EQ(1, r.result);
    EXPECT_EQ("2", errors_text(r));
}

TEST(LalrTables, ShiftWinsTheDanglingElse) {
    Built b = build("dangling");
    // The one conflict is the choice at ELSE. The first tree below shows it settled for the inner
    // IF, which takes the ELSE branch.
    EXPECT_EQ(1, b.r.shift_reduce);
    EXPECT_EQ(0, b.r.reduce_reduce);
    check_cases("dangling", {
        {"IF ( X ) IF ( X ) X ; ELSE X ;", 0,
         "(IF ( X ) (IF ( X ) (X ;) ELSE (X ;)))"},
        {"IF ( X ) X ; ELSE X ;", 0, "(IF ( X ) (X ;) ELSE (X ;))"},
    });
}

TEST(LalrTables, LookAheadsAreLalrNotSlr) {
    Built b = build("lalr");
    // Without shift/reduce conflicts, the '=' after "* ID" or ID must be told apart by precise
    // look-aheads; the sets SLR uses would leave a conflict there.
    EXPECT_EQ(0, b.r.shift_reduce);
    EXPECT_EQ(2, b.r.reduce_reduce);
    check_cases("lalr", {
        {"* ID = ID", 0, "((* ID) = ID)"},
        {"ID", 0, "ID"},
        {"x a e c", 0, "(x (a e c))"},
        {"x b e d", 0, "(x (b e d))"},
        // The earlier rule wins the merged states: f is never reduced.
        {"x b e c", 1, "4"},
        {"x a e d", 1, "4"},
    });
}

TEST(LalrTables, StackOfNEntriesHoldsNStates) {
    Built b = build("expr");
    // Each '(' pushes one state above the start state; the input's own tokens need more.
    std::string deep;
    // The start state and 148 parentheses fill 149 entries and NUM takes the 150th, so the run
    // gets as far as the missing ')' and ends with 1. With two more parentheses, 151 entries would
    // be needed and the run ends with 2 before NUM is reached.
    for (int i = 0; i < 148; ++i)
        deep += "( ";
    EXPECT_EQ(1, interpret(b.t, tokens_of(b.g, deep + "NUM"), 150).result);
    EXPECT_EQ(2, interpret(b.t, tokens_of(b.g, deep + "( ( NUM"), 150).result);
}

TEST(LalrTables, StatesFallIntoThreeClasses) {
    Built b = build("cdecl");
    const Tables& t = b.t;
    // Requires at least one shift-only state, so that the middle branch below is exercised.
    EXPECT_LT(t.reduce_limit, t.shift_limit);
    for (size_t s = 0; s < b.a.states.size(); ++s) {
        int ts = t.table_state[s];
        const lalrgen::ResolvedState& rs = b.r.states[s];
        // A default reduction counts even when no entry of the row names a reduction.
        bool shifts = false, reduces = rs.default_prod >= 0;
        for (const lalrgen::Action& act : rs.row) {
            shifts |= act.kind == lalrgen::Action::shift;
            reduces |= act.kind == lalrgen::Action::reduce;
        }
        SCOPED_TRACE(ts);
        if (ts >= t.shift_limit) {
            EXPECT_FALSE(shifts);
            // This is the subtraction by which interpret finds the rule of a reduce-only state.
            // States below reduce_limit may also reduce by a single rule, when that rule's one
            // reduce-only number is already given.
            EXPECT_EQ(b.g.prods[size_t(rs.default_prod)].number, ts - t.reduce_state_base);
        } else if (ts >= t.reduce_limit) {
            EXPECT_FALSE(reduces);
        } else {
            EXPECT_TRUE(reduces);
        }
    }
}

TEST(LalrTables, GivenRuleNumbersReachTheTables) {
    const char* text = R"(%name n
%token A 300
%%
s : s A [7] | [40] ;
)";
    Grammar g = lalrgen::parse_grammar(text, "n.y");
    lalrgen::Automaton a = lalrgen::build_lalr(g);
    lalrgen::Resolution r = lalrgen::resolve(g, a);
    Tables t = lalrgen::encode(g, a, r);
    // Rule 40 is the highest, so the array has entries 0 to 40. Rule 2 does not exist and reads as
    // length 0.
    ASSERT_EQ(41u, t.rule_length.size());
    EXPECT_EQ(2, t.rule_length[7]);
    EXPECT_EQ(0, t.rule_length[40]);
    EXPECT_EQ(0, t.rule_length[2]);
    // The empty rule 40 leaves an empty value. Rule 7 then joins it with the first token, which
    // makes one non-empty part, passed on without brackets; the second use has two parts and
    // brackets them.
    ParseRun run = interpret(t, {300, 300});
    EXPECT_EQ(0, run.result);
    EXPECT_EQ("(#300 #300)", run.tree);
}

// What the lists decide in a state below shift_limit: whether a token is read, and the shift
// target or ~rule.
std::pair<bool, int> listed_decision(const Tables& t, int state, int token) {
    // The walk is written out again here because the functions in tables.cpp are local to that
    // file. Whether a token is read depends on the state alone, so reads is settled before the
    // token is looked for.
    const size_t list = size_t(t.shift_index[size_t(state)]);
    bool reads = t.shift_lists[list] >= 0 ||
                 (state < t.reduce_limit && t.default_reduction[size_t(state)] < 0);
    size_t j = 0;
    while (t.shift_lists[list + j] > token)
        ++j;
    if (t.shift_lists[list + j] == token)
        return {reads, ~t.shift_lists[list - 1 - j]};
    if (state >= t.reduce_limit)
        return {reads, ~1};
    int rule = t.default_reduction[size_t(state)];
    if (rule < 0) {
        size_t p = size_t(~rule);
        while (t.reduction_exceptions[p] >= 0 && t.reduction_exceptions[p] != token)
            p += 2;
        rule = t.reduction_exceptions[p + 1];
    }
    return {reads, ~rule};
}

std::pair<bool, int> displaced_decision(const Tables& t, int state, int token) {
    // A token outside 0 to max_token has no column and takes the default without touching the
    // entries. The use of at() turns a base that leads outside the table into an exception.
    int base = t.action_base.at(size_t(state));
    int action = t.action_default.at(size_t(state));
    if (base >= 0 && token >= 0 && token <= t.max_token &&
        t.action_entries.at(2 * size_t(base + token)) == token)
        action = t.action_entries.at(2 * size_t(base + token) + 1);
    return {base >= 0, action};
}

int listed_goto(const Tables& t, int rule, int from) {
    // Takes a rule number and goes through goto_index, unlike the function of the same name in
    // tables.cpp, which gets the list position.
    size_t b = size_t(t.goto_index[size_t(rule)]);
    size_t j = 1;
    while (t.goto_lists[b + j] > from)
        ++j;
    return t.goto_lists[b + j] == from ? ~t.goto_lists[b - j] : ~t.goto_lists[b];
}

int displaced_goto(const Tables& t, int rule, int from) {
    // No range test on from: the goto rows have a column for every state number, so base plus
    // source stays inside the entries.
    size_t at = 2 * size_t(t.goto_base.at(size_t(rule)) + from);
    return t.goto_entries.at(at) == from ? t.goto_entries.at(at + 1)
                                         : t.goto_default.at(size_t(rule));
}

// The driver looks its decisions up in the displaced tables: every state, token and goto
// must come out as the lists give it, on the test grammars and the project's own.
TEST(LalrTables, DisplacedTablesDecideAsTheLists) {
    std::vector<std::string> paths;
    for (const char* name : {"expr", "recover", "dangling", "lalr", "cdecl"})
        paths.push_back(std::string(QL_GRAMMARS) + "/" + name + ".y");
    for (const char* file : {"ana/parser/cpp_l.y", "ana/parser/pas_l.y", "ana/parser/doc_l.y",
                             "ana/parser/mdf_l.y", "tramlet/src/atxparse.y",
                             "rubrel/src/rtfparse.y", "webbel/src/htm_l.y"})
        paths.push_back(std::string(QL_SOURCE_DIR) + "/" + file);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Grammar g = lalrgen::parse_grammar(testsupport::read_file(path), path);
        lalrgen::Automaton a = lalrgen::build_lalr(g);
        Tables t = lalrgen::encode(g, a, lalrgen::resolve(g, a));
        int mismatches = 0;
        for (int s = 0; s < t.shift_limit; ++s)
            for (int token = 0; token <= t.max_token + 2; ++token) {
                // Tokens run from 0 to one past max_token, and the last turn is replaced by 32767
                // to try a token far outside the table as well.
                int tok = token <= t.max_token + 1 ? token : 32767;
                auto want = listed_decision(t, s, tok);
                auto got = displaced_decision(t, s, tok);
                // Only a mismatch raises the count, thanks to the short circuit. The first five
                // are printed, while all of them enter the final count.
                if (want != got && ++mismatches <= 5)
                    ADD_FAILURE() << "state " << s << " token " << tok << ": " << want.second
                                  << " read " << want.first << ", displaced " << got.second
                                  << " read " << got.first;
            }
        // Starts at 2 because rule 0 accepts and rule 1 is the syntax error; neither performs a
        // goto.
        for (int rule = 2; rule < int(t.goto_index.size()); ++rule)
            for (int from = 0; from < t.state_count; ++from)
                if (listed_goto(t, rule, from) != displaced_goto(t, rule, from) && ++mismatches <= 5)
                    ADD_FAILURE() << "rule " << rule << " from " << from << ": "
                                  << listed_goto(t, rule, from) << ", displaced "
                                  << displaced_goto(t, rule, from);
        EXPECT_EQ(0, mismatches);
        // States and complemented rules must both survive storage in 16 bits.
        for (const std::vector<int>* v : {&t.action_entries, &t.goto_entries})
            EXPECT_TRUE(std::all_of(v->begin(), v->end(),
                                    [](int x) { return x >= INT16_MIN && x <= INT16_MAX; }));
    }
}

// ---- The tool ----

struct ToolResult {
    int status;
    std::string output;
};

ToolResult run_tool(const std::string& dir, const std::string& args) {
    // Running inside dir lets the tests name the grammar without a path, so that messages begin
    // with "t.y:". The arguments stay unquoted for the shell to split.
    std::string cmd = "cd '" + dir + "' && '" + std::string(QL_LALRGEN) + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ToolResult r{-1, ""};
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before pclose; closing the pipe earlier could cut the tool
    // off while it is still writing.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(LalrTool, BadGrammarsFailWithTheirPlace) {
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad cases[] = {
        {"%name t\n%%\ns : a ;\n", "t.y:3: 'a' is neither a token nor has it rules"},
        {"%name t\n%token A 100\n%%\ns : A ;\n", "t.y:2: a named token needs a number from 257"},
        {"%name t\n%token A 300\n%token B 300\n%%\ns : A B ;\n",
         "t.y:3: token number 300 is already used by 'A'"},
        {"%name t\n%%\ns : 'a' [5]\n  | 'b' [5] ;\n",
         "t.y:4: rule number 5 is already given to the rule at line 3"},
        {"%name t\n%%\ns : 'a' [1] ;\n", "t.y:3: rule numbers 0 and 1 are the accept"},
        {"%name t\n%%\ns : 'a' { if (x) {\n ;\n", "t.y:3: code block is not closed by '}'"},
        {"%name t\n%%\ns : 'a' 'b'\n  { f($3); } ;\n", "t.y:4: $3 is beyond the 2 symbol(s)"},
        {"%name t\n%union { int i; char* p; }\n%type <i> s\n%type <p> x\n%%\ns : x ;\nx : 'a' { $$ = 0; } ;\n",
         "t.y:6: type clash on default action: <i> != <p>"},
        {"%name t\n%union { int i; }\n%%\ns : 'a' { $$ = 1; } ;\n",
         "t.y:4: $$ of 's' has no value kind"},
        {"%token A\n%%\ns : A ;\n", "t.y:1: the grammar needs %name"},
        {"%name t\n%%\ns : s 'a' ;\n", "t.y:3: 's' derives no input"},
        {"%name t\n%%\ns : 'a' %prec 'b' ;\n", "t.y:3: ''b'' has no declared precedence"},
        {"%name t\n%frobnicate\n%%\ns : 'a' ;\n", "t.y:2: unknown declaration %frobnicate"},
        {"%name t\n%%\ns : 'ab' ;\n", "t.y:3: character literal is not closed"},
        {"%name t\n%%\ns : '\\x' ;\n", "t.y:3: '\\x' needs hexadecimal digits"},
        {"%name t\n%%\ns : '\\400' ;\n", "t.y:3: octal escape is larger than 255"},
        {"%name t\n%%\ns : '\\q' ;\n", "t.y:3: unknown escape '\\q'"},
        {"%name t\n%token A\n%%\n", "t.y:4: the grammar has no rules"},
        {"%name t\n%token A\n%%\ns : A ;\nA : 'a' ;\n", "t.y:5: 'A' is a token and cannot have rules"},
        {"%name t\n%%\ns : 'a' ;\ns : 'a' ;\n",
         "t.y:1: 1 reduce/reduce conflicts, but the grammar expects 0 (%expect-rr)"},
        {"%name t\n%token IF ELSE X\n%%\ns : IF s | IF s ELSE s | X ;\n",
         "t.y:1: 1 shift/reduce conflicts, but the grammar expects 0 (%expect)"},
        {"%name t\n%token IF ELSE X\n%expect 2\n%%\ns : IF s | IF s ELSE s | X ;\n",
         "t.y:3: 1 shift/reduce conflicts, but the grammar expects 2 (%expect)"},
    };
    testsupport::TempDir dir;
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case overwrites the same file, so a message can only come from the text just
        // written.
        dir.write("t.y", c.text);
        ToolResult r = run_tool(dir.path(), "t.y --out .");
        EXPECT_EQ(1, r.status);
        EXPECT_NE(std::string::npos, r.output.find(c.message)) << r.output;
    }
}

TEST(LalrTool, ConflictsAreReportedEachAtItsRule) {
    testsupport::TempDir dir;
    dir.write("t.y", "%name t\n%token IF ELSE X\n%expect 1\n%%\ns : IF s\n  | IF s ELSE s\n  | X ;\n");
    ToolResult r = run_tool(dir.path(), "t.y --out .");
    EXPECT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos,
              r.output.find("t.y:5: conflict: state ")) << r.output;
    EXPECT_NE(std::string::npos,
              r.output.find(" on ELSE: shift (to state ")) << r.output;
}

TEST(LalrTool, OutputIsRewrittenOnlyWhenItChanges) {
    testsupport::TempDir dir;
    std::string grammar = "%name cdecl\n%%\ns : 'a' { f(); } ;\n";
    dir.write("g.y", grammar);
    ASSERT_EQ(0, run_tool(dir.path(), "g.y --out .").status);
    std::string first = testsupport::read_file(dir.file("cdecl_parse.cpp"));
    EXPECT_NE(std::string::npos, first.find("#line ")) << "actions point back at the grammar";
    struct stat before {};
    ASSERT_EQ(0, stat(dir.file("cdecl_parse.cpp").c_str(), &before));
    // Any file system time step is far below this.
    timespec old[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, dir.file("cdecl_parse.cpp").c_str(), old, 0));
    ASSERT_EQ(0, run_tool(dir.path(), "g.y --out .").status);
    struct stat after {};
    ASSERT_EQ(0, stat(dir.file("cdecl_parse.cpp").c_str(), &after));
    EXPECT_EQ(1, after.st_mtim.tv_sec) << "an unchanged output is left alone";
    EXPECT_EQ(first, testsupport::read_file(dir.file("cdecl_parse.cpp")));

    // A line more in front moves the #line lines.
    dir.write("g.y", "\n" + grammar);
    ASSERT_EQ(0, run_tool(dir.path(), "g.y --out .").status);
    struct stat changed {};
    ASSERT_EQ(0, stat(dir.file("cdecl_parse.cpp").c_str(), &changed));
    EXPECT_NE(1, changed.st_mtim.tv_sec);
}

// ---- bison as an oracle ----

#ifdef QL_BISON

struct OracleInput {
    const std::vector<int>* tokens = nullptr;
    size_t read = 0;
    int first_error = -1;
};
// Global because the lexer and error callbacks take no argument that could carry it; it must be
// set anew before each parse.
OracleInput oracle;

int oracle_lex() {
    int t = oracle.read < oracle.tokens->size() ? (*oracle.tokens)[oracle.read] : 0;
    // Counted at the end of input as well, just as interpret counts, so that the error positions
    // of both can be compared directly.
    ++oracle.read;
    return t;
}
void oracle_error() {
    if (oracle.first_error < 0)
        oracle.first_error = int(oracle.read);
}

// Each bison parser has its own prefix, so five of them can be linked together. The callbacks of
// all five lead to the same two functions above.
#define ORACLE(name)                                                      \
    extern "C" int name##_yyparse(void);                                  \
    extern "C" int name##_yylex(void) { return oracle_lex(); }            \
    extern "C" void name##_yyerror(const char*) { oracle_error(); }
ORACLE(expr)
ORACLE(recover)
ORACLE(dangling)
ORACLE(lalr)
ORACLE(cdecl)

struct Oracle {
    const char* grammar;
    int (*parse)();
};

// Random sentences of the grammar, shortest completions once deep enough.
class SentenceMaker {
public:
    // Finds the length of the shortest sentence of each symbol by repeating until nothing
    // improves. For s : 'a' s | 'b', the first rule gives nothing in the first pass, the second
    // sets 1, and the next pass changes nothing. The start value 1 << 20 stands for not yet known;
    // sums of up to 2047 of them still fit an int. The grammar must outlive the object, which
    // keeps a reference and pointers to its rules.
    explicit SentenceMaker(const Grammar& g)
        : g_(g), min_len_(g.symbols.size(), 1 << 20), alts_(g.symbols.size()) {
        for (const lalrgen::Production& p : g.prods)
            alts_[size_t(p.lhs)].push_back(&p);
        for (int t = 0; t < g.terminal_count; ++t)
            min_len_[size_t(t)] = 1;
        for (bool changed = true; changed;) {
            changed = false;
            for (const lalrgen::Production& p : g.prods) {
                int len = 0;
                for (int s : p.rhs)
                    len += min_len_[size_t(s)];
                if (len < min_len_[size_t(p.lhs)]) {
                    min_len_[size_t(p.lhs)] = len;
                    changed = true;
                }
            }
        }
    }

    std::vector<int> make(std::mt19937& rng) {
        std::vector<int> out;
        expand(g_.start, 0, rng, out);
        return out;
    }

private:
    void expand(int sym, int depth, std::mt19937& rng, std::vector<int>& out) {
        if (g_.is_terminal(sym)) {
            // The error symbol is left out, so a sentence that used an error rule has a gap in
            // that place and may be faulty input, which tests recovery too.
            if (sym != g_.error_symbol)
                out.push_back(g_.symbols[size_t(sym)].token);
            return;
        }
        const auto& alts = alts_[size_t(sym)];
        // Plain remainders of the generator, without a library distribution, give the same choices
        // for the same seed on every platform.
        const lalrgen::Production* pick = alts[rng() % alts.size()];
        // Beyond depth 8 the shortest alternative wins, which brings recursive rules to an end.
        // The comparison is strict, so the random pick stands if none is shorter.
        if (depth > 8) {
            for (const lalrgen::Production* p : alts) {
                int len = 0, best = 0;
                for (int s : p->rhs)
                    len += min_len_[size_t(s)];
                for (int s : pick->rhs)
                    best += min_len_[size_t(s)];
                if (len < best)
                    pick = p;
            }
        }
        for (int s : pick->rhs)
            expand(s, depth + 1, rng, out);
    }

    const Grammar& g_;
    std::vector<int> min_len_;
    std::vector<std::vector<const lalrgen::Production*>> alts_;
};

TEST(LalrOracle, SameLanguageAndFirstErrorAsBison) {
    const Oracle oracles[] = {
        {"expr", expr_yyparse},   {"recover", recover_yyparse}, {"dangling", dangling_yyparse},
        {"lalr", lalr_yyparse},   {"cdecl", cdecl_yyparse},
    };
    // A fixed seed, so that a failing input turns up again in the next run.
    std::mt19937 rng(4711);
    for (const Oracle& o : oracles) {
        SCOPED_TRACE(o.grammar);
        Built b = build(o.grammar);
        std::vector<int> alphabet;
        // End of input and the error token are excluded: neither may appear inside an input.
        for (int t = 0; t < b.g.terminal_count; ++t)
            if (b.g.symbols[size_t(t)].token > 0 && t != b.g.error_symbol)
                alphabet.push_back(b.g.symbols[size_t(t)].token);
        SentenceMaker maker(b.g);
        int accepted = 0;
        for (int i = 0; i < 3000; ++i) {
            std::vector<int> input = maker.make(rng);
            // Every other input gets one token replaced, dropped or added.
            if (i % 2 == 1) {
                // The position may be one past the last token. An insertion then appends, while
                // replacing and dropping leave the input as it was.
                size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
                int tok = alphabet[rng() % alphabet.size()];
                switch (rng() % 3) {
                case 0:
                    if (at < input.size())
                        input[at] = tok;
                    break;
                case 1:
                    if (at < input.size())
                        input.erase(input.begin() + long(at));
                    break;
                default:
                    input.insert(input.begin() + long(at), tok);
                }
            }
            oracle = OracleInput{&input, 0, -1};
            int bison_result = o.parse();
            // Bison also returns 0 after a successful recovery, so the input belongs to the
            // language only if no error was reported either.
            bool bison_clean = bison_result == 0 && oracle.first_error < 0;
            // The stack grows with the input and has 64 entries to spare, so that long sentences
            // are not cut off by the usual 150.
            ParseRun mine = interpret(b.t, input, int(input.size()) + 64);
            bool mine_clean = mine.result == 0 && mine.errors.empty();
            ASSERT_EQ(bison_clean, mine_clean) << "input " << ::testing::PrintToString(input);
            if (!mine_clean) {
                ASSERT_EQ(oracle.first_error, mine.errors.front())
                    << "input " << ::testing::PrintToString(input);
            }
            accepted += mine_clean;
        }
        // Guards against a comparison of nothing but faulty inputs. Half of the 3000 are left
        // unaltered.
        EXPECT_GT(accepted, 500) << "the sample holds sentences of the language";
    }
}

TEST(LalrOracle, SameConflictCountsAsBison) {
    for (const char* name : {"expr", "recover", "dangling", "lalr", "cdecl"}) {
        SCOPED_TRACE(name);
        Built b = build(name);
        testsupport::TempDir dir;
        std::string y = dir.write("g.y", lalrgen::emit_yacc(b.g));
        // Only the messages matter, so the generated parser is thrown away and the error output is
        // read through the pipe.
        std::string cmd = std::string(QL_BISON) + " -o /dev/null '" + y + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(nullptr, p);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
        // Bison does not mention a kind that has no conflicts, so a missing match counts as 0. The
        // pattern stops at the singular and so fits "conflicts" as well.
        auto count = [&](const char* kind) {
            std::smatch m;
            std::regex re(std::string("(\\d+) ") + kind + " conflict");
            return std::regex_search(out, m, re) ? std::stoi(m[1]) : 0;
        };
        EXPECT_EQ(count("shift/reduce"), b.r.shift_reduce) << out;
        EXPECT_EQ(count("reduce/reduce"), b.r.reduce_reduce) << out;
    }
}

#endif

}  // namespace
