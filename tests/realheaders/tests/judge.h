// A master judged by clang, both ways: every declaration that clang finds documented has a unit
// of its own (its file, its lines, its name and kind, and where overloads share a line, its
// parameters) with exactly its comment's text, and every unit of the sources is a declaration
// that clang sees there, with the text that clang gives it or none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "clangdocs.h"

namespace judge {

// A unit of the master that comes from a source file.
struct Unit {
    std::string name, kind, file;  // kind: "function", "method", "member", "var", "type", "class"
    int line = 0;
    std::string text;  // what it says: its markup lines, head and declaration left out, blanks as one
    // Its declaration as the master writes it ("int f(int a, char b);"), or "" where not known.
    std::string declaration = {};
};

// How many parameters the declaration's text gives the name ("..." counted), or -1 where no
// parameter list follows the name.
int parameters_of(const std::string& declaration, const std::string& name);
// The types of those parameters, names and defaults left out and blanks too ("int f(const
// char *s, int n = 2)" gives "constchar*", "int"); none where no parameter list follows.
std::vector<std::string> parameter_types_of(const std::string& declaration, const std::string& name);

// Whether a unit of the master may be that declaration of clang's: its file, its name, a kind
// that fits, and its line among the declaration's lines.
bool unit_is(const Unit& u, const clangdocs::Declaration& d);

std::vector<Unit> master_units(const std::string& atc);

// A comment's text as the reader gives it: its markers and frame characters (frame: "*", and
// "<" and "!" after the marker) taken away, a backslash's escape decoded in a text unit
// ("/**", "///"; a plain comment keeps it as written), blanks as one.
std::string comment_text(const std::string& raw);

// The words of a text in order: runs of letters, digits, "_" and non-ASCII bytes.
std::vector<std::string> words(const std::string& text);

// Whether a text holds the words of a comment in order and no others; a command of the comment
// ("@return", "\\brief", "@type:") may stand there or not.
bool same_words(const std::string& comment, const std::string& text);

// Whether a unit of the master's kind may be that declaration of clang's.
bool kind_fits(const std::string& unit_kind, const clangdocs::Declaration& d);

struct Difference {
    // "text": a documented declaration whose unit holds other text; "missing": one without a
    // unit of its own; "unseen": a unit that is no declaration clang sees at its line;
    // "untold": a unit with text that clang gives its declaration none of; "split": one entity
    // (a declaration and its definitions, by the compiler's identity) with two units or more;
    // "merged": an entity without a unit whose name a unit of another entity stands for.
    std::string what;
    std::string name, file;
    int line = 0;                       // the declaration's, or the unit's
    int comment_line = 0, comment_end = 0;  // of clang's comment, when it has one
    std::string clang, master;          // the two texts
    const clangdocs::Declaration* declaration = nullptr;
    // Of an "unseen" function or variable that clang sees only as a member of a class: that
    // class's declaration, which the reader did not read where the unit is no member.
    const clangdocs::Declaration* scope = nullptr;
    // Where the declaration's comment went: the units that hold its text but are not its own
    // ("name at file(line)").
    std::vector<std::string> holders = {};
    // The comments of the other declarations of its entity (a definition's declaration).
    std::vector<std::string> entity_comments = {};
    // Where its entity's one unit holds the text of another of its declarations and no other
    // unit holds this one's: that unit ("file(line)"); else "".
    std::string kept_by_entity = {};
    std::string describe() const;
};

struct Settings {
    // Exact text (blanks as one); else the same words in the same order, markup left out.
    bool exact = false;
    // Whether the reader reads that line of the file (not in a branch or directive it leaves
    // out): only those declarations are judged.
    std::function<bool(const std::string& file, int line)> read = [](const std::string&, int) { return true; };
    // The comment as the master is to hold it, before its markers are taken away: its markup
    // that the master writes otherwise (a section keyword as a heading) taken out.
    std::function<std::string(const std::string& comment, const clangdocs::Declaration&)> prepare =
        [](const std::string& c, const clangdocs::Declaration&) { return c; };
    // A documented rule of the master's markup that both texts are compared under (a section
    // keyword written as a command, "@return", is the section's heading in the master and
    // stands as written where the reader does not take it): it takes markup away, no word.
    std::function<std::string(const std::string& text)> normalise = [](const std::string& t) { return t; };
    // Whether the master lists private members (the project's gen_private).
    bool private_units = false;
    // Whether the master lists static functions without a text (the project's gen_static).
    bool static_units = false;
};

struct Verdict {
    std::vector<Difference> differences;  // first those of clang's documented declarations
    int documented = 0, same = 0;  // clang's documented declarations judged, and those that hold
    int units = 0, seen = 0;       // the master's units judged, and those that clang sees
    int not_read = 0;              // declarations and units left out: a line the other does not read
};

// The forms of the README's lists of what is not read that the judge meets: a difference passes
// only as one of them, told by its message at the declaration, its comment or its unit. Each
// is tied to the words of the README that list it and checks what it claims.
struct Form {
    const char* message;  // "WARNING 436", as the log writes it: every form has its message
    const char* text;     // what the message's line holds besides it, or ""
    const char* readme;   // words of the README's list that name the form
    // Whether the difference is that form: d, the line of the message, the project's unit
    // keywords ("@type") and the file's text as written.
    bool (*fits)(const Difference& d, int message_line, const std::vector<std::string>& unit_keywords,
                 const std::string& file_text);
    // A form of code the reader does not read (a syntax error ended the file): the declaration
    // is left unjudged. The others are rules of where a text goes, and the difference that fits
    // one is the rule checked: the declaration is judged.
    bool not_read = false;
};

// A name or text of the master as written: its escapes taken away.
std::string unescaped(const std::string& s);

const std::vector<Form>& reviewed_forms();

// The form of the difference that one of the messages (log lines "file(line): ...") tells, or
// none.
const Form* form_of(const Difference& d, const std::vector<std::string>& messages,
                    const std::vector<std::string>& unit_keywords, const std::string& file_text);

// The first line of the plain comment that the reader reads right before an untold
// difference's declaration, to which clang gives none for lines of directives between them;
// 0 where there is none. Its message there tells the difference as well.
int plain_comment_across_directives(const Difference& d, const std::string& file_text);

// The line of the error that ended the reading of a file's code, or 0: a syntax error
// (ERROR 11) or a fatal error while the reader reads the code, after which the log says that
// it goes on with the next file. The reader reads none of the file after it, and reads again
// in the next file. A syntax error of another stage (a comment's text) ends no reading.
int reading_ended_at(const std::string& log, const std::string& file);

// The log's messages ("file(line): ...") that may tell a difference as a form: those at its
// declaration's lines (its body too), its comment's and its unit's; where directives part a
// plain comment from its declaration, so that clang gives it none, those at the comment the
// reader reads there; and the error that ended the reading of its file (or of the file of the
// class that a unit is a member of) at or before it. Of syntax errors (ERROR 11) only one that
// ended a file's reading tells: one of a comment's text tells nothing of code.
std::vector<std::string> messages_telling(const Difference& d, const std::string& log, const std::string& file_text);

// Whether the comment holds one of the unit keywords ("@type" followed by no letter).
bool holds_unit_keyword(const std::string& comment, const std::vector<std::string>& unit_keywords);

Verdict compare(const clangdocs::Listing& clang, const std::vector<Unit>& units, const Settings& settings);

}  // namespace judge
