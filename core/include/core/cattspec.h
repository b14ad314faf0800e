// Attspecs: for one key of a map, how a missing value reads, whether the
// value's type is fixed and whether it must stay the default object. Also the methods of the
// meta type "attlist", whose objects are attribute-set types, and of the attribute sets.
#pragma once

#include "core/cobj.h"

class cAttspec : public cObj {
public:
    // Flags, in the low five bits of the flag word. After every change exactly one of
    // DEFAULT, REQUIRED and IMPLIED holds, FIXREF only with a default, and FIXTYPE exactly
    // when a fixed type is set.
    static constexpr int FIXTYPE = 1;
    static constexpr int FIXREF = 2;
    static constexpr int DEFAULT = 4;
    static constexpr int REQUIRED = 8;
    static constexpr int IMPLIED = 16;
    static constexpr int ALL = 31;

    // No default; then the fixed type becomes type.
    cAttspec(int flags, cTypeObj* type);
    // Of flags only FIXTYPE (the default's type becomes the fixed type) and FIXREF count.
    cAttspec(const cRef<cObj>& def, int flags);
    cAttspec(const cAttspec&) = delete;
    ~cAttspec() override;
    cAttspec& operator=(const cAttspec& o);

    // IMPLIED clears REQUIRED first; a default keeps DEFAULT whatever f says.
    void set_flags(int f);
    // Null or badfind removes the default; a nil-typed value changes nothing; any other value
    // becomes the default (shared), and with fixtype its type the fixed type.
    void set_default(const cRef<cObj>& v, bool fixtype);
    void set_type(cTypeObj* t);

    bool is_fixtype() const noexcept { return flags_of(FIXTYPE) != 0; }
    bool is_fixref() const noexcept { return flags_of(FIXREF) != 0; }
    bool is_default() const noexcept { return flags_of(DEFAULT) != 0; }
    bool is_required() const noexcept { return flags_of(REQUIRED) != 0; }
    bool is_implied() const noexcept { return flags_of(IMPLIED) != 0; }
    cRef<cObj> get_default() const { return default_; }
    cTypeObj* get_type() const noexcept { return type_; }

    // The shared attspec without flags that stands for none; compared by identity.
    static const cRef<cAttspec>& nilspec();

protected:
    void force_flags();

private:
    // The nil attspec: no flag at all.
    struct nil_tag {};
    explicit cAttspec(nil_tag);

    cRef<cObj> default_;
    cTypeObj* type_ = nullptr;
};

namespace cTomAttspec {
void init(cTypeObj& t);
cRef<cObj> newobj(cRef<cObj> type);
bool create(cObj& self);
// "flag" (#REQUIRED, #IMPLIED, #FIXED or nil), "type", "default"; non-string keys read as
// badfind, other strings as bad.
cRef<cObj> getattr(cRef<cObj> self, cRef<cObj> key);
bool setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value);
}  // namespace cTomAttspec

// Methods of the meta type "attlist"; self is an attribute-set type.
namespace cTomAttlist {
void init(cTypeObj& t);
cRef<cObj> newobj(cRef<cObj> type);
bool create(cObj& self);
// Takes the attspecs among src's entries as the type's own.
bool m_assign(cObj& self, cRef<cObj>& src);
}  // namespace cTomAttlist

// Methods of every attribute-set type, for its sets.
namespace cTomAttrset {
cRef<cObj> newobj(cRef<cObj> type);
// Every key of the type's attspecs, defaults copied in, then the key set frozen.
bool create(cObj& self);
bool validate(cObj& self);
bool m_assign(cObj& self, cRef<cObj>& src);
}  // namespace cTomAttrset
