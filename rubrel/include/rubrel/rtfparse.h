// The group tree of an RTF document template and the working state of its parser rr_parse
// (grammar in rtfparse.y).
#pragma once

#include <vector>

#include "baslen/gstring.h"
#include "baslen/parse.h"
#include "core/cref.h"
#include "tramlet/atxtree.h"

// Node kinds besides those of the control-word table.
namespace RTF {
inline constexpr int kind_plain = 0;       // document braces, runs of text
inline constexpr int kind_unknown_word = 1;
inline constexpr int kind_group = 21;
inline constexpr int kind_destination = 22;
inline constexpr int kind_fonttbl = 2;
inline constexpr int kind_font_word = 3;  // font descriptions: "\froman", "\fcharset", ...
inline constexpr int kind_font_number = 4;
inline constexpr int kind_colortbl = 10;
inline constexpr int kind_red = 11;
inline constexpr int kind_green = 12;
inline constexpr int kind_blue = 13;
inline constexpr int kind_stylesheet = 14;
inline constexpr int kind_style_attribute = 18;  // "\sbasedon", "\snext", "\additive", ...
inline constexpr int kind_listtable = 19;
inline constexpr int kind_listoverridetable = 20;
inline constexpr int kind_paperw = 26;
inline constexpr int kind_paperh = 27;
inline constexpr int kind_margin = 28;
inline constexpr int kind_facingp = 29;
inline constexpr int kind_gutter = 30;
inline constexpr int kind_margmirror = 31;
inline constexpr int kind_landscape = 32;
inline constexpr int kind_columns = 33;
inline constexpr int kind_headery = 34;
inline constexpr int kind_footery = 35;
inline constexpr int kind_header = 36;
inline constexpr int kind_footer = 37;
inline constexpr int kind_par = 38;
// Style kinds: the kinds of "\s", "\cs" and "\ds".
inline constexpr int kind_style_paragraph = 15;
inline constexpr int kind_style_character = 16;
inline constexpr int kind_style_section = 17;
}  // namespace RTF

// One node of the group tree: a document brace, a run of text, a control word, a group or
// a destination mark.
class rtf_node : public cShared {
public:
    rtf_node(const gString& t, int k) : text(t), param(0), kind(k), has_param(false) {}
    rtf_node(const rtf_node& other)
        : cShared(), text(other.text), param(other.param), kind(other.kind),
          has_param(other.has_param) {}
    rtf_node& operator=(const rtf_node&) = delete;
    virtual ~rtf_node() = default;

    gString text;    // as written: a control word keeps its delimiting blank
    int param;       // 0 when there is none
    int kind;
    bool has_param;  // a number followed the control word directly
};

using rtf_tree = tree<cRef<rtf_node>>;

// The kind of a control word token ("\fs", "\par "); 1 for a word not in the table.
int rtf_control_kind(const char* token);

class rr_parse_base : public gParseBase {
public:
    rr_parse_base();
    ~rr_parse_base() override;

    // Depth 0 and a new empty frame; the generated parser adds its restart.
    void reset() override;

    // The tree that receives the document; not owned. Must be set before parsing.
    void target(rtf_tree* t) { target_ = t; }
    rtf_tree* target() const { return target_; }

protected:
    // The actions of the grammar, named after what they do at their point of the input.
    void open_document();
    void close_document();
    void end_text();
    void open_group();
    void close_group(bool destination);
    void pop_frame();
    void start_text();
    void add_text();
    void new_control();
    void set_param();
    void control_item();
    void group_item();
    void add_item();
    void clear_items();

private:
    struct frame : public cShared {
        rtf_tree item_slot;     // the item just finished
        rtf_tree item_list;     // the finished items of the group
        rtf_tree control_slot;  // the control word just read
        cRef<rtf_node> text_run{new rtf_node(gString(), RTF::kind_plain)};
    };

    rtf_tree* target_;
    rtf_tree group_result;  // a finished group until its parent takes it
    int depth_;
    cRef<frame> current_;
    std::vector<cRef<frame>> frames_;
};
