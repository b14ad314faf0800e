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
