// The RTF document template: the header parts (styles, fonts, colours, files, page and
// section properties, list tables) read from the RTF file a run names, which start every
// document the run writes.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "rubrel/docinfo.h"
#include "rubrel/infotable.h"
#include "rubrel/rtfparse.h"
#include "rubrel/rtfsdentry.h"
#include "rubrel/rtftable.h"
#include "rubrel/symtables.h"

class gRtfFmtStack;
class gAtxSe;


// Values in force by group depth, with a default outside every pair.
class gRtfValueStack {
public:
    explicit gRtfValueStack(int def = 0) : default_(def) {}
    int current() const { return pairs_.empty() ? default_ : pairs_.back().first; }
    void set(int value, int depth);
    void reset(int depth);
    void leave(int depth);
    void set_default(int def) { default_ = def; }
    std::size_t size() const { return pairs_.size(); }

private:
    int default_;
    std::vector<std::pair<int, int>> pairs_;  // value, group depth
};

class gRtfTemplate : public cShared {
public:
    gRtfTemplate() = default;
    gRtfTemplate(const gRtfTemplate&) = delete;
    gRtfTemplate& operator=(const gRtfTemplate&) = delete;
    virtual ~gRtfTemplate() = default;

    // Reads the template file: 0 on success, 1 when it is not a well-formed template (the
    // tables then stay as they were). A file that cannot be read is reported as message
    // 2030 and ends the run with gExcFatalErr; a break or the error maximum passes through.
    int read(const gString& file_name);

    gRtfDocInfo doc_info;
    gRtfSectInfo sect_info;
    gFileTable file_table;
    gColorTable color_table;
    gFontTable font_table;
    gStyleTable style_table;
    gListTable list_table;
    gListTable list_override_table;

    // Writing state of the style output.

    // Every control word expanded with tracking; value is its parameter (0 without), read
    // only for the words whose notes_value is true.
    void note_control_word(int number, int value);
    static bool notes_value(int number);
    void clear_paragraph_flag() { paragraph_ended = false; }
    gRtfSDParm par_entries() const;
    gRtfSDParm pard_entries() const;
    gRtfSDParm open_table(const cRef<gRtfFmtStack>& fmt_stack, const cRef<gAtxSe>& element);
    gRtfSDParm close_table();
    gRtfSDParm row_entries();
    gRtfSDParm cell_entries();
    // The width for text at the current place, in twips.
    int text_width() const;
    // The width a new table may take.
    int available_width() const;
    // Tables opened in the current footnote, annotation or body and not closed.
    bool in_table() const { return !annotations.empty() && annotations.back().second > 0; }

    // Open tables, innermost last.
    std::vector<cRef<gRtfTableDef>> tables;
    std::deque<cRef<gRtfSDParm>> pending_table_definitions;
    // (group depth, open tables): the body first, then every footnote or annotation.
    std::vector<std::pair<int, int>> annotations{{0, 0}};
    int cell_left = 0;
    int cell_right = 0;
    int cell_gap = 0;
    gRtfValueStack left_indents{0};
    gRtfValueStack right_indents{0};
    gRtfValueStack font_sizes{24};
    bool paragraph_ended = false;
    int group_depth = 0;
    int last_tracked_word = 0;
    int last_untracked_word = 0;

protected:
    void end_annotation();

    // The words and line end that par_entries and pard_entries give, shared: nothing changes
    // an entry once made.
    const cRef<gRtfSDEntry> line_end_{new gTextEntry("\n", false)};
    const cRef<gRtfSDEntry> par_{new gRtfEntry(RTF::cw_par)};
    const cRef<gRtfSDEntry> pard_{new gRtfEntry(RTF::cw_pard)};
    const cRef<gRtfSDEntry> intbl_{new gRtfEntry(RTF::cw_intbl)};
    // In a table whose definition is usable.
    bool in_valid_table() const;

    // Fills the header parts from the group tree of a well-formed template.
    virtual void read_tables(const rtf_tree& tree);
};
