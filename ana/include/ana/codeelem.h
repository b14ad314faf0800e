// Records that the source front ends leave in the documentation database: one code element
// per documentable declaration and one comment record per comment block.
#pragma once

#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/srcfile.h"
#include "core/cref.h"

class gCodeElem : public cShared {
public:
    // Unit-type values of kind.
    enum { k_class = 1, k_function = 2, k_member = 4, k_method = 8, k_event = 16,
           k_property = 32, k_type = 64, k_var = 128, k_unit = 256 };
    // Specifier bit that marks a virtual element.
    enum { spec_virtual = 64 };

    // A negative line fails the location's assertion.
    gCodeElem(const gStrList& name_parts, const gSrcFile& file, int line, int kind,
              const gString& decl_text, bool in_interface, const gString& visibility,
              int spec_flags, bool decl_only);
    gCodeElem(const gCodeElem&) = delete;
    gCodeElem& operator=(const gCodeElem&) = delete;
    virtual ~gCodeElem() = default;

    void set_base_text(const gString& text) { heritage_ = text; }

    const gStrList& name_parts() const { return name_parts_; }
    const gLoc& loc() const { return loc_; }
    int kind() const { return kind_; }
    // The association re-types functions of known classes and vars.
    void kind(int k) { kind_ = k; }
    const gString& decl_text() const { return decl_text_; }
    bool in_interface() const { return in_interface_; }
    const gString& visibility() const { return visibility_; }
    int spec_flags() const { return spec_flags_; }
    bool decl_only() const { return decl_only_; }
    const gString& heritage() const { return heritage_; }
    // The next-to-last name part; "" for a one-part name.
    gString enclosing_name() const;

private:
    gStrList name_parts_;
    gLoc loc_;
    int kind_;
    gString decl_text_;
    bool in_interface_;
    gString visibility_;
    int spec_flags_;
    bool decl_only_;
    gString heritage_;
};

class gCmt : public cShared {
public:
    // A negative first line becomes 0; a last line before the first becomes the first.
    gCmt(const gSrcFile& file, int first, int last);
    gCmt(const gCmt&) = delete;
    gCmt& operator=(const gCmt&) = delete;
    virtual ~gCmt() = default;

    const gLoc& loc() const { return loc_; }
    int last() const { return last_; }
    int aux1() const { return aux1_; }
    int aux2() const { return aux2_; }
    void aux1(int v) { aux1_ = v; }
    void aux2(int v) { aux2_ = v; }

private:
    gLoc loc_;
    int last_;
    int aux1_ = 0;
    int aux2_ = 0;
};
