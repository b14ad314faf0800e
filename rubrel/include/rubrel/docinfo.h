// Page, section and list-table properties of the RTF document template.
#pragma once

#include <iosfwd>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "rubrel/rtfparse.h"
#include "rubrel/rtfsdentry.h"

namespace RTF {
using node_iterator = rtf_tree::preorder_iterator;

// The first node in [first, last) of kind whose text up to its first blank is word (its
// trailing white space ignored); last when there is none.
node_iterator find_control_word(node_iterator first, const node_iterator& last, int kind,
                                const gString& word);
bool contains_control_word(const node_iterator& first, const node_iterator& last, int kind,
                           const gString& word);
node_iterator find_kind(node_iterator first, const node_iterator& last, int kind);
}  // namespace RTF

// The page values shared by document and section; lengths in twips.
class gRtfInfoBase {
public:
    virtual void read(const rtf_tree& tree);
    virtual ~gRtfInfoBase() = default;

    int margl = 1800;
    int margr = 1800;
    int margt = 1440;
    int margb = 1440;
    int paperw = 12240;
    int paperh = 15840;
    int gutter = 0;
    bool margmirror = false;
    bool landscape = false;
};

class gRtfDocInfo : public gRtfInfoBase {
public:
    void read(const rtf_tree& tree) override;
    virtual void write(std::ostream& os) const;
    // One text entry with the document's page words.
    virtual cRef<gRtfSDParm> entries() const;

    bool facingp = false;
    bool widowctrl = false;
};

class gRtfSectInfo : public gRtfInfoBase {
public:
    // The document's values, overridden by the words before the first "\sect".
    void read(const rtf_tree& tree) override;
    virtual void write(std::ostream& os) const;
    virtual cRef<gRtfSDParm> entries() const;

    int headery = 720;
    int footery = 720;
    int cols = 1;
    int colsx = 720;
    bool linebetcol = false;
    // 0 none, 1 column, 2 page, 3 even, 4 odd; any other value writes no break word, so the
    // reader's own default applies.
    int sbk = -1;
};

// The escaped RTF text of one list group of the template.
class gListTable : public gString {
public:
    virtual ~gListTable() = default;
    // Appends the group holding the first node of kind; nothing when there is none.
    void extract(const rtf_tree& tree, int kind);
};
