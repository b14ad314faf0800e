// Every example that the README gives with an outcome (comment text, what the program does not
// do, the Pascal and C/C++ forms, text units without a name or an element, class blocks, output
// names, fatal errors), and every form next to them that a user writes, run through qlrun under
// each setting it names (unit heads as identifier kind 0, 1 or 2; frame characters; with and
// without a macro table), and checked for what the README says happens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::count;
using wholerun::flat;


// Where an expectation looks, and what it finds there: a text of the master (blanks as one),
// a line of the log ("a.h(3): ERROR ..."; the source folder left out), the kind of a unit of the
// master ("name=kind"), the HTML pages, the RTF manual or the help topics as written, the HTML
// page of a headline ("Functions\tafter_it": the page headed "Functions" holds "after_it"), the
// text of a unit of the master ("f\tCounts.": the unit headed "f" or "...::f" holds "Counts."),
// or either of two outcomes ("@hdline{p}\tERROR: Declaration not read": the master holds the
// first or the log the second).
struct Expect {
    // Unscoped, but inside the struct, so that a value is written Expect::log and does not clash
    // with the functions of the same names below, such as unit_text. The test's switch turns each
    // value into the text to search. A new value needs its own case there: without one the
    // searched text stays empty, and an expectation of zero occurrences would hold whatever the
    // run did.
    enum Where { master, log, kind, pages, rtf, hlp, headline_page, unit_text, master_or_log } where;
    // For unit_text, master_or_log and headline_page this is a pair cut at its first tab: what
    // stands before it is the unit's name, the text for the master or the headline, and must hold
    // no tab itself. The expected text is flattened for the master and for a unit's text, so line
    // breaks and indentation there do not matter. For the log, the pages, the RTF manual and the
    // help topics it is searched character for character.
    std::string text;
    // A negative number asks for at least one occurrence. Zero and above ask for exactly that
    // many, not for a minimum: 0 states that the text is absent, 1 that it is there and is not
    // repeated.
    int times = -1;  // -1: at least once
};
// The text may stand anywhere in the master, also inside a longer one. An expectation about a name
// therefore takes in the braces around it: "@hdline{S::u}" finds that headline alone, where "S::u"
// would find "S::used" as well.
Expect in_master(std::string text) { return {Expect::master, std::move(text)}; }
// Zero occurrences are asked for, in the flattened master, so a line break between two words
// cannot hide an unwanted text. This allows expectations that run over several lines of the
// master, such as a headline followed by its description: "@hdline{after_fwd} @subentry<1>
// @subtitle{Description} The object." says that the comment did not go to the wrong function.
Expect not_in_master(std::string text) { return {Expect::master, std::move(text), 0}; }
// Tells one unit from two where mere presence would not do. A method declared in its class and
// defined again outside is expected once, so the definition made no second unit. Two overloads of
// Cache::get are expected twice, so they were not merged into one.
Expect master_count(int n, std::string text) { return {Expect::master, std::move(text), n}; }
Expect in_log(std::string text) { return {Expect::log, std::move(text)}; }
// This is a plain search for a part of the text, so a short word excludes much: "ERROR" rules out
// "DOC ERROR" and "FATAL ERROR" lines too, and "WARNING" a warning of any number. An example that
// expects one kind of message names the number it rules out, as in "WARNING 420".
Expect not_in_log(std::string text) { return {Expect::log, std::move(text), 0}; }
// Shows that a message is not repeated, or that nothing but the named messages came. The example
// with four macro calls expects each of the four messages once and "ERROR" four times in all, so a
// fifth error anywhere in the log fails it.
Expect log_count(int n, std::string text) { return {Expect::log, std::move(text), n}; }
// Written as "name=kind", the form that unit_kinds builds. The test adds a line end, so the kind
// must match to its last letter, but the name is open to the left: "get=method" would also match
// "A::get=method". The name is the one in the master, with its escapes, as in
// "Shape::operator<=\\>=method", where the last "=" is the separator.
Expect unit_kind(std::string name_kind) { return {Expect::kind, std::move(name_kind)}; }
// Searches the text of the .htm files of the output folder taken together, so it does not say
// which page holds the text. An example that uses it has to list "htm" among its targets.
Expect in_pages(std::string text) { return {Expect::pages, std::move(text)}; }
// Used for what must not reach the reader of the pages, such as a keyword left as "@return" or a
// title that repeats the class name. Pair it with an in_pages expectation in the same example, so
// that the pages are known to have been written with their content.
Expect not_in_pages(std::string text) { return {Expect::pages, std::move(text), 0}; }
// Reads one fixed file, rtf/manual.rtf in the output folder. The example therefore needs "rtf"
// among its targets and a script that keeps the output name "manual".
Expect in_rtf_manual(std::string text) { return {Expect::rtf, std::move(text)}; }
// Looks at the .rtf topic files in the hlp output folder, as they are written and with their RTF
// escapes: an expected letter outside ASCII is given as "\\'8cuvre". The compiled help file is not
// looked at, so these examples can hold where the run itself ends with status 1.
Expect in_hlp(std::string text) { return {Expect::hlp, std::move(text)}; }
// The counterpart for a text that must not be in the topic files. With "ratio" expected and
// "ratio;scale" excluded, an example shows that the entry is there and that its separator was not
// passed on as it stood.
Expect not_in_hlp(std::string text) { return {Expect::hlp, std::move(text), 0}; }
// Ties a text to the unit that holds it, which in_master cannot do: a comment given to the wrong
// element would still be somewhere in the master. The name may be the full one or, with C++ names,
// the part after a "::", so "put" finds the unit of Cache::put. Pascal names are joined by a dot
// and have to be written in full, as "a.Op".
Expect unit_text(const std::string& name, const std::string& text) { return {Expect::unit_text, name + "\t" + text}; }
// For a form that may either be documented or be reported as not read, where both outcomes are
// right. The examples that use it also take status -1, because the second outcome logs an ERROR
// and the first does not. Either text is enough, and finding both passes too.
Expect master_or_log(const std::string& master, const std::string& log) {
    return {Expect::master_or_log, master + "\t" + log};
}
// The test also demands that some page has the headline. Otherwise a missing or renamed page would
// satisfy "does not hold the text" without anything having been looked at.
Expect not_on_headline_page(const std::string& headline, const std::string& text) {
    return {Expect::headline_page, headline + "\t" + text, 0};
}

// "{{name}}" in a source stands for a unit head's name, written where the setting reads one;
// "{{after}}" for a documented function after the form, whose unit "@hdline{after_it}" (or
// "@hdline{a.AfterIt}" in Pascal) shows whether the declarations after the form are read.
struct Example {
    // Becomes the first part of the test's name, so it has to keep to letters, digits and
    // underscores and be different from the other examples' names. GoogleTest refuses parameter
    // names with other characters and duplicates.
    const char* name;
    // The ending also chooses the language of the placeholders: source_of takes ".pas" for Pascal
    // and anything else for C/C++. The base name matters as well, because the log expectations
    // quote it, as in "a.pas(4)".
    const char* file;  // "a.h" or "a.pas" in the project's source folder
    // Line numbers in the log expectations count the lines of this text after its placeholders are
    // filled in, so adding or removing a "\n" shifts them. A literal is split after a hex escape
    // when the next letter is a hex digit: "\xc2\xb4" "code" would otherwise read the "c" as part
    // of the escape.
    const char* source;
    // Warnings and "DOC ERROR" lines leave the status at 0: an example that expects "DOC ERROR
    // 330" still expects 0. Output names that are refused with ERROR 136 and fatal errors give 1.
    // With -1 the test still asks for a status of at most 1, so a run that ends with a higher one
    // fails.
    int status;  // qlrun's exit status: 1 where the analysis logs an ERROR; -1 either
    // These are checked one by one after a single run, and a failed one does not stop the rest.
    // They have to hold under each combination of the settings below, so an outcome that differs
    // with the kind of unit head needs an example of its own.
    std::vector<Expect> expect;
    // The examples use 0 for names taken from the code, 1 for a head that is an identifier and 2
    // for a head that is a declaration. The lists of this struct multiply: {0, 2} with two frames
    // makes four runs of the example.
    std::vector<int> idspecs = {0};            // the unit-head settings the README names
    std::vector<const char*> frames = {"/*|"};  // the frame characters it names
    // Pairs of a text in the project file and what is to stand in its place. They are applied
    // before the macro table, the kind of unit head and the frame are written in. A pair has to
    // quote the project's text exactly, blanks included.
    std::vector<std::pair<std::string, std::string>> project = {};  // edits of the project
    const char* script = nullptr;                                    // nullptr: the starter script
    // Names separated by one blank, as in "htm rtf", with none at the end. The test reads the
    // first character to see whether there is any name, so "no further outputs" is the empty
    // string and not nullptr.
    const char* targets = "";                                        // outputs to run as well
    // Put into the same source folder under the fixed name b.h, so the example's own file must
    // have another name. It serves examples that need a declaration in one file and its
    // definition, or a later element, in another.
    const char* other = nullptr;                 // a second source, b.h, analysed after the first
    // A list that is not empty doubles the runs: once with the macros left in the source and once
    // with a table that removes them. The expectations have to hold both ways. The table made from
    // it treats them as macros without arguments. An example whose macro takes arguments, or that
    // is to run with the table alone, gives the table through project instead, and no example does
    // both.
    std::vector<const char*> macros = {};        // run also with a macro table removing these
};

const std::string c_after = "/* @function{{after_it}}\n   After it.\n*/\nint after_it(int z);\n";
const std::string pas_after =
    "{ @function{{AfterIt}}\n  After it. }\nfunction AfterIt(Z: Integer): Integer;\n";
// Both marks end in the closing brace, so they match the whole name. Were after_it read as part of
// a namespace or class that was not closed properly, its headline would be "ns::after_it" and the
// mark would not be found. The Pascal mark contains the unit's name, so a source that expects it
// has to start with "unit a;". They are defined above the examples because objects of one source
// file are initialised in the order in which they stand.
const std::string c_read = "@hdline{after_it}", pas_read = "@hdline{a.AfterIt}";

// A macro table of the project: each macro is removed, with its arguments where it takes some.
std::pair<std::string, std::string> removed_macros(const std::vector<const char*>& names, bool params = false) {
    // Builds the text of a table with one line per macro. For QT_BEGIN_NAMESPACE without arguments
    // the line is "QT_BEGIN_NAMESPACE= cppmacro(QT_BEGIN_NAMESPACE 0 1 0);". With params set, the
    // first number becomes 1. The flag holds for the whole list, so macros with and without
    // arguments cannot share one call.
    std::string table = "  cppmacros= {\n";
    // The names are copied into std::string because two character pointers cannot be joined with
    // "+".
    for (const std::string name : names)
        table += "      " + name + "= cppmacro(" + name + (params ? " 1" : " 0") + " 1 0); \n";
    // The result is an edit of the project: the start of the atc_title line is found and replaced
    // by the table followed by that same start. The table thus lands in front of the line and the
    // line itself stays whole. Dropping the repeated "  atc_title=" at the end would destroy that
    // setting.
    return {"  atc_title=", table + "  }; \n  atc_title="};
}
// The form for a single macro, for use in an example's project edits. There the table is part of
// each run of the example, whereas the macros field adds a second run beside the one without it.
std::pair<std::string, std::string> removed_macro(const char* name, bool params = false) {
    return removed_macros({name}, params);
}

// For examples whose outcome does not depend on how a unit head is read. It stands above the
// examples, as every_frame does, because their initialisers copy it.
const std::vector<int> every_head = {0, 1, 2};
// The usual frame characters, and a set that holds none of them. Examples that run under both show
// that their comments are read the same whether or not the star and the bar count as frame.
const std::vector<const char*> every_frame = {"/*|", "#"};

// The class unit is headed by its own name and the method by a name without the namespace, while
// both stand inside ns. This lets the class block examples ask for the class as "CFoo" and as
// "ns::CFoo" and see which units each name selects.
const char* const class_in_a_namespace =
    "namespace ns {\n/* @class{{CFoo}}\n   A foo.\n*/\nclass CFoo {\npublic:\n/* @method{{CFoo::bar}}\n   Bars.\n*/\n"
    "    void bar();\n};\n}\n";
const char* const class_blocks =
    "@document<output=manual>\n@b_outclass<CFoo>\n@outfilter\n@e_outclass\n"
    "@b_outclass<ns::CFoo>\n@outfilter\n@e_outclass\n@outunit<ns::CFoo::bar>\n";

// A member's comment after it, with the placement of a comment after its element ranked.
const char* const member_comments =
    "struct pt {\n    int x; /**< The first coordinate. */\n    int y; ///< The second coordinate.\n};\n";

// Plain comments read as their element's text, the one after it ranked before the one before it.
const wholerun::QlpEdits plain_comments_as_text = wholerun::qlp_edits(
    {wholerun::comment_after_ranked,
     {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}}});
const wholerun::QlpEdits every_comment_as_text =
    wholerun::qlp_edits({wholerun::two_star_units, plain_comments_as_text});

const Example examples[] = {
    // ---- Using it: the first header of a project of one's own
    {"FirstHeaderOfAProject", "a.h",
     "/* @text Introduction\n   @hdline{Introduction}\n   The library counts the words of texts. */\n\n"
     "/* @function\n   Counts the words of a text.\n   @parameter\n   - @tt{text} the text, ending with a zero\n"
     "   @return the number of words */\nint count_words(const char *text);\n",
     0,
     {in_master("The library counts the words of texts."), unit_text("count_words", "Counts the words of a text."),
      in_master("the number of words"), not_in_log("WARNING"), not_in_log("ERROR")},
     {0}, {"/*|"}, {}, nullptr, "htm rtf"},

    // ---- Comment text
    {"KeywordSecondNames", "a.h",
     "/* @x{{Intro}}\n   Alias text here.\n*/\n/* @function{{f}}\n   Text.\n   @sli the subject\n*/\n"
     "int f(int x);\n",
     0, {in_master("Alias text here."), in_master("@sline{the subject"), not_in_log("WARNING")},
     every_head, every_frame},
    {"DocumentVariablesInCommentText", "a.h",
     "/* @function{{f}}\n   Sets submodule.$name.update of $qname, not $foo.\n*/\nint f(int x);\n", 0,
     {unit_text("f", "Sets submodule.f.update of f, not $foo."),
      log_count(1, "a.h(2): WARNING 413: $-identifier is not a variable name: $foo\n")},
     every_head, every_frame},
    {"BackslashBeforeCommentEnd", "a.h",
     "/* @function{{f}}\n   Saved below C:\\\\temp\\*/\nint f(int x);\n{{after}}", 0,
     {in_master("Saved below C:\\\\temp\\\\"), in_master("After it."), not_in_log("ERROR")}, every_head,
     every_frame},
    {"BraceOpenAtCommentEnd", "a.h", "/* @function{{f}}\n   A @b{bold left open\n*/\nint f(int x);\n{{after}}",
     1,
     {in_log("a.h(3): ERROR: Comment ends before this is closed, closing it: }"),
      in_master("bold left open"), in_master("After it."), not_in_log("@_ql")},
     every_head, every_frame},
    {"CodeTextOpenAtCommentEnd", "a.h",
     "/* @function{{f}}\n   A \xc2\xb4" "code left open\n*/\nint f(int x);\n{{after}}", 1,
     {in_log("a.h(3): ERROR: Comment ends before this is closed, closing it: \xc2\xb4"),
      in_master("code left open"), in_master("After it."), not_in_log("@_ql")},
     every_head, every_frame},
    {"VerbatimOpenAtCommentEnd", "a.h",
     "/* @function{{f}}\n   @b_verbatim\n   kept as written\n*/\nint f(int x);\n{{after}}", 1,
     {in_log("a.h(4): ERROR: Comment ends before this is closed, closing it: @e_verbatim"),
      in_master("kept as written"), in_master("After it."), not_in_log("@_ql")},
     every_head, every_frame},
    {"ParameterListOpenAtCommentEnd", "a.h",
     "/* @function{{f}}\n   See @cref<after_it\n*/\nint f(int x);\n{{after}}", 1,
     {in_log("a.h(3): ERROR: Comment ends before this is closed, closing it: >"),
      in_master("After it."), not_in_log("@_ql")},
     every_head, every_frame},
    {"TableOpenAtCommentEnd", "a.h",
     "/* @function{{f}}\n   @b_table @columns<3cm> @row @cell{cell text}\n*/\nint f(int x);\n{{after}}", 1,
     {in_log("a.h(3): ERROR: Comment ends before this is closed, closing it: @e_table"),
      in_master("cell text"), in_master("After it."), not_in_log("@_ql")},
     every_head, every_frame},
    {"BraceOpenAtCommentEndPascal", "a.pas",
     "unit a;\ninterface\n(* @function{{F}}\n   A @b{bold left open\n*)\nfunction F(X: Integer): Integer;\n"
     "{{after}}implementation\nend.\n",
     1,
     {in_log("a.pas(5): ERROR: Comment ends before this is closed, closing it: }"), in_master("bold left open"),
      in_master("After it."), not_in_log("@_ql")},
     every_head, every_frame},
    {"TableOpenAtCommentEndPascal", "a.pas",
     "unit a;\ninterface\n(* @function{{F}}\n   @b_table @columns<3cm> @row @cell{cell text}\n*)\n"
     "function F(X: Integer): Integer;\n{{after}}implementation\nend.\n",
     1,
     {in_log("a.pas(5): ERROR: Comment ends before this is closed, closing it: @e_table"),
      in_master("cell text"), in_master("After it."), not_in_log("@_ql")},
     every_head, every_frame},
    {"OperatorNamesInHeadsAndReferences", "a.h",
     "/* @class{{Vec}}\n   Vectors.\n*/\nclass Vec {\npublic:\n"
     "/* @method{{Vec::operator->*}}\n   Member pointer.\n*/\n    int operator->*(int m);\n"
     "/* @method{{Vec::operator>=}}\n   At least.\n*/\n    bool operator>=(const Vec& o) const;\n"
     "/* @method{{Vec::operator>}}\n   Greater.\n*/\n    bool operator>(const Vec& o) const;\n"
     "/* @method{{Vec::operator>>}}\n   Shifted.\n*/\n    Vec& operator>>(int n);\n"
     "/* @method{{Vec::operator char *}}\n   Chars.\n*/\n    operator char*() const;\n"
     "/* @method{{Vec::operator[]}}\n   Element.\n*/\n    int operator[](int i) const;\n};\n"
     "/* @function{{f}}\n   See @cref<Vec::operator>=>, @cref<Vec::operator>> and @cref<Vec::operator>>>,\n"
     "   @cref<Vec::operator char *> and @cref<Vec::operator [ ]>.\n*/\n"
     "int f(int x);\n",
     0,
     {in_master("@hdline{Vec::operator-\\>*}"), in_master("Member pointer."), in_master("Shifted."),
      not_in_log("WARNING"), not_in_log("DOC ERROR 320")},
     {0, 2}, every_frame},
    {"OperatorCharactersAtALineEnd", "a.h",
     "/* @class{{Num}}\n   Numbers.\n*/\nclass Num {\npublic:\n"
     "/* @method{{Num::operator*}}\n   Times.\n*/\n    Num operator*(const Num& o) const;\n"
     "/* @method{{Num::operator/}}\n   Divided.\n*/\n    Num operator/(const Num& o) const;\n"
     "/* @method{{Num::operator|}}\n   Bits.\n*/\n    Num operator|(const Num& o) const;\n"
     "/* @method{{Num::operator||}}\n   Either.\n*/\n    bool operator||(const Num& o) const;\n};\n",
     0,
     {in_master("@hdline{Num::operator*}"), in_master("@hdline{Num::operator/}"),
      in_master("@hdline{Num::operator|}"), in_master("@hdline{Num::operator||}"), in_master("Either."),
      not_in_log("WARNING")},
     {0, 2}, every_frame},
    {"RightFrameStandingApart", "a.h", "/* @function{{f}}\n * framed text *\n */\nint f(int x);\n", 0,
     {in_master("framed text"), not_in_master("framed text *")}, every_head},

    // ---- What it does not do
    {"ParameterNamesNotChecked", "a.h",
     "/* @function{{add}}\n   Adds.\n   @parameter y the second\n*/\nint add(int x);\n", 0,
     {in_master("the second"), not_in_log("WARNING"), not_in_log("ERROR")}, every_head},
    {"RequiredSectionMissing", "a.h", "/* @function{{f}}\n   No return.\n*/\nint f(int x);\n", 0,
     {in_log("a.h(1): DOC ERROR 330: Subentry is empty: @return")}, every_head, {"/*|"},
     {{"\"@return\"= 0;", "\"@return\"= 100;"}}},
    {"SectionNotPermitted", "a.h", "/* @class{{K}}\n   A class.\n   @return nothing\n*/\nclass K {\n};\n", 0,
     {in_log("a.h(1): DOC ERROR 331: Subentry not permitted for this unit type: @return")}, every_head},
    {"ReferenceToUndocumentedTarget", "a.h", "/* @function{{f}}\n   See @cref<nowhere>.\n*/\nint f(int x);\n",
     0, {in_log("a.h(1): DOC ERROR 320: Reference target not found: \"nowhere\"")}, every_head},
    {"AttributeDiffersFromTheElement", "a.h", "/* @class{{f}}\n   Not a class.\n*/\nint f(int x);\n", 0,
     {in_log("DOC ERROR 340: UNITTYPE of text unit differs")}, {0, 2}},
    {"TextUnitWithoutElementNamed", "a.h", "/* @function{{gone}}\n   Nothing here.\n*/\n", 0,
     {in_log("a.h(1): WARNING 430: There is no code element associated with this text unit"),
      not_in_log("WARNING 420")},
     {1, 2}},
    {"TextUnitWithoutElementUnnamed", "a.h", "/* @function\n   Nothing here.\n*/\n", 0,
     {in_log("a.h(1): WARNING 430: There is no code element associated with this text unit: "
             "an unnamed function unit\n"),
      not_in_log("WARNING 420")}},
    {"DefaultTemplates", "a.h", "/* @class{{K}}\n   A class.\n*/\nclass K {\npublic:\n    int m;\n};\n{{after}}",
     0,
     {in_rtf_manual("fldinst TOC"), in_rtf_manual("fldinst INDEX"), not_in_pages("<TITLE >K</TITLE >"),
      in_pages("<TITLE >Documentation</TITLE >"),
      not_on_headline_page("Functions", "after_it"), not_on_headline_page("Classes", "A class.")},
     {0}, {"/*|"}, {}, nullptr, "htm rtf"},

    // ---- Pascal/Delphi declarations the reader does not accept: a syntax error at the form,
    // and the declarations after it are not documented.
    {"PascalDottedUnitName", "a.pas",
     "unit System.Shapes;\ninterface\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(1): ERROR 11"), not_in_master(pas_read)}},
    {"PascalDottedUses", "a.pas", "unit a;\ninterface\nuses Vcl.Forms;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(3): ERROR 11"), not_in_master(pas_read)}},
    {"PascalResourcestring", "a.pas",
     "unit a;\ninterface\nresourcestring\n  SHello = 'Hello';\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(3): ERROR 11"), not_in_master(pas_read)}},
    {"PascalEmptyInterface", "a.pas", "unit U;\ninterface\nimplementation\nend.\n", 1,
     {in_log("a.pas(3): ERROR 11")}},
    {"PascalLibrary", "a.pas", "library L;\n{{after}}begin\nend.\n", 1,
     {in_log("a.pas(1): ERROR 11"), not_in_master(pas_read)}},
    {"PascalHintOnUnitHeading", "a.pas",
     "unit Shapes platform;\ninterface\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(1): ERROR 11"), not_in_master(pas_read), not_in_master("@hdline{Shapes}")}},
    {"PascalRoutineDirective", "a.pas",
     "unit a;\ninterface\nfunction Count: Integer; stdcall;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(3): ERROR 11"), not_in_master(pas_read)}},
    {"PascalEmptyParameterList", "a.pas", "unit a;\ninterface\nprocedure Run();\n{{after}}implementation\nend.\n",
     1, {in_log("a.pas(3): ERROR 11"), not_in_master(pas_read)}},
    {"PascalArrayOfConst", "a.pas",
     "unit a;\ninterface\nprocedure Log(const Fmt: string; Args: array of const);\n{{after}}"
     "implementation\nend.\n",
     1, {in_log("a.pas(3): ERROR 11"), not_in_master(pas_read)}},
    {"PascalOutParameter", "a.pas",
     "unit a;\ninterface\nprocedure Get(out Value: Integer);\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(3): ERROR 11"), not_in_master(pas_read)}},
    {"PascalDefaultParameter", "a.pas",
     "unit a;\ninterface\nprocedure Log(const S: string = '');\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(3): ERROR 11"), not_in_master(pas_read)}},
    {"PascalDynamicArray", "a.pas",
     "unit a;\ninterface\ntype\n  TBytes = array of Byte;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalInitialisedVariable", "a.pas",
     "unit a;\ninterface\nvar\n  Count: Integer = 0;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalHintAfterVariable", "a.pas",
     "unit a;\ninterface\nvar\n  Count: Integer platform;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read), not_in_master("@hdline{a.platform}")}},
    {"PascalHintAfterField", "a.pas",
     "unit a;\ninterface\ntype\n  TC = class\n  public\n    A: Integer deprecated;\n  end;\n{{after}}"
     "implementation\nend.\n",
     1, {in_log("a.pas(6): ERROR 11"), not_in_master(pas_read), not_in_master("deprecated}")}},
    // A record's body is read as written: the hint stands in the record's declaration.
    {"PascalHintAfterARecordField", "a.pas",
     "unit a;\ninterface\ntype\n  TR = record\n    A: Integer deprecated;\n  end;\n{{after}}"
     "implementation\nend.\n",
     0, {in_master("A: Integer deprecated;"), not_in_master("deprecated}"), in_master(pas_read), not_in_log("ERROR")}},
    // The bodies of class methods and of a record's operators are read as other routines'.
    {"PascalClassMethodBodies", "a.pas",
     "unit a;\ninterface\ntype\n  TShape = class\n    class function Count: Integer;\n  end;\n"
     "  TVec = record\n    class operator Add(const A, B: TVec): TVec;\n  end;\n{{after}}"
     "implementation\nclass function TShape.Count: Integer;\nbegin\n  Result := 0;\nend;\n"
     "class operator TVec.Add(const A, B: TVec): TVec;\nbegin\nend;\n"
     "class constructor TShape.Create;\nbegin\nend;\nend.\n",
     0, {in_master(pas_read), not_in_log("ERROR")}},
    {"PascalGenerics", "a.pas",
     "unit a;\ninterface\ntype\n  TList<T> = class\n  end;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalDistinctType", "a.pas",
     "unit a;\ninterface\ntype\n  TPath = type string;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalSetOfNamedType", "a.pas",
     "unit a;\ninterface\ntype\n  TColors = set of TColor;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalStringOfNamedLength", "a.pas",
     "unit a;\ninterface\ntype\n  TName = String[MaxName];\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalUnderscoreName", "a.pas",
     "unit a;\ninterface\ntype\n  _Handle = LongWord;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalEnumerationValues", "a.pas",
     "unit a;\ninterface\ntype\n  TColor = (Red = 1, Green = 2);\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalObjectType", "a.pas",
     "unit a;\ninterface\ntype\n  TObj = object\n  end;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalInterfaceType", "a.pas",
     "unit a;\ninterface\ntype\n  IShape = interface\n  end;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalClassAbstract", "a.pas",
     "unit a;\ninterface\ntype\n  TBase = class abstract\n  end;\n{{after}}implementation\nend.\n", 1,
     {in_log("a.pas(5): ERROR 11"), not_in_master(pas_read)}},
    {"PascalClassVar", "a.pas",
     "unit a;\ninterface\ntype\n  TC = class\n    class var Count: Integer;\n  end;\n{{after}}"
     "implementation\nend.\n",
     1, {in_log("a.pas(5): ERROR 11"), not_in_master(pas_read)}},
    {"PascalNestedType", "a.pas",
     "unit a;\ninterface\ntype\n  TC = class\n  type\n    TInner = Integer;\n  end;\n{{after}}"
     "implementation\nend.\n",
     1, {in_log("a.pas(5): ERROR 11"), not_in_master(pas_read)}},
    {"PascalInterfaceList", "a.pas",
     "unit a;\ninterface\ntype\n  TShape = class(TInterfacedObject, IShape)\n  end;\n{{after}}"
     "implementation\nend.\n",
     1, {in_log("a.pas(4): ERROR 11"), not_in_master(pas_read)}},
    {"PascalConstInClass", "a.pas",
     "unit a;\ninterface\ntype\n  TShape = class\n    const MaxSides = 8;\n  end;\n{{after}}"
     "implementation\nend.\n",
     1, {in_log("a.pas(5): ERROR 11"), not_in_master(pas_read), not_in_master("@hdline{a.TShape}")}},
    {"PascalFieldAfterMethod", "a.pas",
     "unit a;\ninterface\ntype\n  TShape = class\n    procedure Draw;\n    FSize: Integer;\n  end;\n{{after}}"
     "implementation\nend.\n",
     1, {in_log("a.pas(6): ERROR 11"), not_in_master(pas_read)}},
    {"PascalPropertyThroughRecordField", "a.pas",
     "unit a;\ninterface\ntype\n  TShape = class\n    FSize: TPoint;\n    property Width: Integer read FSize.X;\n"
     "  end;\n{{after}}implementation\nend.\n",
     1, {in_log("a.pas(6): ERROR 11"), not_in_master(pas_read)}},
    {"PascalConditionalBranchesBothRead", "a.pas",
     "unit a;\ninterface\ntype\n  {$IFDEF UNICODE}\n  TChar = WideChar;\n  {$ELSE}\n  TChar = AnsiChar;\n"
     "  {$ENDIF}\n{{after}}implementation\nend.\n",
     0, {master_count(2, "@hdline{a.TChar}"), in_master(pas_read)}},
    // Comments, forward declarations and bodies.
    {"PascalLineCommentEndsAtItsLine", "a.pas",
     "unit a;\ninterface\n// a { brace and a (* opener\nfunction F(X: Integer): Integer;\n{{after}}"
     "implementation\nend.\n",
     0, {in_master("@hdline{a.F}"), in_master(pas_read), not_in_log("ERROR")}},
    {"PascalOtherCommentKindIsText", "a.pas",
     "unit a;\ninterface\n(* a { brace *)\nfunction F(X: Integer): Integer;\n{ a (* opener }\n{{after}}"
     "implementation\nend.\n",
     0, {in_master("@hdline{a.F}"), in_master(pas_read), not_in_log("ERROR")}},
    {"PascalStarLineOpensANestedComment", "a.pas",
     "unit a;\ninterface\n(*****\n  Header\n(*****)\nfunction F(X: Integer): Integer;\n{{after}}"
     "implementation\nend.\n",
     1,
     {in_log("a.pas(3): ERROR: Comment not closed at the end of the file"), not_in_master("@hdline{a.F}"),
      not_in_log("#0 \"\"")}},
    {"PascalForwardDeclaration", "a.pas",
     "unit a;\ninterface\ntype\n  TShape = class;\n  TOther = class\n  end;\n  { @class{{TShape}}\n"
     "    The shape. }\n  TShape = class\n  end;\nimplementation\nend.\n",
     0, {master_count(1, "@hdline{a.TShape}"), in_master("The shape."), not_in_log("WARNING")}, every_head},
    // A comment before a forward class documents nothing after it; one after it on its line,
    // where comments after their element are read, is said to document nothing.
    {"PascalCommentsAroundAForwardClass", "a.pas",
     "unit a;\ninterface\ntype\n  { @class\n    The forward. }\n  TShape = class; { After the forward. }\n"
     "  TOther = record\n    Z: Integer;\n  end;\n  TShape = class\n  end;\n{{after}}implementation\nend.\n",
     0,
     {in_log("a.pas(4): WARNING 430"), log_count(1, "a.pas(6): WARNING 436: A forward declaration is no code element"),
      not_in_log("DOC ERROR"), {Expect::unit_text, "a.TOther\tThe forward.", 0},
      not_in_master("After the forward."), in_master(pas_read)},
     {0}, {"/*|<"}, wholerun::comment_after_ranked},
    {"PascalBodyOfADeclaredRoutine", "a.pas",
     "unit a;\ninterface\ntype\n  TShape = class\n  private\n    procedure Hidden;\n  public\n"
     "    procedure Draw;\n  end;\nprocedure Free1;\nimplementation\nprocedure TShape.Hidden;\nbegin\nend;\n"
     "procedure TShape.Draw;\nbegin\nend;\nprocedure Free1;\nbegin\nend;\nend.\n",
     0,
     {master_count(1, "@hdline{a.TShape.Draw}"), master_count(1, "@hdline{a.Free1}"),
      not_in_master("@hdline{a.TShape.Hidden}")}},
    {"PascalOneNameOfAListLine", "a.pas",
     "unit a;\ninterface\nvar\n  FX, FY: Integer;\n  A,\n  B,\n  C: Integer;\nimplementation\nend.\n", 0,
     {in_master("@hdline{a.FY}"), not_in_master("@hdline{a.FX}"), in_master("@hdline{a.A}"),
      in_master("@hdline{a.B}"), in_master("@hdline{a.C}"),
      in_log("a.pas(4): WARNING: Only one declaration of a line is documented; left out: a.FX")}},
    {"PascalClassLeftOpen", "a.pas",
     "unit a;\ninterface\n{{after}}type\n  TOpen = class\n    procedure X;\n", 1,
     {in_log("a.pas(7): ERROR 11: Syntax error with token: #0 \"end of file\""), not_in_log("#0 \"\""),
      in_master(pas_read)}},

    // ---- C/C++ declarations: a qualified head is named after what its first name finds, from
    // the scope around it outward, whichever file declares the class; the definition of a
    // member that the class declares is no second element.
    {"QualifiedHeadOfTheEnclosingNamespace", "a.h",
     "namespace N {\nstruct C {\n    void f();\n};\nvoid N::C::f() { }\n}\n{{after}}", 0,
     {master_count(1, "@hdline{N::C::f}"), not_in_master("N::N"), in_master(c_read), not_in_log("ERROR")}},
    {"QualifiedHeadOfAClassFurtherOut", "a.h", "namespace N {\nint A::get() const { return 0; }\n}\n{{after}}", 0,
     {master_count(1, "@hdline{A::get}"), unit_kind("A::get=method"), not_in_master("N::A"), in_master(c_read),
      not_in_log("ERROR")},
     {0}, {"/*|"}, {}, nullptr, "", "struct A {\n    int get() const;\n};\n"},
    // A member defined outside its class in a file read after the header is documented once:
    // by its declaration, or by its definition where only that has a text; overloads apart.
    {"MemberDefinedOutsideItsClass", "a.h",
     "class Cache {\npublic:\n/* @method{{put}}\n   Puts it.\n*/\n    bool put(int key);\n"
     "    int get(int key) const;\n    int get(int key);\n    Cache();\n};\n{{after}}",
     0,
     {master_count(1, "@hdline{Cache::put}"), unit_text("put", "Puts it."), master_count(2, "@hdline{Cache::get}"),
      unit_text("get", "Gets it for writing."), master_count(1, "@hdline{Cache::Cache}"),
      master_count(1, "@hdline{Cache::other}"), in_master(c_read), not_in_log("ERROR")},
     {0}, {"/*|"}, {}, nullptr, "",
     "bool Cache::put(int k) { return k > 0; }\nint Cache::get(int k) const { return k; }\n"
     "/* @method{{get}}\n   Gets it for writing.\n*/\nint Cache::get(int k) { return k; }\n"
     "Cache::Cache() { }\nvoid Cache::other() { }\n"},
    // ... and a member of a class that a syntax error left out is a function.
    {"MemberOfAClassLeftOutByAnError", "a.h", "int L::get() const { return 0; }\n{{after}}", 1,
     {unit_kind("L::get=function"), in_log("b.h(1): ERROR 11"), in_master(c_read)},
     {0}, {"/*|"}, {}, nullptr, "", "template <class T> using V = T;\nclass L {\npublic:\n    int get() const;\n};\n"},

    // ---- C/C++ declarations the reader does not accept: C++11 and later. A syntax error at
    // the form, or the declaration read wrongly.
    {"ScopedEnumeration", "a.h", "enum class Color { Red, Green };\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"AliasDeclaration", "a.h", "using Index = std::size_t;\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"TrailingReturnType", "a.h", "class S {\npublic:\n    auto size() const -> std::size_t;\n};\n{{after}}", 1,
     {in_log("a.h(3): ERROR 11"), not_in_master(c_read)}},
    {"Attribute", "a.h", "class S {\npublic:\n    [[nodiscard]] int count() const;\n};\n{{after}}", 0,
     {in_master("@hdline{S::count}"), in_master("int count() const;"), in_master(c_read), not_in_log("ERROR")}},
    {"Constexpr", "a.h", "constexpr int Max = 16;\n{{after}}", 0, {in_master(c_read), not_in_log("ERROR")}},
    {"InlineNamespace", "a.h", "inline namespace v1 {\nint f(int x);\n}\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"EnumWithUnderlyingType", "a.h", "enum Flag : quint8 { A };\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"AutoAsAType", "a.h",
     "class Shape {\npublic:\n    auto operator<=>(const Shape&) const = default;\n};\n{{after}}", 0,
     {in_master("@hdline{Shape::operator<=\\>}"), in_master("operator<=\\>(const Shape&) const = default;"),
      unit_kind("Shape::operator<=\\>=method")}},
    {"NameQualifiedByTemplateArguments", "a.h",
     "template<class T> class L {\npublic:\n    typename List<T>::Node *first();\n};\n{{after}}", 1,
     {in_log("a.h(3): ERROR 11"), not_in_master(c_read)}},
    {"UsingQualifiedByTemplateArguments", "a.h",
     "class D : public Base<int> {\npublic:\n    using Base<int>::size;\n};\n{{after}}", 1,
     {in_log("a.h(3): ERROR 11"), not_in_master(c_read)}},
    {"ShiftClosingListsInParentheses", "a.h", "A<(sizeof(B<C<int>>))> a;\n{{after}}", 1,
     {in_log("a.h(1): "), not_in_master(c_read)}},
    {"ShiftClosingTwoLists", "a.h", "std::vector<std::vector<int>> grid;\n{{after}}", 0,
     {in_master("@hdline{grid}"), in_master(c_read), not_in_log("ERROR")}},
    {"PackExpansionInABaseList", "a.h", "template<class... Ts> struct Overload : Ts... { };\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"LambdaInAnInitialiser", "a.h", "auto less = [](int a, int b) { return a < b; };\n{{after}}", 0,
     {in_master(c_read), not_in_log("ERROR")}},
    {"BraceInitialisers", "a.h", "int count{5};\nstd::vector<int> v{1, 2};\nint w[2] = {1, 2};\n{{after}}", 0,
     {unit_kind("count=function"), unit_kind("v=function"), not_in_master("5\\}"), in_master("@hdline{w}"),
      in_master(c_read)}},
    {"BraceMemberInitialiser", "a.h", "class C {\npublic:\n    C() : m{0} { }\n    int m;\n};\n{{after}}", 1,
     {in_log("a.h(3): ERROR 11"), not_in_master(c_read)}},
    {"BraceBaseInitialiserBeforeAnother", "a.h",
     "struct S : B {\n    S(int a) : B{a}, n(a) { }\n    int n;\n};\n{{after}}", 1,
     {in_log("a.h(2): ERROR 11"), not_in_master("@hdline{S::n}"), not_in_master(c_read)}},
    {"NestedNamespaceDefinition", "a.h", "namespace A::B {\nint f(int x);\n}\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"RefQualifier", "a.h", "class S {\npublic:\n    void f() &&;\n    int g() const &;\n};\n{{after}}", 0,
     {master_count(1, "@hdline{S::f}"), master_count(1, "@hdline{S::g}"), in_master("void f() &&;"),
      in_master("int g() const &;"), in_master(c_read), not_in_log("ERROR")}},
    {"DeductionGuide", "a.h", "template<class T> S(T) -> S<T>;\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"ConversionWithTwoTypeWords", "a.h", "class S {\npublic:\n    operator const char*() const;\n};\n{{after}}",
     1, {in_log("a.h(3): ERROR 11"), not_in_master(c_read)}},
    // Macros.
    {"MacroWithoutSemicolon", "a.h", "QT_BEGIN_NAMESPACE\nint f(int x);\n", 0,
     {in_master("QT_BEGIN_NAMESPACE int f(int x);")}},
    {"MacroWithoutSemicolonRemoved", "a.h", "QT_BEGIN_NAMESPACE\nint f(int x);\n", 0,
     {not_in_master("QT_BEGIN_NAMESPACE"), in_master("@hdline{f}")}, {0}, {"/*|"},
     {removed_macro("QT_BEGIN_NAMESPACE")}},
    {"MacroInsideAnEnum", "a.h", "enum Color {\n    Red,\n    COLOR_DEPRECATED Green\n};\n{{after}}", 1,
     {in_log("a.h(3): ERROR 11"), not_in_master(c_read)}},
    {"MacroInsideAnEnumRemoved", "a.h", "enum Color {\n    Red,\n    COLOR_DEPRECATED Green\n};\n{{after}}", 0,
     {in_master("@hdline{Color}"), in_master(c_read)}, {0}, {"/*|"}, {removed_macro("COLOR_DEPRECATED")}},
    {"ExportMacroBeforeClassName", "a.h",
     "class Q_CORE_EXPORT QTimer : public QObject {\npublic:\n    int t;\n};\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"ExportMacroBeforeClassNameRemoved", "a.h",
     "class Q_CORE_EXPORT QTimer : public QObject {\npublic:\n    int t;\n};\n{{after}}", 0,
     {in_master("@hdline{QTimer}"), in_master("@hdline{QTimer::t}"), in_master(c_read)}, {0}, {"/*|"},
     {removed_macro("Q_CORE_EXPORT")}},
    {"MacroLeftAtTheFileEnd", "a.h", "{{after}}QT_END_NAMESPACE\n", 1,
     {in_log("a.h(6): ERROR 11: Syntax error with token: #0 \"end of file\""), in_master(c_read),
      not_in_log("#0 \"\"")}},
    {"MacroAfterAParameterList", "a.h",
     "class S {\npublic:\n    int size() const Q_DECL_PURE_FUNCTION;\n};\nint f(int) __THROW __wur;\n"
     "extern char *gettext (const char *msgid) __THROW __attribute_format_arg__ (1);\n"
     "int g(int a) my_attr(1);\n",
     0,
     {in_master("int size() const Q_DECL_PURE_FUNCTION;"), in_master("int f(int) __THROW __wur;"),
      in_master("@hdline{gettext}"), in_master("__attribute_format_arg__(1);"),
      in_master("int g(int a) my_attr(1);")}},
    {"MacroAfterAConstructor", "a.h",
     "class C {\npublic:\n    C() my_attr;\n    C(int) MACRO;\n    C(long) M(x);\n    C(char) __nonnull ((1));\n};\n"
     "{{after}}",
     1,
     {in_log("a.h(3): ERROR: Declaration not read, left out: C() my_attr"), master_count(3, "@hdline{C::C}"),
      in_master(c_read)}},
    {"MacroAfterAPointerOrArrayDeclarator", "a.h", "int *p MACRO;\nint a[2] F(x);\n{{after}}", 1,
     {in_log("a.h(1): ERROR: Declaration not read, left out: int *p MACRO"),
      in_log("a.h(2): ERROR: Declaration not read, left out: int a[2] F(x)"), not_in_master("@hdline{p}"),
      in_master(c_read)}},
    {"MacroAroundTheDeclarator", "a.h",
     "struct alloc {\n    void * GIT_CALLBACK(gmalloc)(size_t n);\n};\ntypedef int GIT_CALLBACK(my_cb)(int a);\n", 0,
     {unit_kind("alloc::gmalloc=method"), unit_kind("my_cb=type"), in_master("GIT_CALLBACK(gmalloc)(size_t n);"),
      not_in_master("@hdline{alloc::GIT_CALLBACK}")}},
    {"OtherCallsBeforeAParameterList", "a.h", "int cb(x)(int);\nint CB(a, b)(int);\nint CB(int)(long);\n{{after}}",
     1,
     {in_log("a.h(1): ERROR: Declaration not read, left out: int cb(x)(int)"),
      in_log("a.h(2): ERROR: Declaration not read, left out: int CB(a, b)(int)"),
      in_log("a.h(3): ERROR: Declaration not read, left out: int CB(int)(long)"), in_master(c_read)}},
    {"PrototypeMacroAfterTheName", "a.h",
     "int gzprintf Z_ARG((gzFile file, ...));\nZEXTERN int ZEXPORT deflate OF((z_streamp strm, int flush));\n"
     "typedef voidpf (*alloc_func) OF((voidpf opaque, uInt items));\n",
     0,
     {unit_kind("gzprintf=function"), unit_kind("deflate=function"), in_master("@hdline{alloc_func}"),
      in_master("OF((z_streamp strm\\, int flush));"), not_in_log("ERROR")}},
    {"MacroAfterTheDeclaratorName", "a.h",
     "int count Q_DECL_UNUSED_MEMBER;\nstatic const int value DEPRECATED;\nint count2 MACRO = 0;\n"
     "int size MACRO { 4 };\nstruct B {\n    int flags MACRO : 3;\n};\nint count3 DEPRECATED(\"use size\");\n"
     "int count4 my_attr(1);\nint count5 MACRO[3];\nint a, b MACRO;\nunsigned long int;\n{{after}}",
     1,
     {in_log("a.h(1): ERROR: Declaration not read, left out: int count Q_DECL_UNUSED_MEMBER"),
      in_log("a.h(2): ERROR: Declaration not read"), in_log("a.h(3): ERROR: Declaration not read"),
      in_log("a.h(4): ERROR: Declaration not read"), in_log("a.h(6): ERROR: Declaration not read"),
      in_log("a.h(8): ERROR: Declaration not read"), in_log("a.h(9): ERROR: Declaration not read"),
      in_log("a.h(10): ERROR: Declaration not read"), in_log("a.h(11): ERROR: Declaration not read"),
      in_log("a.h(12): ERROR: Declaration not read"), not_in_master("@hdline{MACRO}"),
      not_in_master("@hdline{DEPRECATED}"), in_master(c_read)}},
    {"CapitalsBeforeTheLastWord", "a.h",
     "typedef char FAR charf;\nint EXPORT COUNT(int);\nint EXPORT COUNTS[3];\n", 0,
     {in_master("@hdline{charf}"), in_master("@hdline{COUNT}"), in_master("@hdline{COUNTS}"),
      not_in_master("@hdline{FAR}"), not_in_master("@hdline{EXPORT}")}},
    {"CapitalsBetweenAStarAndTheName", "a.h",
     "char * API_CONV ptr_of(int k);\nint & API_CONV ref_of(int k);\nint API_CONV count_of(int k);\n"
     "extern DECLSPEC const char *SDLCALL SDL_GetError(void);\n"
     "XMLPUBFUN xmlChar * XMLCALL xmlStrdup(const xmlChar *cur);\n",
     0,
     {unit_kind("ptr_of=function"), unit_kind("ref_of=function"), unit_kind("count_of=function"),
      unit_kind("SDL_GetError=function"), unit_kind("xmlStrdup=function"), in_master("ptr_of(int k);"),
      not_in_log("ERROR"), not_in_log("WARNING 430")},
     {0}, {"/*|"}, {}, nullptr, "", nullptr, {"API_CONV", "DECLSPEC", "SDLCALL", "XMLPUBFUN", "XMLCALL"}},
    {"OnlyPlainNamesBeforeTheLastWord", "a.h", "Handle h MACRO;\nHandle h2 MACRO2 = 0;\nHandle h3 MACRO3[3];\n", 0,
     {in_master("@hdline{MACRO}"), in_master("@hdline{MACRO2}"), in_master("@hdline{MACRO3}")}},
    {"DeclaratorInParentheses", "a.h", "Foo s((x));\n", 0, {unit_kind("s=function")}},
    {"MacroBetweenParenthesisAndStar", "a.h",
     "typedef void * (XMLCALL *xmlInputOpenCallback) (const char *f);\n{{after}}"
     "typedef void *(LIBXML_ATTR_ALLOC_SIZE(1) XMLCALL *xmlMallocFunc)(size_t size);\n",
     1, {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}},
    {"MacroAsAStatement", "a.h",
     "QT_REQUIRE_CONFIG(thread);\nQ_DECLARE_TYPEINFO(QPoint, Q_PRIMITIVE_TYPE);\nclass URI {\npublic:\n"
     "    URI(int);\n};\n{{after}}",
     0,
     {not_in_master("@hdline{QT_REQUIRE_CONFIG}"), not_in_master("@hdline{Q_DECLARE_TYPEINFO}"),
      unit_kind("URI::URI=method"), in_master(c_read)}},
    {"AccessSectionNamedByAMacro", "a.h",
     "class W {\npublic:\n    int a;\nQ_SIGNALS:\n    void changed();\n};\n{{after}}", 1,
     {in_log("a.h(4): ERROR 11"), not_in_master(c_read)}, {0}, {"/*|"}, {removed_macro("Q_SIGNALS")}},
    {"MacroArgumentsHoldingParentheses", "a.h", "DECLARE(f(g(x)), \"(\")\nint g(int q);\n{{after}}", 0,
     {in_master("@hdline{g}"), not_in_master("DECLARE"), in_master(c_read), not_in_log("ERROR")}, {0}, {"/*|"},
     {removed_macro("DECLARE", true)}},
    {"MacroArgumentsNestedTooDeep", "a.h", "DECLARE(f(g(h(x))), y)\nint g(int q);\n{{after}}", 1,
     {in_log("a.h(1): ERROR 11"), not_in_master(c_read)}, {0}, {"/*|"}, {removed_macro("DECLARE", true)}},
    // A macro that the table marks as a declaration: a declaration of its own, with its ";" or
    // a body, naming nothing; its comments are its own.
    {"DeclarationMacro", "a.h",
     "namespace t {\n/* The first flag. */\nDECLARE_FLAG(first, f(g(\"x\", false)), \"Doc (with parens)\");\n"
     "/* Matches an empty one. */\nMATCHER(IsEmpty, negation ? \"isn't empty\" : \"is empty\") {\n"
     "  if (arg.empty()) { return true; }\n  return false;\n}\n}\n{{after}}",
     0,
     {not_in_master("DECLARE_FLAG"), not_in_master("MATCHER"), not_in_master("The first flag"),
      not_in_master("Matches an empty one"), in_master(c_read), not_in_log("ERROR")},
     {0}, {"/*|"},
     {{"  atc_title=", "  cppmacros= {\n      DECLARE_FLAG= cppmacro(DECLARE_FLAG 1 0 1); \n"
                       "      MATCHER= cppmacro(MATCHER 1 0 1); \n  }; \n  atc_title="}}},
    // Attributes of every syntax in every place: read, left out of the text, naming nothing.
    {"AttributesInEveryPlace", "a.h",
     "/* @function{{checked_fn}}\n   Checked.\n*/\nint __attribute__((warn_unused_result)) checked_fn(int);\n"
     "struct __attribute__((packed)) s { int a; };\nstruct pk { int a; } __attribute__((packed));\n"
     "class [[deprecated]] C { };\n__declspec(dllexport) void exp_fn(void);\nalignas(8) int aligned;\n{{after}}",
     0,
     {unit_text("checked_fn", "Checked."), in_master("int checked_fn(int);"), in_master("@hdline{s}"),
      in_master("@hdline{pk}"), in_master("@hdline{C}"), in_master("@hdline{exp_fn}"),
      in_master("@hdline{aligned}"), not_in_master("@hdline{__"), not_in_master("__attribute__"),
      in_master(c_read), not_in_log("ERROR")},
     every_head},
    // A static assertion and a bit-field width without a name declare nothing: a comment
    // before one documents nothing.
    {"StaticAssertionAndUnnamedBitField", "a.h",
     "/** Asserted. */\nstatic_assert(sizeof(int) == 4, \"size\");\nint after_assert(int z);\n"
     "struct s {\n    /** Padding. */\n    unsigned int : 4;\n    int : 0;\n    int k;\n};\n",
     0,
     {in_log("a.h(1): WARNING 430"), in_log("a.h(5): WARNING 430"), not_in_master("Asserted."),
      not_in_master("Padding."), in_master("@hdline{after_assert}"), in_master("@hdline{s::k}"),
      not_in_master("@hdline{static_assert"), not_in_log("ERROR")},
     {0}, {"/*|"}, wholerun::two_star_units},
    {"MacroCallForAMemberType", "a.h",
     "struct event {\n    TAILQ_ENTRY(event) next;\n    TAILQ_HEAD(, event) head;\n    LIST_ENTRY(x) *p;\n};\n"
     "{{after}}",
     0,
     {in_master("@hdline{event::next}"), in_master("@hdline{event::head}"), in_master("@hdline{event::p}"),
      in_master("TAILQ_ENTRY(event) next;"), in_master(c_read), not_in_log("ERROR")}},
    {"MacroCallForAWholeDeclaration", "a.h",
     "typedef PNG_CALLBACK(void, *png_error_ptr, (png_structp, png_const_charp));\n"
     "PNG_FP_EXPORT(50, void, png_set_gamma, (png_structrp png_ptr, double g))\n"
     "PNG_EXPORT(51, void, png_set_flush, (png_structrp png_ptr, int nrows));\n{{after}}",
     1,
     {in_log("a.h(1): ERROR: Declaration not read, left out"),
      in_log("a.h(2): ERROR: Declaration not read, left out: PNG_FP_EXPORT(50, void, png_set_gamma, "
             "(png_structrp png_ptr, double g))\n"),
      not_in_log("a.h(3): ERROR"), not_in_master("@hdline{PNG_"), in_master(c_read)}},
    // Such a call before another declaration ("Q_DECLARE_METATYPE"-like macros that write
    // their own ";") is left out alone: the declaration after it is read with its text.
    {"MacroCallBeforeADeclaration", "a.h",
     "/* The call's own. */\nMAKE_API(int, made, (int w))\n/* @function{{nxt}}\n   Reads the next.\n*/\n"
     "int nxt(int id);\nnamespace ns {\nMAKE_API(void, two, (void)) MAKE_API(int,\n        spans, (int (*cb)(int)))\n"
     "/* @function{{in_ns}}\n   In the namespace.\n*/\nint in_ns(int id);\n}\n"
     "class K {\npublic:\nMAKE_API(int, in_class, (int w))\n/* @method{{mem}}\n   A member.\n*/\n"
     "int mem(int q);\n};\n{{after}}",
     1,
     {log_count(1, "a.h(2): ERROR: Declaration not read, left out: MAKE_API(int, made, (int w))\n"),
      log_count(1, "a.h(8): ERROR: Declaration not read, left out: MAKE_API(void, two, (void))\n"),
      log_count(1, "a.h(8): ERROR: Declaration not read, left out: MAKE_API(int, spans, (int (*cb)(int)))\n"),
      log_count(1, "a.h(17): ERROR: Declaration not read, left out: MAKE_API(int, in_class, (int w))\n"),
      log_count(4, "ERROR"), unit_text("nxt", "Reads the next."), unit_text("in_ns", "In the namespace."),
      unit_text("mem", "A member."), not_in_master("The call's own."), not_in_master("@hdline{MAKE_API"),
      in_master(c_read)},
     every_head},
    // A forward declaration declares no element: its comment documents nothing after it, but
    // the typedef of its type right after it.
    {"CommentBeforeAForwardDeclaration", "a.h",
     "/** The object. */\nstruct json_object;\nint after_fwd(int z);\n/** A color. */\nenum color;\n"
     "int after_enum(int z);\n/** The joystick. */\nstruct _SDL_Joystick;\n"
     "typedef struct _SDL_Joystick SDL_Joystick;\nclass W {\npublic:\n    /** A pal. */\n    friend class Pal;\n"
     "    int w;\n};\n/** A box. */\ntemplate <class T> class Box;\nint after_box(int z);\n",
     0,
     {in_log("a.h(1): WARNING 430"), in_log("a.h(4): WARNING 430"), in_log("a.h(12): WARNING 430"),
      in_log("a.h(16): WARNING 430"), not_in_log("a.h(7): WARNING"), not_in_master("The object."),
      not_in_master("A color."), not_in_master("A pal."), not_in_master("A box."),
      unit_text("SDL_Joystick", "The joystick."), in_master("@hdline{after_box}"), not_in_master("> int after_box")},
     {0}, {"/*|"}, wholerun::two_star_units},
    {"UnitBeforeAForwardDeclaration", "a.h", "/* @class{{json_object}}\n   The object.\n*/\nstruct json_object;\n"
     "int after_fwd(int z);\n{{after}}", 0,
     {in_log("a.h(1): WARNING 430"), in_master("The object."),
      not_in_master("@hdline{after_fwd} @subentry<1> @subtitle{Description} The object."), in_master(c_read)},
     every_head},
    // Plain comments there are left alone, also where a comment before its element is its text.
    {"PlainCommentBeforeAForwardDeclaration", "a.h", "/* The object. */\nstruct json_object;\nint after_fwd(int z);\n",
     0, {not_in_master("The object."), not_in_log("WARNING")}, {0}, {"/*|"},
     {{"prio= [4, 4, 3, 3, 2, 1, 0, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 0, ];"}}},
    // A comment after one in the form that documents its element after it documents nothing,
    // a typedef of the type on the next line neither: said at its line where such comments are
    // read. The typedef on its own line takes its own.
    {"CommentAfterAForwardDeclaration", "a.h",
     "struct json_object; /**< The object. */\nenum color; ///< A color.\nclass W {\npublic:\n"
     "    friend class Pal; /*!< A pal. */\n    int w;\n};\ntemplate <class T> class Box; /**< A box. */\n"
     "struct _SDL_Joystick; /**< The joystick. */\ntypedef struct _SDL_Joystick SDL_Joystick;\n"
     "struct lzma_s;\ntypedef struct lzma_s lzma_stream; /**< The stream. */\n"
     "typedef struct json_tok json_tokener; ///< The tokener.\n/* plain */ struct plain_s; /* plain after */\n"
     "struct two_a; struct two_b; /**< Two. */\n"
     "struct tok_s; typedef struct tok_s tok_t; /**< The token. */\n{{after}}",
     0,
     {log_count(6, "WARNING 436: A forward declaration is no code element: its comment after it documents nothing.\n"),
      log_count(1, "a.h(15): WARNING 436"),
      in_log("a.h(1): WARNING 436"), in_log("a.h(2): WARNING 436"), in_log("a.h(5): WARNING 436"),
      in_log("a.h(8): WARNING 436"), in_log("a.h(9): WARNING 436"), not_in_master("The object."),
      not_in_master("A color."), not_in_master("A pal."), not_in_master("A box."), not_in_master("The joystick."),
      not_in_master("Two."), unit_text("lzma_stream", "The stream."), unit_text("json_tokener", "The tokener."),
      unit_text("tok_t", "The token."), not_in_master("plain"),
      in_master(c_read)},
     {0}, {"/*|<"}, wholerun::comment_after_ranked},
    {"CommentAfterAForwardDeclarationNotRead", "a.h", "struct json_object; /**< The object. */\n{{after}}", 0,
     {in_log("a.h(1): WARNING 435"), not_in_log("WARNING 436"), not_in_master("The object."), in_master(c_read)}},
    {"UnitKeywordInsideATwoStarComment", "a.h",
     "/**\n * entityDeclSAXFunc:\n * @type: the entity type\n *\n * An entity definition has been parsed.\n */\n"
     "typedef void (*entityDeclSAXFunc) (void *ctx, int type);\n",
     0,
     {log_count(1, "a.h(1): WARNING 430: There is no code element associated with this text unit"),
      unit_text("entityDeclSAXFunc", "the entity type"),
      unit_text("entityDeclSAXFunc", "An entity definition has been parsed."), not_in_master("entityDeclSAXFunc:")},
     {0}, {"/*|"}, wholerun::two_star_units},
    {"ObjectiveCInTheBranchThatIsKept", "a.h",
     "#ifdef __OBJC__\n@class NSWindow;\n#else\ntypedef struct _NSWindow NSWindow;\n#endif\n{{after}}", 1,
     {in_log("a.h(2): ERROR 11: Syntax error with token: #64 \"@\""), not_in_master(c_read)}},
    // Preprocessing, bases, final, linkage.
    {"ConditionalWithBlanksBeforeTheDirective", "a.h",
     "# ifdef A\nint a1(int x);\n# else\nint a2(int x);\n# endif\n{{after}}", 0,
     {in_master("@hdline{a1}"), not_in_master("@hdline{a2}"), in_master(c_read)}},
    {"ConditionalInsideARemovedBranch", "a.h",
     "#if A\nint a(int x);\n#elif B\n#if C\nint c(int x);\n#endif\nint e(int x);\n#endif\n{{after}}", 0,
     {in_master("@hdline{a}"), not_in_master("@hdline{c}"), not_in_master("@hdline{e}"), in_master(c_read)}},
    {"DirectiveInACommentOrLiteralOfARemovedBranch", "a.h",
     "#if A\nint a(int x);\n#else\n/* #endif */\nconst char *s = \"#endif\";\n#endif\n{{after}}", 0,
     {in_master("@hdline{a}"), not_in_master("@hdline{s}"), in_master(c_read), not_in_log("ERROR")}},
    {"FileEndingInsideARemovedBranch", "a.h", "{{after}}#if A\nint x;\n#else\nint y;\n", 1,
     {in_log("a.h(5): ERROR: Conditional section not closed at the end of the file"), in_master(c_read)}},
    {"LineCommentEndingWithABackslash", "a.h", "// a comment \\\nint hidden(int q);\n{{after}}", 0,
     {not_in_master("@hdline{hidden}"), in_master(c_read)}},
    {"TwoStarCommentAfterABlockOpensItsOwnUnit", "a.h", "/* Options */\n/** The options. */\nint opts(int o);\n", 0,
     {unit_text("opts", "The options."), not_in_master("Options")}, {0}, {"/*|"}, wholerun::two_star_units},
    {"TwoStarCommentAfterAMemberCommentOpensItsOwnUnit", "a.h",
     "struct s {\n    int nr; /**< Rounds. */\n    /** Keys. */\n    int keys;\n};\n", 0,
     {unit_text("s::keys", "Keys."), not_in_master("Rounds. Keys.")}, {0}, {"/*|"}, wholerun::two_star_units},
    {"CommentAfterABlankLine", "a.h", "/* Options */\n\n/** The options. */\nint opts(int o);\n", 0,
     {in_master("The options.")}, {0}, {"/*|"}, wholerun::two_star_units},
    {"BaseWithoutAccessWord", "a.h", "class B {\n};\nclass C : B {\n};\nstruct S : B {\n};\n", 0,
     {in_master("class C : private B"), in_master("struct S : public B")}},
    {"FinalAfterTheClassName", "a.h",
     "class B {\n};\nclass R final : public B {\npublic:\n    int r;\n};\nclass Q final {\npublic:\n    int q;\n};\n",
     0, {in_master("class R final : public B"), in_master("@hdline{R::r}"), in_master("@hdline{Q::q}")}},
    {"LinkageBlock", "a.h",
     "extern \"C\" {\nint f(int x);\nstruct node {\n    int type;\n};\nextern \"C++\" {\nint g(int y);\n}\n}\n", 0,
     {in_master("extern \"C\" int f(int x);"), in_master("extern \"C++\" int g(int y);"),
      not_in_master("extern \"C\" int type;")}},
    // Structs without a name, one declaration a line.
    {"TypedefOfAStructWithoutName", "a.h",
     "typedef struct {\n    int version;\n    int flags;\n} diff_options;\ntypedef union {\n    int i;\n} u;\n"
     "typedef struct {\n    int a;\n} opts, *opts_p;\ntypedef struct {\n    int b;\n} *opts2_p;\n"
     "typedef struct { int c; } one, *one_p;\n",
     0,
     {unit_kind("diff_options=class"), in_master("@hdline{diff_options::version}"), in_master("@hdline{u::i}"),
      in_master("@hdline{opts::a}"), in_master("@hdline{opts2_p::b}"), unit_kind("opts=class"),
      unit_kind("opts_p=type"), not_in_log("left out: opts_p"), unit_kind("one=class"),
      in_log("a.h(14): WARNING: Only one declaration of a line is documented; left out: one_p")}},
    {"FieldsOfAnUnnamedStructInside", "a.h",
     "struct S {\n    struct {\n        int x;\n    } in;\n    union {\n        int u;\n    };\n};\n", 0,
     {in_master("@hdline{S::in.x}"), not_in_master("@hdline{S::x}"), in_master("@hdline{S::u}")}},
    {"OneDeclarationOfALine", "a.h", "int a, b;\nstruct P { int x; int y; };\n", 0,
     {in_master("@hdline{b}"), not_in_master("@hdline{a}"), in_master("@hdline{P}"),
      not_in_master("@hdline{P::x}"), in_log("a.h(1): WARNING: Only one declaration of a line is documented; left out: a"),
      in_log("a.h(2): WARNING: Only one declaration of a line is documented; left out: P::x"),
      in_log("a.h(2): WARNING: Only one declaration of a line is documented; left out: P::y")}},
    {"LeftOutPrivateMemberIsNotNamed", "a.h",
     "class Circle {\npublic:\n    double x, y;\nprivate:\n    double cx_, cy_;\n};\n", 0,
     {in_log("left out: Circle::x"), not_in_log("Circle::cx_")}},
    // Under the defaults such comments are not read, and the run says so once, with the
    // settings that read them; with the placement ranked, the frame character is missing.
    {"MemberCommentAfterItUnderTheDefaults", "a.h", member_comments, 0,
     {log_count(1, "a.h(2): WARNING 435: Comments after their element (\"/**<\", \"///<\") are not read "
                   "as its text.\n    To read them, rank the placement \"Comment immediately AFTER code "
                   "element\" (Analysis > Association) and add \"<\" to the C/C++ comment frame "
                   "characters (Analysis > Preprocessor).\n"),
      not_in_master("The first coordinate."), not_in_master("The second coordinate.")},
     {0, 2}, {"/*|", "/*|<"}},
    {"MemberCommentAfterItWithoutTheFrameCharacter", "a.h", member_comments, 0,
     {log_count(1, "a.h(2): WARNING 435: Comments after their element (\"/**<\", \"///<\") keep their "
                   "\"<\" in the text.\n    Add \"<\" to the C/C++ comment frame characters (Analysis > "
                   "Preprocessor).\n"),
      in_master("The first coordinate.")},
     {0}, {"/*|"}, wholerun::comment_after_ranked},
    {"MemberCommentAfterIt", "a.h", member_comments, 0,
     {in_master("The first coordinate."), in_master("The second coordinate."), not_in_master("< The"),
      not_in_log("WARNING 435")},
     {0}, {"/*|<"}, wholerun::comment_after_ranked},
    // Where a plain comment before an element is its text too, the one not taken is named.
    {"PlainCommentBeforeAnElementThatTakesTheCommentAfterIt", "a.h",
     "/* Decodes the header. */\nint get_header(int src);   /**< Consumes no input. */\n", 0,
     {unit_text("get_header", "Consumes no input."), not_in_master("Decodes the header."),
      log_count(1, "a.h(1): WARNING 438: The comment before this element is not its text, which another "
                   "comment gives: get_header\n")},
     {0}, {"/*|<"},
     wholerun::qlp_edits({wholerun::comment_after_ranked,
                          {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}}})},
    {"PlainCommentBeforeAnElementWhereNoneIsItsText", "a.h",
     "/* Decodes the header. */\nint get_header(int src);   /**< Consumes no input. */\n", 0,
     {unit_text("get_header", "Consumes no input."), not_in_log("WARNING")}, {0}, {"/*|<"},
     wholerun::comment_after_ranked},
    // A section's "@" keyword in a plain comment read as its element's text opens that section,
    // in every form of a comment after its element and before it, in both languages, through
    // the outputs; no such keyword is told as no unit keyword, a section the unit type does not
    // permit is told at its line, and a keyword of plain words stays text.
    {"SectionKeywordsOfAPlainCommentReadAsText", "a.h",
     "int mk(int size); /**< Makes it. @return the count */\nint m2(int size); ///< Makes two. @return two\n"
     "int m3(int size); //!< Makes three. @ret three\nint m4(int size); /*!< Makes four.\n   @parameter\n"
     "   - @tt{size} the size\n   - @tt{x} other\n   @return four */\n"
     "/* Opens it.\n   @parameter\n   - @tt{path} the path\n   @return the handle\n   See also: op */\n"
     "int op(const char *path);\nstruct S {\n    int w; /**< Width. @return nothing */\n};\n",
     0,
     {unit_text("mk", "@subtitle{Description} Makes it."), unit_text("mk", "@subtitle{Return Value} the count"),
      unit_text("m2", "@subtitle{Return Value} two"), unit_text("m3", "@subtitle{Return Value} three"),
      unit_text("m4", "@subtitle{Parameters} @b_enum<> @enum @tt{size} the size @enum @tt{x} other @e_enum"),
      unit_text("m4", "@subtitle{Return Value} four"), unit_text("op", "@subtitle{Description} Opens it."),
      unit_text("op", "@subtitle{Parameters} @b_enum<> @enum @tt{path} the path @e_enum"),
      unit_text("op", "@subtitle{Return Value} the handle See also: op"), not_in_master("\\@return"),
      not_in_master("\\@parameter"), in_pages("the count"), in_rtf_manual("the count"), not_in_pages("@return"),
      log_count(1, "a.h(16): DOC ERROR 331: Subentry not permitted for this unit type: @return\n"),
      not_in_log("WARNING"), log_count(1, "ERROR")},
     {0}, {"/*|<"},
     wholerun::qlp_edits({wholerun::comment_after_ranked,
                          {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}}}),
     nullptr, "htm rtf"},
    {"SectionKeywordsOfAPascalPlainCommentReadAsText", "a.pas",
     "unit a;\ninterface\n{ Opens it.\n  @parameter\n  - @tt{Path} the path\n  @return the handle }\n"
     "function Op(Path: string): Integer;\nfunction Cl(H: Integer): Integer; (* Closes it. @return zero *)\n"
     "implementation\nend.\n",
     0,
     {unit_text("a.Op", "@subtitle{Parameters} @b_enum<> @enum @tt{Path} the path @e_enum"),
      unit_text("a.Op", "@subtitle{Return Value} the handle"), unit_text("a.Cl", "@subtitle{Description} Closes it."),
      unit_text("a.Cl", "@subtitle{Return Value} zero"), in_pages("the handle"), not_in_log("WARNING"),
      not_in_log("ERROR")},
     {0}, {"/*|<"},
     wholerun::qlp_edits({wholerun::comment_after_ranked,
                          {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}}}),
     nullptr, "htm rtf"},
    {"MemberCommentAfterItWithDocumentationComments", "a.h", member_comments, 0,
     {in_master("The first coordinate."), in_master("The second coordinate."), not_in_master("< The"),
      not_in_log("WARNING 435")},
     {0}, {"/*|<"}, wholerun::qlp_edits({wholerun::two_star_units, wholerun::comment_after_ranked})},

    // ---- Text units without a name or an element
    {"UnitWithoutNameOrElement", "a.h", "/**\n * @c: char to validate\n */\n", 0,
     {log_count(1, "a.h(2): WARNING 420: Missing identifier of text unit.\n    Treating text unit as unnamed."),
      not_in_master("@hdline{}"), not_in_master("@hdltoc{}"), in_master("char to validate"),
      not_in_master(": char to validate"), not_in_master("@unit<3>")},
     {1}},
    {"UnitWithoutNameOrElementUnderDeclarationHeads", "a.h", "/**\n * @c: char to validate\n */\n", 0,
     {log_count(1, "a.h(2): WARNING 420: Missing identifier of text unit.\n    Treating text unit as unnamed."),
      in_master("char to validate"), not_in_log("ERROR")},
     {2}, {"/*|"}, {}},
    {"UnitWithoutNameOrElementUnderCodeNames", "a.h", "/**\n * @c: char to validate\n */\n", 0,
     {not_in_log("WARNING 420"), in_log("a.h(2): WARNING 430"), in_master("char to validate")}},
    {"PlainTextUnitNeedsNoName", "a.h", "/* @text\n   Plain words here.\n*/\n{{after}}", 0,
     {in_master("Plain words here."), not_in_log("WARNING")}, every_head, every_frame},
    {"ClassBlockByItsOwnName", "a.h", class_in_a_namespace, 0,
     {master_count(3, "@hdline{ns::CFoo::bar}"), not_in_log("ERROR")}, {1, 2}, {"/*|"}, {}, class_blocks},
    // Under names from the code no unit names the class "CFoo": the name selects the members
    // of the class of that own name all the same.
    {"ClassBlockByItsOwnNameUnderCodeNames", "a.h", class_in_a_namespace, 0,
     {master_count(3, "@hdline{ns::CFoo::bar}"), log_count(1, "manual.qlk(2): DOC ERROR 301: Text unit not found: CFoo")},
     {0}, {"/*|"}, {}, class_blocks},
    {"ClassBlockByANameNoUnitHas", "a.h",
     "namespace a {\nclass Gear {\npublic:\n/* @method{{a::Gear::spin}}\n   Spins.\n*/\n    void spin();\n};\n}\n"
     "namespace b {\nclass Gear {\npublic:\n/* @method{{b::Gear::turn}}\n   Turns.\n*/\n    void turn();\n};\n}\n",
     0, {in_log("DOC ERROR 301"), in_master("Spins."), in_master("Turns.")}, {0, 2}, {"/*|"}, {},
     "@document<output=manual>\n@b_outclass<Gear>\n@outfilter\n@e_outclass\n"},
    {"ClassBlockByTheNameOfOneUnit", "a.h",
     "namespace a {\n/* @class{{Gear}}\n   Gears.\n*/\nclass Gear {\npublic:\n/* @method{{spin}}\n   Spins.\n*/\n"
     "    void spin();\n};\n}\nnamespace b {\nclass Gear {\npublic:\n/* @method{{turn}}\n   Turns.\n*/\n"
     "    void turn();\n};\n}\n",
     0, {in_master("Spins."), in_master("Turns.")}, {1, 2}, {"/*|"}, {},
     "@document<output=manual>\n@b_outclass<Gear>\n@outfilter\n@e_outclass\n"},
    {"OutputNameOnlyOfDots", "a.h", "{{after}}", 1,
     {in_log("ERROR 136: Invalid option value: doc/... (output name: a name only of dots)"), in_master(c_read)},
     {0}, {"/*|"}, {}, "@document <output=doc/...>\n@outfilter\n"},
    {"OutputNameOfTheParentFolder", "a.h", "{{after}}", 1,
     {in_log("manual.qlk(1): ERROR 136: Invalid option value: .. (output name: \"..\" above the output folder)"),
      in_master(c_read)},
     {0}, {"/*|"}, {}, "@document <output=..>\n@outfilter\n"},
    {"OutputNameHidden", "a.h", "{{after}}", 1,
     {in_log("ERROR 136: Invalid option value: .hidden (output name: a hidden name"), in_master(c_read)},
     {0}, {"/*|"}, {}, "@document <output=.hidden>\n@outfilter\n"},
    {"SectionNameHidden", "a.h", "{{after}}", 1,
     {in_log("ERROR 136: Invalid option value: .hidden (output name: a hidden name"), in_master(c_read)},
     {0}, {"/*|"}, {}, "@document <output=manual>\n@section<output=.hidden>\n@outfilter\n"},
    {"OutputNameWithAControlCharacter", "a.h", "{{after}}", 1,
     {in_log("(output name: a control character)"), in_master(c_read)}, {0}, {"/*|"}, {},
     "@document <output=man\x01ual>\n@outfilter\n"},
    {"OutputNameTooLong", "a.h", "{{after}}", 1,
     {in_log("(output name: longer than 200 characters)"), in_master(c_read)}, {0}, {"/*|"}, {},
     "@document <output=mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"
     "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"
     "mmmmmmmmmmmmmmmmmmmmmmmmmmmm>\n@outfilter\n"},
    {"OutputNameWithAFolderPart", "a.h", "{{after}}", 0, {not_in_log("ERROR 136"), in_master(c_read)}, {0},
     {"/*|"}, {}, "@document <output=doc/manual>\n@outfilter\n"},
    {"FatalErrorInABody", "a.h", "{{after}}inline int f(int x) {\n    return x;\n", 1,
     {in_log("a.h(5): FATAL ERROR: Unexpected end of file"), in_master(c_read), not_in_master("@hdline{f}"),
      in_master("@hdline{later}")},
     {0}, {"/*|"}, {}, nullptr, "", "int later(int y);\n"},
    {"FatalErrorInABracket", "a.h", "{{after}}int f(int x,\n", 1,
     {in_log("a.h(5): FATAL ERROR: Unexpected end of file"), in_master(c_read)}},
    {"ClassLeftOpen", "a.h", "{{after}}class Open {\npublic:\n    int x;\n", 1,
     {in_log("a.h(5): ERROR 11: Syntax error with token: #0 \"end of file\""), not_in_log("#0 \"\""),
      in_master(c_read)}},
    {"NamespaceLeftOpen", "a.h", "{{after}}namespace ns {\nint a;\n", 1,
     {in_log("a.h(5): ERROR 11: Syntax error with token: #0 \"end of file\""), in_master(c_read)}},
    // ---- Forms next to the examples, each under the settings it names.
    {"UnitOverADefineUnderCodeNames", "a.h", "/* @var\n   A flag.\n*/\n#define FLAG 1\n{{after}}", 0,
     {in_log("a.h(1): WARNING 430: There is no code element associated with this text unit"),
      not_in_log("WARNING 420"), in_master("After it.")}},
    // A comment that a "#define" follows documents the macro, which is no element: it is told
    // at its line and is no later declaration's text. Other directives leave a unit its element.
    {"UnitBeforeADefineDocumentsTheMacro", "a.h",
     "int first(void);\n/** Allocates a handle on the stack. */\n#define demo_alloca(p) \\\n    ((p) = 0)\n\n"
     "int demo_malloc(void **p);\n",
     0,
     {not_in_master("Allocates a handle"), in_log("a.h(2): WARNING 430"), in_master("@hdline{demo_malloc}")},
     {0}, {"/*|"}, every_comment_as_text},
    {"PlainCommentBeforeADefineDocumentsTheMacro", "a.h",
     "int first(void);\n/* Allocates a handle on the stack. */\n#define demo_alloca(p) \\\n    ((p) = 0)\n\n"
     "int demo_malloc(void **p);\n/* Special queue ids. */\n  #  define Q 253 /**< direct */\nint demo_queue_size(void);\n",
     0,
     {not_in_master("Allocates a handle"), not_in_master("queue ids"), not_in_master("direct"),
      log_count(1, "a.h(2): WARNING 436: A macro is no code element"),
      log_count(1, "a.h(7): WARNING 436: A macro is no code element"), in_master("@hdline{demo_queue_size}")},
     {0}, {"/*|"}, plain_comments_as_text},
    {"CommentsBeforeDefinesBeforeEveryKind", "a.h",
     "int first(void);\n/// Lengths.\n#define LEN 4\nstruct box { int w; };\n/* Widths. */\n#define W 2\n"
     "typedef int width_t;\n/** Counts. */\n#define CNT 1\nextern int count;\n"
     "class K {\npublic:\n    /** Maxima. */\n    #define K_MAX 4\n    int size() const;\n};\n",
     0,
     {not_in_master("Lengths."), not_in_master("Widths."), not_in_master("Counts."), not_in_master("Maxima."),
      in_log("a.h(5): WARNING 436: A macro"), in_log("a.h(2): WARNING 430"), in_log("a.h(8): WARNING 430"),
      in_log("a.h(13): WARNING 430"), in_master("@hdline{K::size}")},
     {0}, {"/*|"}, wholerun::qlp_edits({every_comment_as_text, wholerun::three_slash_units})},
    {"DirectivesThatDeclareNothingKeepAUnitsElement", "a.h",
     "int first(void);\n/** Opens it. */\n#include <stddef.h>\n#ifdef DEMO_X\n#endif\n#pragma pack(1)\n#undef Q\n"
     "int demo_open(void);\n",
     0, {unit_text("demo_open", "Opens it."), not_in_log("WARNING")}, {0}, {"/*|"}, every_comment_as_text},
    // The comment that opens a file, before its first directive, is the file's.
    {"FileOpeningCommentBeforeTheIncludeGuard", "a.h",
     "/* demo - a small library\n * Copyright 2026 Demo */\n#ifndef DEMO_H\n#define DEMO_H\n#include <stddef.h>\n"
     "int demo_open(const char *path);\n#endif\n",
     0,
     {not_in_master("Copyright"), log_count(1, "a.h(1): WARNING 436: The comment that opens the file"),
      in_master("@hdline{demo_open}")},
     {0}, {"/*|"}, plain_comments_as_text},
    {"FileOpeningUnitBeforeAnInclude", "a.h",
     "/** demo - a small library.\n * Copyright 2026 Demo */\n\n#include <stddef.h>\nint demo_open(const char *path);\n",
     0, {not_in_master("Copyright"), in_log("a.h(1): WARNING 430"), in_master("@hdline{demo_open}")}, {0}, {"/*|"},
     every_comment_as_text},
    {"CommentBeforeAnIncludeAfterCode", "a.h",
     "int first(void);\n/* Opens it. */\n#include <stddef.h>\nint demo_open(void);\n", 0,
     {unit_text("demo_open", "Opens it."), not_in_log("WARNING")}, {0}, {"/*|"}, plain_comments_as_text},
    {"KeywordUnitBeforeTheFirstDirective", "a.h",
     "/* @function{{demo_open}}\n   Opens it.\n*/\n#include <stddef.h>\nint demo_open(void);\n", 0,
     {unit_text("demo_open", "Opens it."), not_in_log("WARNING")}, every_head},
    // A unit after the closing brace of a namespace or a linkage block documents what it names
    // or the element after it; a plain comment there is the block's.
    {"UnitAfterABlocksClosingBrace", "a.h",
     "namespace a {\nint f(void);\n}  /* @function{{g}}\n   Gets.\n*/\nint g(void);\n"
     "extern \"C\" {\nint h(void);\n}  /* @function{{k}}\n   Keeps.\n*/\nint k(void);\n",
     0, {unit_text("g", "Gets."), unit_text("k", "Keeps."), not_in_log("WARNING"), not_in_log("ERROR")}, every_head},
    {"PlainCommentAfterABlocksClosingBrace", "a.h",
     "namespace a {\nint f(void);\n}  // the end of block a\nint g(void);\n", 0,
     {not_in_master("the end of block"), in_master("@hdline{g}")}, {0}, {"/*|"}, plain_comments_as_text},
    // A comment after a type on the line its declaration ends on is the type's, as a member's is.
    {"CommentAfterATypesClosingLine", "a.h",
     "typedef struct { int x; } pt_t; /**< The point. */\nstruct s {\n    int a;\n}; /**< The s. */\n"
     "typedef union {\n    int i;\n    float f;\n} num_t; ///< The number.\nclass C {\n    int m;\n}; ///< The C.\n"
     "int after(void);\n",
     0,
     {unit_text("pt_t", "The point."), unit_text("s", "The s."), unit_text("num_t", "The number."),
      unit_text("C", "The C."), not_in_log("WARNING 437")},
     {0}, {"/*|"}, wholerun::comment_after_ranked},
    {"CommentsAfterATypesHeadAndClosingLine", "a.h",
     "struct s { /**< The head's. */\n    int a;\n}; /**< The closing line's. */\nint after(void);\n", 0,
     {unit_text("s", "The head's."), not_in_master("closing line's"),
      log_count(1, "a.h(3): WARNING 437: The comment after this element is not its text, which another comment "
                   "gives: s\n")},
     {0}, {"/*|"}, wholerun::comment_after_ranked},
    {"CommentBeforeATypedefOfAStructWithoutName", "a.h",
     "/* @class{{point_t}}\n   A point.\n*/\ntypedef struct { int x; int y; } point_t;\n"
     "/* @type{{size2_t}}\n   A size.\n*/\ntypedef struct {\n    int w;\n    int h;\n} size2_t;\n",
     0,
     {unit_text("point_t", "A point."), unit_text("size2_t", "A size."), not_in_log("Adopting"),
      not_in_log("WARNING 420")},
     every_head},
    // The form of libgit2's headers: documentation comments on the struct and on its fields.
    {"DocumentationCommentsOnATypedefStructAndItsFields", "a.h",
     "/** A point. */\ntypedef struct {\n    /** The x. */\n    int x;\n    /** The y. */\n    int y;\n} point_t;\n", 0,
     {unit_text("point_t", "A point."), unit_text("point_t::x", "The x."), unit_text("point_t::y", "The y."),
      not_in_log("WARNING 420"), not_in_log("DOC ERROR 331"), not_in_log("Adopting")},
     {0}, {"/*|"}, wholerun::two_star_units},
    // "operator" and its characters are one name, blanks left out, wherever the head ends.
    {"OperatorHeadsWithABlank", "a.h",
     "class Vec {\npublic:\n"
     "/* @method{{Vec::operator *}}\n   Times.\n*/\n    Vec operator*(const Vec& o) const;\n"
     "/* @method{{Vec::operator /}}\n   Divided.\n*/\n    Vec operator/(const Vec& o) const;\n"
     "/* @method{{Vec::operator ||}}\n   Either.\n*/\n    bool operator||(const Vec& o) const;\n"
     "/* @method{{Vec::operator char *}}\n   As text.\n*/\n    operator char *() const;\n"
     "/* @method{{Vec::operator []}}\n   At.\n*/\n    int operator[](int i) const;\n};\n",
     0,
     {unit_text("Vec::operator*", "Times."), unit_text("Vec::operator/", "Divided."),
      unit_text("Vec::operator||", "Either."), in_master("As text."), unit_text("Vec::operator[]", "At."),
      not_in_log("WARNING"), not_in_log("ERROR")},
     {0, 2}, every_frame},
    {"OperatorHeadsUnderIdentifierHeads", "a.h",
     "class Vec {\npublic:\n/* @method operator*\n   Times.\n*/\n    Vec operator*(const Vec& o) const;\n"
     "/* @method operator ||\n   Either.\n*/\n    bool operator||(const Vec& o) const;\n};\n",
     0,
     {unit_text("operator*", "Times."), unit_text("operator||", "Either."), not_in_master("@hdline{operator}"),
      not_in_log("WARNING")},
     {1}, every_frame},
    {"MacroAroundAPointerDeclarator", "a.h", "struct alloc {\n    void (*GIT_CALLBACK(gfree))(void *p);\n};\n{{after}}",
     -1,
     {master_or_log("@hdline{alloc::gfree}", "a.h(2): ERROR: Declaration not read"),
      not_in_master("GIT_CALLBACK}"), in_master(c_read)}},
    {"CommentFromADirectiveLineOnToALaterLine", "a.h",
     "#define FLAG_A 0x01 /**< First flag,\n   with a second line */\n#ifdef X\nint x1;\n#endif /* X &&\n   Y */\n"
     "{{after}}",
     0, {in_master(c_read), not_in_log("ERROR")}, every_head, every_frame},
    {"MacroWithoutSemicolonBeforeAForwardDeclaration", "a.h",
     "MY_BEGIN_DECLS\n/* @class{{timeval}}\n   A time.\n*/\nstruct timeval;\n{{after}}", -1,
     {not_in_master("@hdline{MY_BEGIN_DECLS}"), not_in_master("timeval MY_BEGIN_DECLS"), not_in_log("DOC ERROR 340"),
      in_master(c_read)},
     every_head, {"/*|"}, {}, nullptr, "", nullptr, {"MY_BEGIN_DECLS"}},
    {"LiteralOperator", "a.h", "long double operator\"\"_km(long double v);\n{{after}}", -1,
     {master_or_log("_km(long double v);", "a.h(1): ERROR: Declaration not read"), not_in_log("ERROR 11"),
      in_master(c_read)}},
    {"FieldsOfUnnamedStructsNestedInAStruct", "a.h",
     "struct parser {\n    struct {\n        char *start;\n        char *end;\n    } buffer;\n"
     "    struct {\n        char *start;\n    } raw;\n};\n",
     0,
     {in_master("buffer.start}"), in_master("buffer.end}"), in_master("raw.start}"),
      not_in_master("@hdline{parser::start}")}},
    // Status 1 where no help compiler is installed.
    {"IndexEntriesHoldingHelpSeparators", "a.h",
     "/* @function{{f}}\n   Scales @xe<{ratio;scale}> by @xe<{time:zone}> zones.\n*/\nint f(int x);\n", -1,
     {in_hlp("ratio"), in_hlp("time:zone"), not_in_hlp("ratio;scale")}, {0}, {"/*|"}, {},
     nullptr, "hlp"},
    // The help files' code page holds the first entry's letters, not the second's.
    {"IndexEntriesOutsideTheHelpCodePage", "a.h",
     "/* @function{{f}}\n   Shows @xe<{\xc5\x92uvre}>, @xe<{\xc5\xa0" "ah}> and @xe<{Da\xc4\x9f}> and @xe<{\xce\xb1}>.\n*/\n"
     "int f(int x);\n",
     -1,
     {in_hlp("\\'8cuvre"), in_hlp("\\'8aah"), not_in_hlp("\\u338?"),
      log_count(1, "INFO 2515: An index entry holds a character that the help files' code page (Windows-1252) "
                   "lacks, which WinHelp shows as \"?\": Da\xc4\x9f\n")},
     {0}, {"/*|"}, {}, nullptr, "hlp"},
    {"OutputNameWithFolders", "a.h", "{{after}}", 0, {not_in_log("ERROR"), in_master(c_read)}, {0}, {"/*|"}, {},
     "@document <output=doc/sub/manual>\n@outfilter\n"},
    {"OutputNameLeavingTheOutputFolder", "a.h", "{{after}}", 1,
     {in_log("manual.qlk(1): ERROR 136"), in_master(c_read)}, {0}, {"/*|"}, {},
     "@document <output=../manual>\n@outfilter\n"},
    {"OutputNameOfATemporaryFile", "a.h", "{{after}}", 1,
     {in_log("manual.qlk(1): ERROR 136"), in_master(c_read)}, {0}, {"/*|"}, {},
     "@document <output=~qlmanual>\n@outfilter\n"},
    {"SourceWithCrLineEnds", "a.h",
     "/* @function{{f}}\r   Counts.\r*/\rint f(int x);\r/* @function{{g}}\r   Goes.\r*/\rint g(int y);\r", 0,
     {unit_text("f", "Counts."), unit_text("g", "Goes."), not_in_log("ERROR")}, every_head, every_frame},
    {"HeadAndTextOnOneCommentLine", "a.h", "/* @function{{f}} Counts the items. */\nint f(int x);\n", 0,
     {unit_text("f", "Counts the items."), not_in_log("WARNING"), not_in_log("ERROR")}, {0, 1}, every_frame},
    // Under declaration heads the line is one head that cannot be read: its words stay the text.
    {"HeadAndTextOnOneCommentLineUnderDeclarationHeads", "a.h",
     "/* @function{{f}} Counts the items. */\nint f(int x);\n", 1,
     {unit_text("f", "f Counts the items."), in_log("a.h(1): WARNING 421"),
      in_log("a.h(1): ERROR 11: Syntax error with token: #342 \"end of comment\"")},
     {2}, every_frame},
    // A destructor's "~" is part of its name; a class's template arguments are left out of it.
    {"DestructorAndTemplateArgumentsInHeads", "a.h",
     "class Vec {\npublic:\n/* @method{{Vec::Vec}}\n   Makes one.\n*/\n    Vec();\n"
     "/* @method{{Vec::~Vec}}\n   Frees it.\n*/\n    ~Vec();\n};\n"
     "template <class T, int N> class Table {\npublic:\n"
     "/* @method{{Table<T, N>::size}}\n   Counts.\n*/\n    int size() const;\n};\n"
     "/* @function{{f}}\n   See @cref<Vec::~Vec>.\n*/\nint f(int x);\n",
     0,
     {unit_text("Vec::Vec", "Makes one."), unit_text("Vec::~Vec", "Frees it."),
      unit_text("Table::size", "Counts."), not_in_log("WARNING"), not_in_log("ERROR")},
     {0, 2}, every_frame},
    {"DestructorAsASimpleName", "a.h",
     "class Vec {\npublic:\n    Vec();\n/* @method{{~Vec}}\n   Frees it.\n*/\n    ~Vec();\n};\n", 0,
     {unit_text("Vec::~Vec", "Frees it."), not_in_log("WARNING"), not_in_log("ERROR")}, every_head, every_frame},
    // A "<" left open ends with the head's line: the head cannot be read, its words stay.
    {"HeadWithALeftOpenAngle", "a.h", "/* @function{{lt< words}}\n   Text.\n*/\nint lt(int x);\n{{after}}", 1,
     {unit_text("lt", "lt< words Text."), in_log("a.h(1): WARNING 421"),
      in_log("a.h(1): ERROR 11: Syntax error with token: #364 \"< words\""), in_master(c_read),
      in_master("After it.")},
     {2}, every_frame},
};

// The setting of one run: the example, the unit heads' identifier kind, the frame and whether
// the project has the example's macro table.
struct Case {
    // Points into the examples array and owns nothing. GoogleTest copies the cases, and the copies
    // stay valid because the array is neither moved nor changed.
    const Example* example;
    // Has two uses that must agree: it decides how source_of writes the unit heads, and it is
    // written into the project so that the run reads them that way.
    int idspec;
    // Points at a string literal of the example. It is compared as a std::string elsewhere, since
    // comparing the pointers would not compare the characters.
    const char* frame;
    // Can be true only for an example whose macros list is not empty, as cases() makes no other
    // ones.
    bool macro_table = false;

    // Joins what sets this run apart from the others into the name that test filters use. An
    // example run under kind 2 with the frame "#" becomes "..._idspec2_frameH", and one with a
    // macros list also ends in "_macroTable" or "_noMacroTable". Every part has to stay within
    // letters, digits and underscores.
    std::string name() const {
        std::string n = std::string(example->name) + "_idspec" + std::to_string(idspec);
        if (std::string(frame) != "/*|")
            for (const char* c = frame; *c; ++c)
                n += *c == '#' ? "_frameH" : *c == '<' ? "_frameLt" : "";
        // Both values get a tag, so the two runs of such an example are told apart and a failure
        // says at once whether the table was in the project. Examples without macros have one run
        // here and need none.
        if (!example->macros.empty())
            n += macro_table ? "_macroTable" : "_noMacroTable";
        return n;
    }
};

// GoogleTest finds this function through the type's namespace and uses it to print the parameter
// of a failed test. Without it the message would show the bytes of the struct, pointers among
// them.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name(); }

// Spreads the examples over the settings they name. Each kind of unit head is combined with each
// frame, and where macros are listed each of these runs without and with the table. An example
// with three kinds, two frames and no macros gives 3 * 2 = 6 cases; one with three kinds, one
// frame and a macro gives 3 * 1 * 2 = 6 as well.
std::vector<Case> cases() {
    std::vector<Case> all;
    // The loop variable has to be a reference: the cases keep its address, and a copy would be
    // gone after the loop's round. An empty list of kinds or frames would make the example vanish
    // from the tests without a word, hence the defaults of one entry in the struct.
    for (const Example& e : examples)
        for (const int idspec : e.idspecs)
            for (const char* frame : e.frames)
                for (const bool table : {false, true})
                    if (!table || !e.macros.empty())
                        all.push_back({&e, idspec, frame, table});
    return all;
}

// Changes the text in place and says nothing when there is no match, unlike the edits of the
// project, whose result the test checks. It is meant for replacements where finding nothing is no
// error, such as paths that a log may not contain. The text to find must not be empty.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the text just put in, so a replacement that contains the searched
    // text is not replaced again and the loop ends. An empty replacement leaves the position where
    // it is, and the next search starts at the characters that moved up.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// The source under the setting: heads where it reads them.
std::string source_of(const Case& c) {
    // Decided by the file's ending alone. It selects the text for {{after}} here and is handed on
    // with the setting below, which writes the heads for that language.
    const bool pascal = std::string(c.example->file).ends_with(".pas");
    // A copy, since the example's literal is shared by all the runs that fill it in differently.
    std::string text = c.example->source;
    // Has to come before the loop over the names. The inserted text holds a placeholder of its
    // own, {{after_it}} or {{AfterIt}}, which the loop then fills in; and the loop would take a
    // remaining {{after}} for a unit head called "after".
    replace_all(text, "{{after}}", pascal ? pas_after : c_after);
    // Goes through the remaining "{{name}}" placeholders from left to right. A source may use two
    // opening braces in a row for nothing else, and each pair needs its "}}", as the loop does not
    // check for a missing one.
    for (std::size_t at = 0; (at = text.find("{{", at)) != std::string::npos;) {
        // The first "}}" ends the name, so a name may hold blanks, angle brackets or operator
        // characters but no two closing braces. For "{{Vec::operator>>}}" the part between the
        // braces is "Vec::operator>>".
        const std::size_t end = text.find("}}", at);
        // The braces are two characters at each side: the name starts at at + 2 and is end - at -
        // 2 long. For "{{f}}" at position 12 the end is at 15, and one character is taken from
        // position 14.
        const std::string name = text.substr(at + 2, end - at - 2);
        // The same kind and frame that the test writes into the project. Were they to differ, the
        // heads in the source would not be in the form the run expects.
        const wholerun::TextSetting set{c.idspec, c.frame, pascal};
        const std::string head = set.head(name);
        // The whole placeholder is replaced, closing braces included: end + 2 - at characters,
        // which is 5 for "{{f}}". The position then moves past what was put in, so characters of
        // the head are not searched for placeholders.
        text.replace(at, end + 2 - at, head);
        at += head.size();
    }
    return text;
}

// "name=kind" for every unit of the master from the sources.
std::vector<std::string> unit_kinds(const std::string& atc) {
    // One entry for each unit that has a headline, in the order of the master and with repetitions
    // kept. A class and its members give one entry each, the members under their qualified names.
    std::vector<std::string> out;
    // A unit starts at its "@unit<" and reaches to the next one. The search goes on one character
    // after the last find, which is enough to get past it.
    for (std::size_t at = atc.find("@unit<"); at != std::string::npos; at = atc.find("@unit<", at + 1)) {
        // The kind is the third parameter in angle brackets. The inner search finds the border
        // between the first and the second, the outer one that between the second and the third,
        // and the 2 added each time skips the "><" itself. In "@unit<a><b><method>" this leads to
        // the "m" of "method", and the next ">" ends it.
        const std::size_t kind_at = atc.find("><", atc.find("><", at) + 2) + 2;
        const std::string unit_kind = atc.substr(kind_at, atc.find('>', kind_at) - kind_at);
        // The line end in front makes sure that the headline keyword starts a line and is not part
        // of some text that mentions it.
        const std::size_t head = atc.find("\n@hdline{", at);
        // Together with the headline's position this tells whether the headline belongs to this
        // unit. If another unit starts first, or no headline follows at all, the unit has none and
        // is left out; otherwise it would be listed under the name of a later unit.
        const std::size_t next = atc.find("@unit<", at + 1);
        if (head == std::string::npos || (next != std::string::npos && next < head))
            continue;
        // Skips the line end and "@hdline{", which are 9 characters together.
        const std::size_t name_at = head + 9;
        // The name ends at a closing brace that is followed by a line end, so a brace within the
        // line does not cut it short. Escapes stay as the master has them: the headline
        // "Shape::operator<=\\>" of a method gives "Shape::operator<=\\>=method".
        out.push_back(atc.substr(name_at, atc.find("}\n", name_at) - name_at) + "=" + unit_kind);
    }
    return out;
}

// Needs no state or set-up: the test builds its folder, project and run from the parameter alone,
// so the cases can run in any order or one at a time through a filter.
class ReadmeExample : public ::testing::TestWithParam<Case> {};

// Builds a small project for one case, runs it once, and then looks for each expectation in what
// the run left behind. The order matters: the project's text is finished before it is written, and
// the outputs are read after the run has ended. A failure in preparing the project ends the test,
// while the checks at the end go on after a failed one, so that one run shows all that differs.
TEST_P(ReadmeExample, HoldsAsTheReadmeSays) {
    const Case& c = GetParam();
    const Example& e = *c.example;
    // Declared first and therefore destroyed last, after the run that was built from it. The
    // project, its sources and its outputs are all addressed below this folder.
    testsupport::TempDir dir;
    std::string qlp = wholerun::example_qlp();
    // Two changes that apply to all the cases. The files pattern is widened from headers and
    // Pascal files to any name, so the sources of the case are taken whatever their ending. The
    // texts are those of the common example project and have to be changed here if that project
    // changes, as replace_all does not report that it found nothing.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"gen_unit= 11;", "gen_unit= 511;"}, {"files= \"*.h;*.pas\";", "files= \"*\";"}})
        replace_all(qlp, from, to);
    // The test stops here if the edits are not accepted. Running on would check the example under
    // settings other than those it names, and an expectation of something absent could then pass
    // for the wrong reason.
    ASSERT_TRUE(wholerun::edit_qlp(qlp, e.project));
    // The table goes in by a separate edit, so that the same example can run with and without it
    // while its own project edits stay the same in both runs.
    if (c.macro_table) {
        ASSERT_TRUE(wholerun::edit_qlp(qlp, {removed_macros(e.macros)}));
    }
    // Writes the kind of unit head and the frame characters of this case into the project. It
    // works on the text that the edits above have already changed.
    qlp = wholerun::TextSetting{c.idspec, c.frame, false}.project(qlp);
    // The example's own source goes in with its placeholders filled in for this case. The map is
    // keyed by file name, so its entries are ordered by name and b.h comes after a.h.
    std::map<std::string, std::string> sources{{e.file, source_of(c)}};
    if (e.other)
        sources["b.h"] = e.other;
    // Writes the project, the sources and the script below the folder. What it returns becomes the
    // first argument of the run, and the names of further outputs follow it.
    std::vector<std::string> args{wholerun::small_project(
        dir, qlp, sources, e.script ? std::string(e.script) : wholerun::starter_script())};
    // Cuts the list of targets at its blanks. For "htm rtf" the first round takes 0 to 3 and goes
    // on at 4, the second finds no blank, takes the rest up to 7 and sets the position to 8, which
    // is past the size and ends the loop. An empty list is caught by the test of its first
    // character; otherwise the loop would add one empty argument.
    for (std::size_t from = 0; *e.targets && from <= std::string(e.targets).size();) {
        const std::string targets = e.targets;
        std::size_t blank = targets.find(' ', from);
        // The last name has no blank behind it. The end of the text takes its place, so that the
        // length and the next position below come out right.
        if (blank == std::string::npos)
            blank = targets.size();
        args.push_back(targets.substr(from, blank - from));
        // One past the blank. After the last name this is the size plus one, which is what makes
        // the loop's condition fail.
        from = blank + 1;
    }
    wholerun::QlRun run(dir);
    // The run takes place once for all the expectations. Its status is kept and compared further
    // down, after the outputs have been read, so that a wrong status can be reported together with
    // the log.
    const int status = run.run(args);
    // A copy to work on, as the paths in it are cut out next.
    std::string log = run.log;
    // The folder differs from run to run, so the messages have to lose it before they can be
    // compared with fixed texts. The longer path goes first: it turns ".../p/src/a.h(3)" into
    // "a.h(3)". With the two lines swapped, "src/a.h(3)" would be left and the expectations would
    // not match at the start of a line.
    replace_all(log, dir.file("p/src/"), "");
    // What remains are the files that lie directly in the project folder, above all the script,
    // whose messages then read "manual.qlk(1): ...".
    replace_all(log, dir.file("p/"), "");
    // The master under its default name, or the one that the script's output name made.
    std::string atc_file = dir.file("p/out/manual.atc");
    // The search goes through all subfolders because an output name may have folder parts, as in
    // "doc/sub/manual". It expects a single master: with several, the one visited last would be
    // taken, and that order is not fixed. If the output folder is missing, the iterator throws and
    // GoogleTest reports the test as failed.
    if (!fs::exists(atc_file))
        for (const auto& f : fs::recursive_directory_iterator(dir.file("p/out")))
            if (f.path().extension() == ".atc")
                atc_file = f.path().string();
    // Kept as written, with its line ends, since unit_kinds and the search for a unit's headline
    // rely on them. The checks flatten it where they need to.
    const std::string atc = testsupport::read_file(atc_file);
    std::string kinds;
    // Each entry gets a line end, which the check of a kind uses to match an entry to its last
    // letter.
    for (const std::string& k : unit_kinds(atc))
        kinds += k + "\n";
    // Adds the source as this case wrote it, placeholders filled in, to the message of any check
    // that fails below. The line numbers in the log can then be compared with the text that was
    // really read.
    SCOPED_TRACE(source_of(c));
    // An example that leaves the status open with -1 still fails on anything above 1. In both
    // branches the log is printed on failure, since it usually holds the message that explains the
    // status.
    if (e.status >= 0)
        EXPECT_EQ(status, e.status) << log;
    else
        EXPECT_LE(status, 1) << log;
    // Each round chooses the text to search and the text to look for, and the comparison after the
    // switch is the same for all. The checks do not depend on each other or on their order in the
    // example.
    for (const Expect& x : e.expect) {
        // Starts out as the expectation's text, which is right for the places that are searched as
        // written. The cases that flatten the text, extend it or split it at the tab change it.
        std::string where, what = x.text;
        switch (x.where) {
        // Both sides are flattened, so an expectation can be written on one line although the
        // master breaks it or indents it.
        case Expect::master:
            where = flat(atc);
            what = flat(x.text);
            break;
        case Expect::log: where = log; break;
        case Expect::kind:
            where = kinds;
            // Makes the match reach the end of an entry. "f=type" plus a line end does not match
            // an entry whose kind merely begins with "type".
            what += "\n";
            break;
        // The pages are read as one text, so the count adds up over all of them: a text on two
        // pages counts twice.
        case Expect::pages: where = wholerun::folder_text(dir.file("p/out/htm"), ".htm"); break;
        // The name is fixed and not looked up as that of the master is, so the examples that use
        // it keep the starter script.
        case Expect::rtf: where = testsupport::read_file(dir.file("p/out/rtf/manual.rtf")); break;
        // The topic sources of the help output are RTF files in their own folder, separate from
        // the RTF manual.
        case Expect::hlp: where = wholerun::folder_text(dir.file("p/out/hlp"), ".rtf"); break;
        // Collects the text of each unit that the name fits, from its headline up to the next
        // unit. If several fit, such as two overloads of Cache::get, their texts are joined and
        // the expected one may stand in any of them.
        case Expect::unit_text: {
            // Cut at the first tab, so a tab further on belongs to the expected text.
            const std::string name = x.text.substr(0, x.text.find('\t'));
            what = flat(x.text.substr(name.size() + 1));
            // The first form finds a headline that is exactly the name, the second one that ends
            // in "::" and the name. No headline fits both, so no unit is taken twice. The second
            // form could also stand in running text, so the line it is in has to begin with
            // "@hdline{", which is 8 characters. On the very first line rfind finds nothing, and
            // adding 1 gives position 0. For the last unit no "@unit<" follows, and substr takes
            // the rest. The line end after each piece keeps the units' texts apart.
            for (const std::string& head : {"@hdline{" + name + "}\n", "::" + name + "}\n"})
                for (std::size_t at = atc.find(head); at != std::string::npos; at = atc.find(head, at + 1))
                    if (const std::size_t line = atc.rfind('\n', at) + 1;
                        head[0] == '@' || atc.compare(line, 8, "@hdline{") == 0)
                        where += flat(atc.substr(at, atc.find("@unit<", at) - at)) + "\n";
            break;
        }
        // Turns "one or the other" into the common check: the searched text becomes "1" if either
        // part occurs and stays empty if neither does, and the text to find is "1". The sum is
        // formed before the "?" is applied, so both counts take part. The part for the master is
        // flattened, the part for the log is not.
        case Expect::master_or_log: {
            const std::string in_master = x.text.substr(0, x.text.find('\t'));
            what = "1";
            where = count(flat(atc), flat(in_master)) + count(log, x.text.substr(in_master.size() + 1)) ? "1" : "";
            break;
        }
        // Puts together the pages that have the headline at the top level. The line end after it
        // in the search keeps "Functions" from fitting a longer headline that begins with the same
        // word.
        case Expect::headline_page: {
            const std::string headline = x.text.substr(0, x.text.find('\t'));
            what = x.text.substr(headline.size() + 1);
            for (const auto& page : fs::directory_iterator(dir.file("p/out/htm")))
                if (const std::string text = testsupport::read_file(page.path().string());
                    text.find("ql-level1\">" + headline + "\n") != std::string::npos)
                    where += text;
            // Guards the expectation of absence: in an empty text nothing is found, and the check
            // below would pass although there was no page to look at.
            EXPECT_FALSE(where.empty()) << "no page of the headline " << headline;
            break;
        }
        }
        // The number of occurrences, which serves all three kinds of expectation: present, absent,
        // or present a given number of times.
        const int n = count(where, what);
        // Picks what the failure message prints: the log or the list of kinds for expectations
        // about them, and the master for the rest, the pages, the manual and the help topics
        // included, since it holds the units they are made from.
        const std::string& shown = x.where == Expect::log ? log : x.where == Expect::kind ? kinds : atc;
        // On failure the expected text is printed as the example has it, tab included, followed by
        // the whole text chosen above, so that a changed outcome can be read from the test's
        // output without running the case again by hand.
        if (x.times < 0)
            EXPECT_GT(n, 0) << "lacks: " << x.text << "\n" << shown;
        else
            EXPECT_EQ(n, x.times) << x.text << "\n" << shown;
    }
}

// Gives GoogleTest the case's own name in place of a running number. A test can then be picked by
// filter, and its name stays the same when examples are added before it.
std::string case_name(const ::testing::TestParamInfo<Case>& param) { return param.param.name(); }

// Makes one test of each case, with names such as
// "Settings/ReadmeExample.HoldsAsTheReadmeSays/LinkageBlock_idspec0". A new row in the examples
// array needs nothing more to be run.
INSTANTIATE_TEST_SUITE_P(Settings, ReadmeExample, ::testing::ValuesIn(cases()), case_name);

}  // namespace
