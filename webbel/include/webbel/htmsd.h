// Parsed HTML style definitions: lists of tags, texts, comment pieces and meta keywords that
// are cloned, expanded at an element of the ATX tree and written as HTML text.
#pragma once

#include <list>
#include <ostream>
#include <string_view>

#include "baslen/ghash.h"
#include "baslen/gstring.h"
#include "core/cref.h"
#include "tramlet/atxtree.h"
#include "webbel/htmtags.h"

class gHtmSDE;

// The caller's pass-through argument of an expansion; no element reads it.
using gHtmExpandArg = void*;
using gHtmPos = gAtxTree::preorder_iterator;

class gHtmSD : public virtual cShared, public std::list<cRef<gHtmSDE>> {
public:
    // The elements depend on the text alone: a script's repeated texts are parsed once.
    static constexpr bool text_decides_parse = true;

    gHtmSD() = default;
    // Shares the elements.
    gHtmSD(const gHtmSD& other) : cShared(), std::list<cRef<gHtmSDE>>(other) {}
    gHtmSD& operator=(const gHtmSD& other) {
        std::list<cRef<gHtmSDE>>::operator=(other);
        return *this;
    }
    gHtmSD(const gString& text, const gString& source, int line);
    virtual ~gHtmSD() = default;

    // Replaces the content by the definition parsed from text; reports located in source
    // at line. False when the parse was abandoned. Fatal scanner and parser errors pass on.
    bool parse(const gString& text, const gString& source, int line);
    // A definition of clones of every element.
    gHtmSD clone() const;
    // Replaces every element by what its expansion at pos gives.
    void expand(gHtmExpandArg a1, const gHtmPos& pos, const cRef<gAtxTree>& tree);
    gString text() const;
    // Appends what clone, expand and text would give, without building the expansion.
    void append_expanded(gString& out, gHtmExpandArg a1, const gHtmPos& pos,
                         const cRef<gAtxTree>& tree) const;
};

std::ostream& operator<<(std::ostream& os, const gHtmSD& sd);

class gHtmSDE : public virtual cShared {
public:
    gHtmSDE() = default;
    gHtmSDE(const gHtmSDE&) : cShared() {}
    virtual ~gHtmSDE() = default;

    virtual gHtmSDE* clone() const = 0;
    virtual gHtmSD expand(gHtmExpandArg a1, const gHtmPos& pos, const cRef<gAtxTree>& tree) = 0;
    virtual gString text() const = 0;
    virtual bool undefined() const { return false; }
    // Appends the text of what expand gives at pos.
    virtual void append_expanded(gString& out, gHtmExpandArg a1, const gHtmPos& pos,
                                 const cRef<gAtxTree>& tree);
};

class gHtmTag {
public:
    // The attribute text may hold meta keywords.
    gHtmTag(cRef<gHtmTagType> tag_type, bool is_opening, const gString& attributes);
    gHtmTag(const gHtmTag& other) = default;
    gHtmTag& operator=(const gHtmTag& other) = default;
    virtual ~gHtmTag() = default;

    // Appends a clone of e to the attributes.
    void add_attribute(const gHtmSDE& e);
    // "<", "/" when closing, the upper-case name, " ", the attributes, ">", and a line end
    // after a P tag.
    gString text() const;

    cRef<gHtmTagType> type;
    bool opening;
    gHtmSD attr;
};

class gHtmSDETag : public gHtmSDE, public gHtmTag {
public:
    explicit gHtmSDETag(const gHtmTag& tag) : gHtmSDE(), gHtmTag(tag) {}
    gHtmSDETag(const gHtmSDETag& other) : cShared(), gHtmSDE(other), gHtmTag(other) {}

    gHtmSDE* clone() const override { return new gHtmSDETag(*this); }
    gHtmSD expand(gHtmExpandArg a1, const gHtmPos& pos, const cRef<gAtxTree>& tree) override;
    gString text() const override { return gHtmTag::text(); }
    bool undefined() const override;
    void append_expanded(gString& out, gHtmExpandArg a1, const gHtmPos& pos,
                         const cRef<gAtxTree>& tree) override;
};

// Text, stored escaped. Text of a style definition keeps its entities ("&larr;"); a value
// from the master or the page names is the user's text and is escaped whole.
class gHtmSDEText : public gHtmSDE {
public:
    explicit gHtmSDEText(const gString& t);
    static gHtmSDEText of_value(std::string_view value);
    gHtmSDEText(const gHtmSDEText& other) : cShared(), gHtmSDE(other), text_(other.text_) {}

    gHtmSDE* clone() const override { return new gHtmSDEText(*this); }
    gHtmSD expand(gHtmExpandArg a1, const gHtmPos& pos, const cRef<gAtxTree>& tree) override;
    gString text() const override { return text_; }
    void append_expanded(gString& out, gHtmExpandArg, const gHtmPos&,
                         const cRef<gAtxTree>&) override {
        out += text_;
    }

protected:
    struct as_written {};
    gHtmSDEText(const gString& t, as_written) : text_(t) {}

    gString text_;
};

// A piece of a comment, stored as written.
class gHtmSDECmt : public gHtmSDEText {
public:
    explicit gHtmSDECmt(const gString& t) : gHtmSDEText(t, as_written{}) {}
    gHtmSDECmt(const gHtmSDECmt& other) : cShared(), gHtmSDEText(other) {}

    gHtmSDE* clone() const override { return new gHtmSDECmt(*this); }
};

enum htm_meta_tag {
    htm_meta_undefined = 0,
    htm_meta_next_page = 1,
    htm_meta_prev_page = 2,
    htm_meta_up_page = 3,
    htm_meta_first_page = 4,
    htm_meta_last_page = 5,
    htm_meta_first_unit = 6,
    htm_meta_last_unit = 7,
    htm_meta_idx = 8,
    htm_meta_cnt = 9,
    htm_meta_next_unit = 10,
    htm_meta_prev_unit = 11,
    htm_meta_up_unit = 12,
    htm_meta_parm1 = 13,
    htm_meta_parm9 = 21,
    htm_meta_dollar = 22,
    htm_meta_newline = 23,
};

// A "$" keyword, replaced by its value when the definition is expanded.
class gHtmSDEMeta : public gHtmSDE {
public:
    // White space around the keyword is ignored; an unknown keyword gives kind 0.
    explicit gHtmSDEMeta(const gString& keyword);
    explicit gHtmSDEMeta(htm_meta_tag k) : kind(k) {}
    gHtmSDEMeta(const gHtmSDEMeta& other) : cShared(), gHtmSDE(other), kind(other.kind) {}

    gHtmSDE* clone() const override { return new gHtmSDEMeta(kind); }
    gHtmSD expand(gHtmExpandArg a1, const gHtmPos& pos, const cRef<gAtxTree>& tree) override;
    // The value escaped as expand's text element holds it, without making that element.
    void append_expanded(gString& out, gHtmExpandArg a1, const gHtmPos& pos,
                         const cRef<gAtxTree>& tree) override;
    // The keyword; reports 3106 for a kind without one.
    gString text() const override;
    bool undefined() const override { return kind == htm_meta_undefined; }

    static const gHash<htm_meta_tag>& keywords();

    const htm_meta_tag kind;

private:
    // The value at pos; false when there is none (unknown kind, no enclosing container).
    bool value_at(const gHtmPos& pos, const cRef<gAtxTree>& tree, gString& value) const;
    // The key of the enclosing section or unit, reported when there is none.
    gString container_key(gAtxSym sym, int parm, const gHtmPos& pos,
                          const cRef<gAtxTree>& tree) const;
};

// The user's text as the pages hold it, in running text or in an attribute value: well-formed
// UTF-8 characters stay, other bytes above 127 become "&#nnn;", and "<", ">", "&", '"' and
// "'" their references; in place.
gString& html_escape(gString& text);
// Appends text escaped as html_escape would leave it.
void append_html_escaped(gString& out, std::string_view text);
