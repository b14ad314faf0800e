// The starter documentation script: preprocessed and scanned as an analysis run does, every
// command call checked against the command table.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ana/cmddefs.h"
#include "ana/cmdpar.h"
#include "ana/keywords.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cattrfile.h"
#include "core/cmap.h"
#include "logcapture.h"
#include "mdf_scan.h"
#include "mpre_scan.h"
#include "testsupport.h"

namespace {

// Takes the default script through the stages of a real run and checks its commands one by one.
// mpre_scan writes a preprocessed copy, mdf_scan splits that into tokens, and Script turns the
// tokens after the definitions part into Call records. The records are then held against gCmdDefs,
// the nesting of the filter blocks is counted, and the predicates that Script set aside are
// compared with the known unit types. The "ana" settings and the global objects are shared by the
// process, so they are set up before the scan and reset at the end.
const std::string bin = QL_DEFAULTS_BIN;

// One command of the document part with its parameters as the script parser builds them.
struct Call {
    std::string name;
    int line = 0;
    gActParList args;
};

// A token source with push-back over the scanner, which it only refers to, so the scanner must
// outlive it.
class Script {
public:
    explicit Script(mdf_scan& s) : scan_(s) {}

    // Pushed-back tokens come first, the latest one before the others, and leave word_ alone. Only
    // the three word tokens replace word_; after any other token word() still gives the previous
    // word.
    int next() {
        if (!pushed_.empty()) {
            int t = pushed_.back();
            pushed_.pop_back();
            return t;
        }
        const int t = scan_.lex();
        if (t == MDF_WORD || t == MDF_PWORD || t == MDF_SUBENTRY) {
            cRef<gPString> v = scan_.take_value();
            word_ = v ? std::string(*v) : std::string();
        }
        return t;
    }
    void push_back(int t) { pushed_.push_back(t); }
    const std::string& word() const { return word_; }

    // "<" ... ">" after the opening "<": a simple, list or predicate parameter, or an option.
    void angle(Call& call) {
        // Words and operator marks are gathered first, because the kind of parameter is known only
        // once the closing ">" is reached. Token 0, the end of input, also ends the loop.
        std::vector<std::string> words;
        bool comma = false, option = false, eq = false, ne = false;
        for (int t; (t = next()) != '>' && t != 0;) {
            if (t == MDF_PWORD)
                words.push_back(word_);
            comma |= t == ',';
            option |= t == '=';
            eq |= t == MDF_EQ;
            ne |= t == MDF_NE;
        }
        gStrList items;
        // In a predicate the first word is the name being compared, not a value: the words
        // UNITTYPE, class, function with MDF_EQ give the items class and function.
        for (std::size_t i = (eq || ne) ? 1 : 0; i < words.size(); ++i)
            items.push_back(gString(words[i]));
        // The predicate case must come before the comma case, since a predicate with several
        // values contains commas too.
        if (option) {
            // A failed ASSERT leaves only this function; the test itself goes on with the next
            // token.
            ASSERT_EQ(words.size(), 2u);
            call.args.set_option(gOption{words[0], words[1]}, gSrcFile(), call.line);
        } else if (eq || ne) {
            ASSERT_FALSE(words.empty());
            predicates.push_back({words[0], items});
            gFilterMap map;
            filter_map_add(map, gString(words[0]), items, eq);
            call.args.append(gActPar(map));
        } else if (comma) {
            call.args.append(gActPar(items, ParKind::list));
        } else {
            // An empty pair of brackets still appends an empty string, so the parameters after it
            // keep their positions.
            call.args.append(gActPar(gString(words.empty() ? "" : words[0])));
        }
    }
    // "{" ... "}" after the opening brace: a text parameter of plain words.
    void text(Call& call) {
        gStrList pieces;
        for (int t; (t = next()) != '}' && t != 0;) {
            // EXPECT lets the loop run on to the closing brace, so the tokens after it are still
            // read in step.
            EXPECT_EQ(t, MDF_WORD) << "markup in a text parameter";
            pieces.push_back(gString(word_));
        }
        call.args.append(gActPar(pieces, ParKind::text));
    }

    std::vector<std::pair<std::string, gStrList>> predicates;

private:
    mdf_scan& scan_;
    std::vector<int> pushed_;
    std::string word_;
};

TEST(DefaultScript, EveryCallPassesTheCommandTable) {
    testsupport::TempDir tmp;
    testsupport::LogCapture log;
    // The subentry keywords of a new project, which the unit templates name.
    const std::string subs = tmp.write(
        "ana.txt",
        "{ srcpat_subentry= {\n"
        "  \"@sline\"= { kwd= [[\"@sline\", \"\", ], ]; };\n"
        "  \"@description\"= { kwd= [[\"@description\", \"\", ], ]; };\n"
        "  \"@declaration\"= { kwd= [[\"@declaration\", \"\", ], ]; };\n"
        "  \"@parameter\"= { kwd= [[\"@parameter\", \"\", ], ]; };\n"
        "  \"@return\"= { kwd= [[\"@return\", \"\", ], ]; };\n"
        "  \"@comment\"= { kwd= [[\"@comment\", \"\", ], ]; };\n"
        "}; }\n");
    ASSERT_TRUE(file2map(subs.c_str(), Qapp::options.submap("ana")));
    Global::objects().init();

    const std::string copy = tmp.file("~qlscript");
    {
        // The scope ends the preprocessor before the scanner below opens its output file.
        mpre_scan pre(1024);
        pre.set_infile(gSrcFile(gPathstring(bin + "/ini/default.qlk")));
        pre.set_outfile(gSrcFile(gPathstring(copy)));
        EXPECT_EQ(pre.lex(), 0);
    }
    // The commands a document part may hold, by token.
    std::map<int, std::string> commands;
    for (const char* name : {"document", "section", "hdlevel", "filter", "nofilter", "filtersort",
                             "pathfilter", "filefilter", "outunit", "outfilter", "b_outclass",
                             "e_outclass", "b_outclassfilter", "e_outclassfilter", "hdline"}) {
        cRef<gKwd> kwd;
        // The keyword table is searched with the leading "@", but the name is kept without it, the
        // form in which gCmdDefs is searched later.
        ASSERT_TRUE(gQlkCommands.find(gString("@") + name, kwd)) << name;
        commands[kwd->token] = name;
    }

    mdf_scan scanner(1024);
    scanner.set_infile(gSrcFile(gPathstring(copy)));
    Script script(scanner);
    std::vector<Call> calls;
    // The definitions part (templates) comes before the document part.
    int document = 0;
    for (const auto& [token, name] : commands)
        if (name == "document")
            document = token;
    int t = 0;
    while ((t = script.next()) != 0 && t != document) {
    }
    ASSERT_EQ(t, document) << "no @document";
    // Pushed back so that the loop below reads @document as an ordinary call with its own
    // parameters.
    script.push_back(t);
    for (; (t = script.next()) != 0;) {
        ASSERT_TRUE(commands.count(t)) << "not a document command: token " << t << " "
                                       << script.word();
        Call call;
        call.name = commands[t];
        // Taken before the parameters are read, because reading them moves the scanner on.
        call.line = scanner.line();
        for (int p; (p = script.next()) != 0;) {
            if (p == '<') {
                script.angle(call);
            } else if (p == '{') {
                script.text(call);
            } else {
                // The first token that opens no parameter belongs to the next command. After a
                // command, "<", a word, ">" and @filter, the @filter token goes back and starts
                // the next Call.
                script.push_back(p);
                break;
            }
        }
        calls.push_back(std::move(call));
    }

    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().name, "document");
    // Counts the blocks open at each call: begin, begin, end, end gives 1, 2, 1, 0. A negative
    // value means an end without a begin, and a rest after the loop means a block left open.
    int open_blocks = 0;
    for (Call& call : calls) {
        SCOPED_TRACE(call.name + " on line " + std::to_string(call.line));
        if (call.name == "document") {
            // Comparing addresses allows document as the first call only.
            EXPECT_EQ(&call, &calls.front());
        }
        open_blocks += call.name == "b_outclassfilter" || call.name == "b_outclass";
        open_blocks -= call.name == "e_outclassfilter" || call.name == "e_outclass";
        EXPECT_GE(open_blocks, 0);
        cRef<gFParList> formal;
        // A command without an entry has no formal parameters to check against, so it must have
        // come without arguments.
        if (!gCmdDefs.find(gString(call.name), formal)) {
            EXPECT_EQ(call.args.count(), 0u);
            continue;
        }
        // Messages name the installed script, not the temporary copy that was scanned.
        const gLoc where(gPathstring(bin + "/ini/default.qlk"), call.line);
        EXPECT_TRUE(formal->check_positional(call.args, where));
        EXPECT_TRUE(formal->check_options(call.args, where));
    }
    EXPECT_EQ(open_blocks, 0);

    // Filters name the unit types of a new project only.
    const std::set<std::string> types = {"class", "function", "member", "method",
                                         "event", "property", "type",   "var",
                                         "unit",  "text",     "undefined"};
    for (const auto& [name, values] : script.predicates) {
        EXPECT_EQ(name, "UNITTYPE");
        for (const cRef<gString>& v : values)
            EXPECT_TRUE(types.count(std::string(*v))) << *v;
    }
    // Nothing reported: no unknown word, variable or character.
    EXPECT_EQ(log.lines(), "") << log.got;
    // The setting is emptied before init runs again, so the objects are not set up from this
    // test's subentries.
    Qapp::options["ana"] = cRef<cObj>();
    Global::objects().init();
}

}  // namespace
