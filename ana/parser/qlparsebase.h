// Base of the analysis parsers (text units, scripts, C/C++ and Pascal declarations): the
// table state of the script and text-unit languages and small reading helpers.
#pragma once

#include <string>
#include <utility>

#include "baslen/gexception.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/parse.h"
#include "baslen/srcfile.h"
#include "core/cobj.h"
#include "core/cref.h"

class gActParList;

// A fatal error inside a source file, with the place where the unfinished construct began.
class gExcFatalAt : public gExcFatalErr {
public:
    gExcFatalAt(const gLoc& where, const gString& text, const gString& detail = gString())
        : gExcFatalErr(text, detail), where_(where) {}
    const gLoc& where() const { return where_; }

private:
    gLoc where_;
};

class gQLParseBase : public gParseBase {
public:
    void reset() override;
    // A code file whose source ended inside a comment, reported where the comment began:
    // the code left unfinished at the end is that comment's doing, and no syntax error at the
    // end of the input is reported for it.
    void error(Msg::type t, const gMessage& msg, const gString& detail) const override;
    bool end_lies_in_comment = false;
    // The line where the innermost construct still open began (a class, a namespace), where
    // a syntax error at the end of the input stands; 0 where none is open.
    virtual int unfinished_line() const { return 0; }
    // Syntax errors reported since the last reset.
    int syntax_errors() const { return syntax_errors_; }

    // The call's actual parameters against the command's formal list, located at the current
    // input file and line; every misfit is reported by the checks. The command must be in
    // gCmdDefs. The list is taken writable: the positional check may turn a simple
    // parameter into a one-item list.
    bool check_cmd_args(const gString& command, gActParList& args);

    // Each invalid argument is reported; true when all are valid.
    // A column is "*" or a number above 0 with the unit mm, cm, pt or %.
    bool check_column_defs(const gStrList& defs);
    // A mark is "first", "last" or a number from 2 (as the outputs read a mark list); each
    // invalid one is reported at line, when given, else at the current line.
    bool check_mark_spec(const gStrList& spec, int line = 0);
    // The document variables of a head or foot line: the four current-value variables
    // become output macros, the other variables are reported and emptied.
    void doc_var_macro(gStrList& items);
    // Notes do not nest: a note inside the text of another loses its frame and its text
    // stays where it was. Each one is reported at the current input file and line.
    void unnest_notes(gStrList& text);

    // Columns of the current table (0: none defined) and cells of the current row.
    int table_columns = 0;
    int row_cells = 0;

private:
    mutable int syntax_errors_ = 0;
};

// A length "<number> <unit>" with unit cm, mm, pt or %: the number in fixed notation and the
// unit; two empty texts when it is no valid length or one the master cannot carry.
std::pair<gString, gString> norm_length(const gString& text);
// "50" and "50%" both become "50%"; false (text unchanged) unless the number is above 0 and
// one the master carries (fixed notation, below a billion).
bool norm_percent(gString& text);
// The value of key in a settings map; a nil object when the key is absent.
cRef<cObj> get_attr(cRef<cObj> map, const std::string& key);
// One line of a comment: without a frame character at its end the line is trimmed and
// length is its length without trailing white space; else frame_char is that character,
// length the full length, and the rest has its white space normalised.
void strip_comment_line(const char* text, gString& line, char& frame_char, int& length);
