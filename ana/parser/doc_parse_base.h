// Support of the comment parser's actions: the state the comment language keeps between the
// rules of one file, and one operation per rule that builds units and ATX text pieces.
#pragma once

#include <memory>
#include <vector>

#include "ana/cmdpar.h"
#include "ana/docunit.h"
#include "ana/keywords.h"
#include "ana/names.h"
#include "baslen/gmessage.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/parse.h"
#include "core/cref.h"
#include "qlparsebase.h"

class doc_scan_base;

// The values the rules hand each other; an operation owns what it is given.
using doc_pieces = std::unique_ptr<gStrList>;
using doc_args = std::unique_ptr<gActParList>;
using doc_text = cRef<gPString>;

// The state the comment language keeps between the rules of one file.
class doc_parse_base : public gQLParseBase {
public:
    // Restores the state a file starts with.
    void reset() override;
    // The frame words of the preprocessed text are never the user's: a syntax error names the
    // comment's start or end in their place, and the marks the scanner makes by what they
    // stand for (the end of a subject line, an empty line).
    gString syntax_error_token(int token, const char* text) const override;

    cRef<gDocUnit> cur_unit;
    // The current unit's head could not be read: its words become its text at its end.
    bool head_unread = false;
    gString cite_name;
    // First line of the open source citation; none is open at 0 or less.
    int cite_line = 0;
    gString enum_style;
    gString num_style;
    // The next bullet or number item opens a new list.
    bool enum_first = true;
    bool num_first = true;
    // The next element of a free text unit is preceded by the text mark.
    bool text_pending = false;
    gString tbl_template;
    gString tbl_style;
    gStrList tbl_coldefs;
    gStrList tbl_markrows;
    gStrList tbl_markcols;
    gStrList tbl_rows;

    // Units and their names.
    // A comment's first unit, opened by "/**" or "///" alone, that holds nothing when a unit
    // keyword follows in the same comment ("/**" and on the next line "@m: ..."): never a unit
    // of the user's, it is taken out again.
    void drop_empty_opener_unit();
    void start_named_unit(const gKwd* kwd);
    void set_unit_ident(doc_text name);
    // names: the scope separator, then the parts.
    void set_decl_name(doc_pieces names);
    void unparsable_ident();
    // The head's "<" is open at its end (text: from it on): a syntax error there, and the
    // head is one that cannot be read.
    void head_left_open(doc_text text);
    // The unit head names nothing.
    void no_unit_ident();
    // Adds pieces to a subentry of the current unit unless they are only white space.
    void add_unit_text(const gString& subentry, doc_pieces pieces);
    void add_keyword_text(const gKwd* kwd, doc_pieces pieces);
    void end_named_unit();
    void start_text_unit(const gPString* name);
    void end_text_unit(doc_pieces body);
    static gStrList* name_start(doc_text name);
    gStrList* name_append(doc_pieces names, const char* separator, doc_text name) const;
    // Source citations.
    void open_citation() { cite_line = line() + 1; }
    void begin_citation(doc_args args);
    void end_citation();

    // Parameters of a call.
    static gStrList* one_value(doc_text value);
    static gStrList* add_value(doc_pieces values, doc_text value);
    static gActPar* simple_param(doc_text text);
    static gActPar* list_param(doc_text first, doc_pieces rest);
    static gActPar* text_param(doc_pieces pieces);
    gFilterMap* predicate(doc_text name, bool equal, doc_pieces values) const;
    static gActPar* predicate_param(std::unique_ptr<gFilterMap> map);
    static gOption* option(doc_text name, doc_text value);
    static gActParList* add_param(doc_args args, std::unique_ptr<gActPar> par);
    gActParList* add_option(doc_args args, std::unique_ptr<gOption> opt);

    // Markup; each gives the piece list of its construct.
    gStrList* text_piece(doc_text text);
    // b's pieces move to the end of a; the emptied list is kept for the next text piece.
    gStrList* join(doc_pieces a, doc_pieces b);
    static gStrList* empty();
    static gStrList* literal(const char* piece);
    gStrList* format(const char* command, doc_args args);
    static gStrList* code_text(doc_pieces pieces);
    gStrList* tab_stop(const char* command, doc_args args);
    gStrList* list_style(bool numbered, doc_args args);
    gStrList* list_item(bool numbered, doc_pieces body);
    static gStrList* verbatim(doc_pieces lines);
    gStrList* note(const char* command, doc_args args);
    gStrList* headline(doc_args args);
    // The headline of a named unit replaces the unit's own; the body gets nothing.
    gStrList* unit_headline(doc_pieces pieces);
    gStrList* sub_heading(int level, doc_args args);
    gStrList* subtitle(int level, doc_args args);
    gStrList* bookmark(const char* command, doc_args args);
    gStrList* unit_switch(int bit);
    static gStrList* index_entry(doc_pieces a, doc_pieces b, doc_pieces c, doc_pieces d,
                                 doc_pieces e);
    gStrList* cross_reference(doc_args args);
    static gStrList* code_list(doc_pieces targets);
    gStrList* link_line(doc_args args);
    gStrList* citation(doc_args args);
    gStrList* class_hierarchy(doc_args args);
    gStrList* style(doc_args args);
    gStrList* set_attribute(doc_args args);
    gStrList* output_attribute(doc_args args);
    // Elements of a free text unit and the text mark before them.
    gStrList* text_element(doc_pieces pieces);
    gStrList* markup_element(doc_pieces pieces);
    gStrList* pending_text(doc_pieces pieces);
    // An error element: the message, and nothing to the text.
    gStrList* element_error(const gMessage& msg);

    // Tables.
    int table_begin(gActParList& args);
    void column_spec(doc_args args);
    void table_option(const char* command, doc_args args);
    gStrList* table_cells_start();
    gStrList* table_cell(doc_pieces row, doc_args args);
    static gStrList* table_row(doc_pieces rows, doc_pieces cells);
    gStrList* table_end(bool valid, doc_pieces rows);
    gStrList* table_error();

protected:
    // The comment scanner the parser reads from.
    doc_scan_base* doc_scanner();
    const doc_scan_base* doc_scanner() const {
        return const_cast<doc_parse_base*>(this)->doc_scanner();
    }

private:
    void register_unit(bool named);
    // Every word and blank of a comment is a one-piece list that a join empties at once:
    // the emptied lists are used again instead of being made anew.
    std::vector<doc_pieces> spare_lists_;
    gStrList* make_cref(gActParList& args, bool nesting_check);
};

// The condition "name op values" of a predicate parameter. The attribute and every value must
// be defined in the project; each one that is not is reported through the parser, and the
// condition then matches nothing (empty map).
gFilterMap doc_predicate(const gParseBase& parser, const gString& name, const gStrList& values,
                         bool equal);
