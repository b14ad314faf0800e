// The documentation unit as the tree, the name table and the reference lookup need it: a
// node with a qualified name, flags, a bookmark and the heading numbers it was placed at.
// The unit kinds derive from it.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "ana/codeelem.h"
#include "ana/docnode.h"
#include "ana/names.h"
#include "ana/textsvc.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/srcfile.h"
#include "core/cref.h"

class gOutContext;

// Whether a unit of that type (its UNITTYPE) documents the element without a word: the same
// kind, or one that documents it as well (a function unit a method, a type unit a class that a
// typedef names).
bool unittype_documents(const gString& stated, const gCodeElem& e);

// The separator of a unit's name parts ("::", "."): a text of a handful that every unit holds,
// each kept once for the program's life.
class gNameSep {
public:
    gNameSep() : text_(&none()) {}
    gNameSep(const std::string& text) : text_(&held(text)) {}
    gNameSep(const char* text) : text_(&held(text)) {}
    gNameSep& operator=(const std::string& text) { text_ = &held(text); return *this; }
    gNameSep& operator=(const char* text) { text_ = &held(text); return *this; }

    operator const std::string&() const { return *text_; }
    const std::string& str() const { return *text_; }
    bool empty() const { return text_->empty(); }
    std::size_t size() const { return text_->size(); }

private:
    static const std::string& held(const std::string& text);
    static const std::string& none();
    const std::string* text_;
};

class gDocUnit : public gDocNode {
public:
    enum flag_bits { f_reftarget = 1, f_index = 2, f_print = 4, f_online = 8, f_s = 16,
                     f_all = 31 };

    gDocUnit() = default;
    gDocUnit(const gStrList& parts, const gString& sep) : name_parts(parts), separator(sep) {}
    // Keeps the parent pointer and the children until the manager places the copy; the
    // bookmark is left to the copy's resolve_markers, which gives it one of its own.
    gDocUnit(const gDocUnit& other);
    gDocUnit& operator=(const gDocUnit&) = delete;

    // The unit kinds write themselves; a plain unit writes nothing.
    void write_atx(std::ostream& os) override;
    // A copy with its own bookmark and resolved markers.
    virtual cRef<gDocUnit> clone() const;
    virtual void check_missing() {}
    virtual void prepare(gOutContext& context);
    // The attribute UNITTYPE.
    virtual gString type_name() const;
    virtual void resolve_tables(gOutContext& context);
    virtual void resolve_text();
    // Resolves the line at pos and leaves pos on the next line still to be resolved.
    virtual void resolve_line(gStrList& lines, gStrList::iterator& pos, bool verbatim);
    virtual void write_unit_head(std::ostream& os);

    gString name() const;
    gString qname() const { return qualified_name(); }
    gString cname() const;
    // The enclosing class's full name: every name part but the last, joined with the
    // separator; empty for a one-part name.
    gString class_qname() const;
    // class_qname() == text without making the name; the class filter asks it of every unit.
    bool class_qname_is(const gString& text) const;
    // The enclosing class's own name (the next-to-last name part) is name.
    bool class_name_is(const gString& name) const;
    // Sets the parts and makes a fresh bookmark from them joined without separator.
    void set_name(const gStrList& parts);
    void add_subentry(const gString& name, const gStrList& lines);
    // The same, taking the list apart: a piece that only the list holds moves into the
    // unit, any other is copied. lines is empty afterwards.
    void add_subentry(const gString& name, gStrList&& lines);
    // The body of a free text unit lives in the subentry "text".
    void add_text(const gStrList& pieces) { add_subentry("text", pieces); }
    void set_subentry(const gString& name, const gStrList& lines);
    // Records the pairing; a priority of 0 or less becomes 1.
    void assoc_set_match(const cRef<gCodeElem>& elem, int priority);
    // Takes the identity of the code element and reconciles the unit's attributes with it.
    void check_association();
    // The code element's location when there is one.
    const gLoc& source_location() const { return code_element ? code_element->loc() : location; }

    // The name parts joined with the separator.
    gString qualified_name() const;
    virtual gString bookmark() const { return bookmark_; }
    // The bookmark made from a name (gBkmk::name); the bookmark name stays the name parts'.
    void set_bookmark(const gBkmk& b) { bookmark_ = b.bookmark; }
    // User bookmarks and index-entry markers of text that a copy writes: a user bookmark
    // becomes "@bkmk" once per run, an index entry gets a bookmark of its own.
    static void resolve_marker_lines(gStrList& lines);
    // Whether resolve_marker_lines would change lines.
    static bool has_marker_lines(const gStrList& lines);
    // The same markers taken out, their text kept: for text written more than once, such as
    // a table-of-contents line or a print line that every page repeats.
    static void drop_marker_lines(gStrList& lines);
    // The contents copy of a headline: drop_marker_lines, and notes left out and references
    // turned into their text, so that a contents entry holds no note and no link.
    static void contents_lines(gStrList& lines);
    // The markup pieces that open a brace group ("@b{", "@ul<...>{", the "{" of a reference)
    // and the one that closes it. Text pieces are neither: the scanner escapes "@" and braces.
    static bool opens_group(const cRef<gString>& piece);
    static bool closes_group(const cRef<gString>& piece);
    // Takes note of which kinds of marker the subentries hold, while their pieces are at hand:
    // the resolutions that each placed copy runs later then pass a text without one by, and
    // need not read it again. A change of the text through subentries itself, after this,
    // has to be followed by another call; add_subentry and set_subentry keep the note.
    void note_markers();
    // "undefined" for an attribute never set.
    gString getattr(const gString& name) const;
    void setattr(const gString& name, const gString& value) { attributes[name] = value; }

    // The members that every unit and every placed copy of one holds are packed, and the
    // texts among them plain strings: a large project has many thousands of units.
    gSubentries subentries;
    int flags = f_all;
    // The comment block it stands in: the line the block begins on and how many blocks began
    // on that line before it.
    int block_line = 0;
    gStrList name_parts;
    gNameSep separator;
    gSharedMap<gString, gString> attributes;
    gLoc location;
    cRef<gCodeElem> code_element;
    int match_priority = 0;
    int block_ordinal = 0;
    // Its missing name was reported where the comment was read.
    bool unnamed_reported = false;
    // Its keyword reads a name (a simple identifier or a declaration head). A unit whose
    // keyword reads none is named by its code element, and without one it just has none.
    bool named_by_keyword = false;
    // Opened by "/**" or "///" alone: no keyword of the user's names it.
    bool by_opener = false;
    // The block lies inside a body: the unit documents no element.
    bool in_body = false;
    // It stood before a definition whose declaration has a text of its own: told where it was
    // left out, it stands in no manual.
    bool superseded = false;

protected:
    // The kinds of marker that the subentries may hold (marks_unknown: never noted); a marker
    // in a subentry that a unit type keeps verbatim counts as well. Beside the flags above,
    // where it takes no room of its own.
    enum marker_kinds : unsigned char { marks_copy = 1, marks_table = 2, marks_line = 4,
                                        marks_unknown = 0xff };
    unsigned char markers_ = marks_unknown;

public:
    // A unit that no element took and that has no name, opened by "/**" or "///" or holding
    // no text ("/* @function */" over nothing): a comment that documents nothing, which the
    // manual leaves out (reported once, msg_no_code_element).
    bool documents_nothing() const {
        return superseded || (!code_element && name_parts.empty() &&
                              (by_opener || (subentries.empty() && link_lines().empty())));
    }
    // The text the bookmark is made from: the name parts joined.
    std::string bookmark_name() const;
    // The link line ("@crefll"), the style the unit asks its writer for ("@style" in its
    // text; empty for the default) and the source link's text: few units have any, and one
    // without them has no room for them.
    const gStrList& link_lines() const { return extras_ ? extras_->link_lines : no_lines(); }
    gStrList& edit_link_lines() { return extras().link_lines; }
    const std::string& style_name() const;
    void set_style_name(const std::string& name) { extras().style_name = name; }
    const gStrList& srclink_text() const { return srclink_ ? *srclink_ : no_lines(); }
    void set_srclink_text(const gStrList& text);
    gHdlNumbers numbers;

protected:
    bool may_hold(unsigned char kinds) const { return (markers_ & kinds) != 0; }

    // New bookmark, user bookmarks and index-entry markers of a fresh copy.
    void resolve_markers();
    // The link-line block, when there is a link line or a source link; whether it wrote one.
    bool write_link_lines(std::ostream& os) const;

    std::string bookmark_;

private:
    struct Extras {
        gStrList link_lines;
        std::string style_name;
    };
    Extras& extras();
    static const gStrList& no_lines();
    std::unique_ptr<Extras> extras_;
    // Every placed copy of a unit type with source links has one, nearly always the same:
    // the units share each text, which stays to the end of the program. Null for none.
    const gStrList* srclink_ = nullptr;
};

// The units of one name.
class gUnitList : public cShared, public std::list<cRef<gDocUnit>> {
public:
    gUnitList() = default;
    virtual ~gUnitList() = default;
};
