// Records that the source front ends leave in the documentation database: one code element
// per documentable declaration and one comment record per comment block.
#pragma once

#include <memory>

#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/srcfile.h"
#include "core/cref.h"

class gCodeElem : public cShared {
public:
    // Unit-type values of kind.
    enum { k_class = 1, k_function = 2, k_member = 4, k_method = 8, k_event = 16,
           k_property = 32, k_type = 64, k_var = 128, k_unit = 256 };
    // Specifier bits: storage class static or extern, the bit of a virtual element and that
    // of a friend.
    enum { spec_static = 4, spec_extern = 8, spec_virtual = 64, spec_friend = 512 };

    // A negative line fails the location's assertion.
    gCodeElem(const gStrList& name_parts, const gSrcFile& file, int line, int kind,
              gString decl_text, bool in_interface, const gString& visibility, int spec_flags,
              bool decl_only);
    // Takes over the entries of name_parts, which is left empty.
    gCodeElem(gStrList&& name_parts, const gSrcFile& file, int line, int kind, gString decl_text,
              bool in_interface, const gString& visibility, int spec_flags, bool decl_only);
    gCodeElem(const gCodeElem&) = delete;
    gCodeElem& operator=(const gCodeElem&) = delete;
    virtual ~gCodeElem() = default;

    void set_base_text(const gString& text);

    const gStrList& name_parts() const { return name_parts_; }
    // Puts prefix in place of the first `drop` name parts: a member of a class without a
    // name takes the name of the typedef that names the class.
    void rescope(std::size_t drop, const gStrList& prefix);
    const gLoc& loc() const { return loc_; }
    int kind() const { return kind_; }
    // The association re-types functions of known classes and vars.
    void kind(int k) { kind_ = k; }
    const gString& decl_text() const { return decl_text_; }
    bool in_interface() const { return in_interface_; }
    const gString& visibility() const { return *visibility_; }
    int spec_flags() const { return spec_flags_; }
    bool decl_only() const { return decl_only_; }
    const gString& heritage() const;
    // The body of a routine whose declaration has an element of its own: the declaration's
    // unit documents it, so the body gets no generated unit.
    bool declared_elsewhere() const { return declared_elsewhere_; }
    void set_declared_elsewhere() { declared_elsewhere_ = true; }
    // A C/C++ function with internal linkage ("static" at namespace scope, or in a namespace
    // without a name): no declaration of another file is its.
    bool internal_linkage() const { return internal_linkage_; }
    void set_internal_linkage() { internal_linkage_ = true; }
    // The line a declaration ends on where it stands at an earlier one ("} buffer;" of a
    // member that stands at its "struct {"): a comment after it on its line is its own.
    int end_line() const { return end_line_ > 0 ? end_line_ : loc_.line(); }
    void set_end_line(int line) { end_line_ = line; }
    // The line a routine's body ends on, below the line its heading ends on (0: none): a
    // comment after the body on that line is the routine's where none stands after its
    // heading, and never the next element's.
    int body_end_line() const { return body_end_line_; }
    void set_body_end_line(int line) { body_end_line_ = line; }
    // The first line a comment before the element may start on: a name after a class body
    // ("} T;") takes no comment from inside the body.
    int comments_from() const { return comments_from_; }
    void set_comments_from(int line) { comments_from_ = line; }
    // The last line a comment before the element may start on, where its declaration goes on
    // after its name ("int f(int a)" and "/* inside */" before ";"): a comment after the name
    // is inside the declaration. 0: the element's own line.
    int comments_until() const { return comments_until_; }
    void set_comments_until(int line) { comments_until_ = line; }
    // The class body a C++ member is declared in, or a class's own, as the heads write it
    // with their template arguments and without spaces ("n::S<constT>::In"); a definition
    // outside its class holds the qualifier it names ("S<int>"). Empty where no name on the way
    // carries template arguments: the primary template's and a plain class's.
    const gString& class_body() const { return class_body_; }
    void set_class_body(const gString& body) { class_body_ = body; }
    // The next-to-last name part; "" for a one-part name.
    gString enclosing_name() const;
    // The name parts joined with the scope separator of the file's language.
    gString qualified_name() const { return name_parts_.make_string(loc_.file().name_sep()); }

private:
    // A large project has tens of thousands of elements: the members are ordered to leave no
    // gaps, the few visibility words are held once for all, and the base-class text, which
    // most elements lack, only where there is one.
    int kind_;
    gStrList name_parts_;
    gLoc loc_;
    gString decl_text_;
    gString class_body_;
    const gString* visibility_;
    std::unique_ptr<gString> heritage_;
    int spec_flags_;
    int end_line_ = 0;
    int body_end_line_ = 0;
    int comments_from_ = 0;
    int comments_until_ = 0;
    bool in_interface_;
    bool decl_only_;
    bool declared_elsewhere_ = false;
    bool internal_linkage_ = false;
};

// Whether a class body (gCodeElem::class_body) is the one that a definition's qualifier names:
// the same, or the qualifier written from a scope around the class ("P<T&>::In" of
// "n::P<T&>::In").
bool names_class_body(const std::string& body, const std::string& qualifier);

template <class T>
class gLineObjMap;

// Enters e into the line map of its file. One element stands per line: an element already
// at e's line is replaced, unless e is the same declaration again or a member of the class
// that stands there; the one left out goes to g_left_out_elems, which the association
// reports where the element would have been in the manual.
void enter_code_elem(gLineObjMap<cRef<gCodeElem>>& lines, const cRef<gCodeElem>& e);

class gCmt : public cShared {
public:
    // A negative first line becomes 0; a last line before the first becomes the first.
    // ordinal: how many comments start on its first line before it.
    gCmt(const gSrcFile& file, int first, int last, int ordinal = 0);
    gCmt(const gCmt&) = delete;
    gCmt& operator=(const gCmt&) = delete;
    virtual ~gCmt() = default;

    const gLoc& loc() const { return loc_; }
    int last() const { return last_; }
    int ordinal() const { return ordinal_; }
    // The code element that took the comment (null while none has) and the priority of that
    // match; a priority of 0 or less is stored as 1.
    void set_match(const cRef<gCodeElem>& elem, int priority);
    const cRef<gCodeElem>& match() const { return partner_; }
    int priority() const { return priority_; }
    // The comment's lines from the file its location names (the preprocessed copy), without
    // the comment markers, white space normalised. False for line 0 or no text; a file that
    // cannot be opened is reported (message 20).
    bool read_text(gString& out) const;

private:
    gLoc loc_;
    int last_;
    int ordinal_;
    cRef<gCodeElem> partner_;
    int priority_ = 0;
};

// Cuts everything up to and including the first "@_qlbcom" after `earlier` others, then the
// first "@_qlecom" of what is left and everything after it.
void strip_comment_markers(gString& text, int earlier = 0);
