// Support of the script parser's actions: the definitions part stores templates and tables
// in gQLAttributes, the document part builds command objects, runs the analysis stages and
// writes the ATX files. Every grammar action is one call into this class.
#pragma once

#include <memory>
#include <set>

#include "ana/cmd.h"
#include "ana/cmdpar.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "core/cmap.h"
#include "core/cref.h"
#include "mdf_scan.h"
#include "qlparsebase.h"

// The script scanner as the parser reads it: token values move into the parser's value slot.
class mdf_parse_scan : public mdf_scan {
public:
    using mdf_scan::mdf_scan;
    int lex() override;
    // Only the token values differ: the input is the generated scanner's own.
    bool block_input() const override { return true; }
};

class mdf_parse_base : public gQLParseBase {
public:
    using List = std::unique_ptr<gStrList>;
    using Pars = std::unique_ptr<gActParList>;

    void reset() override;

    // Parameters.
    static List new_list() { return std::make_unique<gStrList>(); }
    // The condition "name op values"; an undefined attribute or value gives an empty map.
    gActPar* predicate(const gString& name, bool equal, const gStrList& values);
    void add_option(gActParList& pars, const gString& name, const gString& value);

    // Text. Each answers the ATX pieces of its construct; a failed call check gives none.
    List wrap(const char* command, gActParList& pars);
    List ul(gActParList& pars);
    List fontsize(gActParList& pars);
    List fmt(gActParList& pars);
    List dfn(gActParList& pars);
    List tab(const char* command, gActParList& pars);
    List note(const char* command, gActParList& pars);
    List outattr(gActParList& pars);
    List cite(gActParList& pars);
    List code_text(const gStrList& items);
    // An index entry of three places (p4 and p5 null) or of five.
    List index_entry(bool five, const gPString* p1, const gPString* p2, const gPString* p3,
                     const gPString* p4, const gPString* p5);
    // "@cref" and "@crefll": nested checks only the first.
    List cref(const char* command, gActParList& pars, bool nested_check);
    List ref_list(const gStrList& targets);
    void bad_target();
    void bad_text_element();
    void bad_code_item();

    // Definitions.
    void open_definition(const char* kind, const gActPar& name);
    List unit_style(gActParList& pars);
    List unit_flag(const char* attr);
    List unit_hdline(gActParList& pars);
    List unit_classhierarchy(gActParList& pars);
    List unit_crefll(gActParList& pars);
    List unit_subentry(const gString& name, const gActPar& text);
    void bad_unit_item();
    void store_contents(const gStrList& contents);
    void close_unit_template();
    void sect_style(gActParList& pars);
    void sect_print(const char* command, const char* left, const char* right,
                    gActParList& pars);
    void sect_unittpl(gActParList& pars);
    void sect_srclink(gActParList& pars);
    void bad_section_item();
    void table_columns_def(gActParList& pars);
    void table_style(gActParList& pars);
    void table_marks(const char* command, const char* attr, gActParList& pars);
    void start_row() { row_cells = 0; }
    void add_cell(gStrList& row, gActParList& pars);
    void store_rows(const gStrList& rows);

    // Document part. The stage rule and the document rule are virtual so that a run can be
    // watched.
    virtual void run_stages();
    gCmdSeq* start_commands(gCmd* first);
    // Before a class block: 1 when the default section is still to come, which the block
    // then takes over; after_default_section puts it in front of the block's command.
    int take_default_section();
    gCmd* after_default_section(int taken, gCmd* block);
    gCmd* section_cmd(gActParList& pars);
    gCmd* hdlevel_cmd(gActParList& pars);
    gCmd* filter_cmd(gActParList& pars);
    gCmd* nofilter_cmd(gActParList& pars);
    gCmd* filtersort_cmd(gActParList& pars);
    gCmd* pathfilter_cmd(gActParList& pars);
    gCmd* filefilter_cmd(gActParList& pars);
    gCmd* outunit_cmd(gActParList& pars, int at_line);
    gCmd* outfilter_cmd();
    gCmd* outclass_cmd(gActParList& pars, const cRef<gCmdSeq>& body, int at_line);
    gCmd* outclassfilter_cmd(const cRef<gCmdSeq>& body, int at_line);
    gCmd* hdline_cmd(gActParList& pars, int at_line);
    void bad_command();
    // Executes the commands and writes the master and the section files.
    virtual void document(gActParList& pars, const cRef<gCmdSeq>& commands);

    const std::set<gString>& section_names() const { return section_names_; }

    // The attribute map of the definition being read; null when it is ignored.
    cRef<cMapObj> templ;
    bool default_section_pending = true;
    gStrList link_line;

protected:
    // Whether name gave no fault; a fault is reported at the line of the option that gave
    // name (the current line when unknown).
    bool output_name_ok(const gString& name, const char* fault, const gLoc& at);
    // A new sequence of first, after the default section when default_section is set.
    gCmdSeq* sequence(bool default_section, gCmd* first);

    std::set<gString> section_names_;
};
