/*
 * Keeps the rules for single attributes and applies them to whole attribute sets. A cAttspec holds
 * flags, a default and a type, and force_flags() brings them into agreement after a change. The
 * specs of an attribute-set type lie in a map under its member attspec. From there
 * cTomAttrset::create() gives a new set its specs and defaults, validate() checks a set entry by
 * entry, and m_assign() takes values only from a source that validates. The init functions hang
 * the methods into the meta types.
 */
#include "core/cattspec.h"

#include <utility>
#include <vector>

#include "core/cattr.h"
#include "core/cerr.h"
#include "core/cexe.h"
#include "core/cmap.h"
#include "core/ctype.h"
#include "core/cvop.h"

// ---------------------------------------------------------------------------------------------
// Attspecs

namespace {
// Tests for the badfind object by address. A null pointer counts as absent too, so callers may
// follow the pointer afterwards.
bool is_absent(const cRef<cObj>& v) { return !v || v.get() == cat::badfind().get(); }
}  // namespace

// Makes a spec without a default, so a DEFAULT or FIXREF among the flags is dropped again, and
// without REQUIRED it becomes IMPLIED.
cAttspec::cAttspec(int flags, cTypeObj* type) : cObj(&cat::type_attspec()) {
    this->flags(flags & ALL);
    force_flags();
    // Has to follow force_flags(), which clears FIXTYPE while type_ is null; set_type() then sets
    // the flag to match the type.
    set_type(type);
}

// Only FIXTYPE and FIXREF are taken from flags; the rest follows from def. The fixed type is that
// of the default, so with an absent def both flags fall away and the spec is IMPLIED.
cAttspec::cAttspec(const cRef<cObj>& def, int flags) : cObj(&cat::type_attspec()) {
    if (!is_absent(def))
        default_ = def;
    this->flags(flags & (FIXTYPE | FIXREF));
    if ((flags & FIXTYPE) && default_)
        type_ = default_->type_ptr();
    force_flags();
}

// Leaves out force_flags(), which would mark the spec IMPLIED. nilspec() needs one without that
// mark.
cAttspec::cAttspec(nil_tag) : cObj(&cat::type_attspec()) {}

cAttspec::~cAttspec() = default;

cAttspec& cAttspec::operator=(const cAttspec& o) {
    if (this == &o)
        return *this;
    // Flags, default and type are copied together, so what agrees in o agrees here without
    // force_flags().
    flags(o.flags());
    default_ = o.default_;
    type_ = o.type_;
    return *this;
}

// Leaves exactly one of DEFAULT, REQUIRED and IMPLIED set: a default wins over REQUIRED, and
// IMPLIED is what remains. REQUIRED with FIXREF becomes DEFAULT with FIXREF if there is a default,
// and REQUIRED alone if not.
void cAttspec::force_flags() {
    int f = flags();
    if (default_)
        f = (f | DEFAULT) & ~(REQUIRED | IMPLIED);
    else if (f & REQUIRED)
        f &= ~(DEFAULT | IMPLIED);
    else
        f = (f | IMPLIED) & ~DEFAULT;
    if (!default_)
        f &= ~FIXREF;
    // FIXTYPE follows from the pointer alone, so a type must be set or removed through type_ and
    // not through the flag.
    if (type_)
        f |= FIXTYPE;
    else
        f &= ~FIXTYPE;
    flags(f);
}

// Adds flags to those already set. IMPLIED has to take REQUIRED off first, or REQUIRED would win
// in force_flags(). On a spec with a default neither of them lasts.
void cAttspec::set_flags(int f) {
    if (f & IMPLIED)
        unsetflags(REQUIRED);
    setflags(f & ALL);
    force_flags();
}

// An absent value removes the default; the spec then becomes IMPLIED, since its REQUIRED was
// dropped when the default came. A void value changes nothing. The type stays as it is unless a
// new default comes with fixtype.
void cAttspec::set_default(const cRef<cObj>& v, bool fixtype) {
    if (is_absent(v)) {
        default_ = nullptr;
    } else {
        if (v->is_void())
            return;
        default_ = v;
        if (fixtype)
            type_ = v->type_ptr();
    }
    force_flags();
}

// Keeps a plain pointer, which does not hold the type, and makes no comparison with the default.
// cTomAttspec::setattr() checks both before it calls this.
void cAttspec::set_type(cTypeObj* t) {
    type_ = t;
    if (t)
        setflags(FIXTYPE);
    else
        unsetflags(FIXTYPE);
}

// Made at the first call and shared by all callers, so that attspec() can return a spec even where
// there is none. A change to it would show up everywhere.
const cRef<cAttspec>& cAttspec::nilspec() {
    cStdObjects& so = cat::stdobj();
    if (!so.nilspec)
        so.nilspec = cRef<cAttspec>(new cAttspec(nil_tag{}));
    return so.nilspec;
}

// ---------------------------------------------------------------------------------------------
// Attspecs of a map

void cMapObj::set_attspec(const cRef<cObj>& key, cRef<cAttspec> spec) {
    // The map takes on the flag bits of its specs; attspec() looks no further while none of them
    // is set.
    if (spec)
        setflags(spec->flags() & cAttspec::ALL);
    set_omember(key, cRef<cObj>(spec));
    // The entry is set to nil here, so a value or default must be put in after this call, as
    // cTomAttrset::create() does.
    datamap().mapitem(key, cat::nil());
}

void cMapObj::set_attspec(const std::string& key, cRef<cAttspec> spec) {
    set_attspec(cat::make_valobj(key), std::move(spec));
}

cRef<cAttspec> cMapObj::attspec(const cRef<cObj>& key) const {
    if (!flags_of(cAttspec::ALL))
        return cAttspec::nilspec();
    cRef<cObj> m = omember(key);
    // Another kind of member may lie under the key, so type and class are both tested, and
    // anything else gives nilspec().
    auto* spec = m && m->type_ptr() == &cat::type_attspec() ? dynamic_cast<cAttspec*>(m.get())
                                                             : nullptr;
    return spec ? cRef<cAttspec>(*spec) : cAttspec::nilspec();
}

// ---------------------------------------------------------------------------------------------
// Methods of the type "attspec"

namespace {
// The constants #REQUIRED, #IMPLIED and #FIXED, looked up at each use so that they are
// always those of the current constant map.
cRef<cObj> constant(const char* name) { return cat::constmap().datamap().getitem(name); }

// Empty for a null value or one without a type, so that an error text can be built from either.
std::string type_name(const cRef<cObj>& v) {
    return v && v->type_ptr() ? v->type().name() : std::string();
}

bool setattr_fault(const cObj& self, const cRef<cObj>& key, const std::string& text) {
    eros_setattr(self, key) << text;
    return cat::send_eros();
}

const char* const type_error = " Error in setting attribute type: ";
}  // namespace

// Starts as REQUIRED and without a type, so the first default may be of any type and then fixes
// it.
cRef<cObj> cTomAttspec::newobj(cRef<cObj>) {
    return cRef<cObj>(new cAttspec(cAttspec::REQUIRED, nullptr));
}

bool cTomAttspec::create(cObj&) { return true; }

// Three answers for nothing found: badfind when self is no spec or the key no string, nil when a
// known attribute is not set, and bad for an unknown name.
cRef<cObj> cTomAttspec::getattr(cRef<cObj> self, cRef<cObj> key) {
    auto* spec = dynamic_cast<cAttspec*>(self.get());
    const std::string* name = cat::value_of<std::string>(key);
    if (!spec || !name)
        return cat::badfind();
    if (*name == "flag") {
        // A spec with a plain default has none of the three flags asked here, so its flag reads as
        // nil.
        if (spec->is_required())
            return constant("REQUIRED");
        if (spec->is_implied())
            return constant("IMPLIED");
        if (spec->is_fixref())
            return constant("FIXED");
        return cat::nil();
    }
    if (*name == "type")
        return spec->get_type() ? cRef<cObj>(static_cast<cObj&>(*spec->get_type())) : cat::nil();
    if (*name == "default")
        return spec->get_default() ? spec->get_default() : cat::nil();
    return cat::bad();
}

// Each value is checked before the spec is touched, so a refused one leaves the spec as it was.
bool cTomAttspec::setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    auto* spec = dynamic_cast<cAttspec*>(&self);
    const std::string* name = cat::value_of<std::string>(key);
    if (!spec || !name)
        return setattr_fault(self, key, type_error + type_name(value));
    if (cat::is_bad(value))
        return setattr_fault(self, key, " Error in setting BAD attribute");
    if (*name == "flag") {
        // Compared by address with the constants, so a string that merely spells REQUIRED is
        // refused. FIXED needs a default first, as that is the object the reference is fixed to.
        const cObj* v = value.get();
        if (v == constant("REQUIRED").get())
            spec->set_flags(cAttspec::REQUIRED);
        else if (v == constant("IMPLIED").get())
            spec->set_flags(cAttspec::IMPLIED);
        else if (v == constant("FIXED").get() && spec->is_default())
            spec->set_flags(cAttspec::FIXREF);
        else
            return setattr_fault(self, key, type_error + type_name(value));
        return true;
    }
    if (*name == "type") {
        cRef<cObj> t = cat::type_of_key(value);
        // The attspec keeps a plain pointer: only a type that the registry holds will do.
        if (cat::is_bad(t) || !t->is_type() ||
            cat::typemap().datamap().getitem(static_cast<cTypeObj&>(*t).name()) != t.get())
            return setattr_fault(self, key, " Error in setting BAD type: " + cat::as_text(value));
        auto* type = static_cast<cTypeObj*>(t.get());
        // A default that is already there must have exactly this type, or the spec would
        // contradict itself.
        cRef<cObj> def = spec->get_default();
        if (def && def->type_ptr() != type)
            return setattr_fault(self, key, type_error + type_name(value));
        spec->set_type(type);
        return true;
    }
    if (*name == "default") {
        // The type is tested before the void value is let through, so with a fixed type a void
        // value of another type is an error. Otherwise it leaves the default unchanged.
        if (spec->is_fixtype() && value->type_ptr() != spec->get_type())
            return setattr_fault(self, key, type_error + type_name(value));
        if (value->is_void())
            return true;
        // Passing true fixes the type as well: after an int default, a string is refused by the
        // test above.
        spec->set_default(value, true);
        return true;
    }
    return setattr_fault(self, key, type_error + type_name(value));
}

void cTomAttspec::init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&cTomAttspec::newobj));
    t.set_tmember("create", cat::exe_member(&cTomAttspec::create));
    t.set_tmember("setattr", cat::exe_member(&cTomAttspec::setattr));
    t.set_tmember("getattr", cat::exe_member(&cTomAttspec::getattr));
}

// ---------------------------------------------------------------------------------------------
// The meta type "attlist"

namespace {
cTypeObj* as_type(cObj& o) { return o.is_type() ? static_cast<cTypeObj*>(&o) : nullptr; }

// The attspecs of an attribute-set type, by key.
cMapObj* specs_of(const cObj& settype) {
    if (!settype.is_type())
        return nullptr;
    cRef<cObj> m = static_cast<const cTypeObj&>(settype).tmember("attspec");
    // The type holds the map; the pointer stays valid while the type keeps it.
    return dynamic_cast<cMapObj*>(m.get());
}

// The attributes of an attribute-set type are its specs, so the value goes into the spec map.
// changed() is called only after the map has accepted it.
bool attlist_setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cMapObj* specs = specs_of(self);
    if (!specs || !specs->setattr(key, value))
        return false;
    self.changed();
    return true;
}

cRef<cObj> attlist_getattr(cRef<cObj> self, cRef<cObj> key) {
    cMapObj* specs = self ? specs_of(*self) : nullptr;
    return specs ? specs->getattr(key) : cat::badfind();
}

cRef<cObj> attlist_iterobj(cRef<cObj> self) {
    cMapObj* specs = self ? specs_of(*self) : nullptr;
    return specs ? specs->iterobj() : cat::bad();
}
}  // namespace

cRef<cObj> cTomAttlist::newobj(cRef<cObj>) {
    return cRef<cObj>(new cTypeObj(&cat::typetype_attlist(), nullptr, nullptr));
}

// Turns a bare type into an attribute-set type. Its sets get cTomAttrset methods for making,
// checking and assigning, and the plain map methods for access to entries.
bool cTomAttlist::create(cObj& self) {
    cTypeObj* t = as_type(self);
    if (!t)
        return false;
    t->set_tmember("newobj", cat::exe_member(&cTomAttrset::newobj));
    t->set_tmember("create", cat::exe_member(&cTomAttrset::create));
    t->set_tmember("validate", cat::exe_member(&cTomAttrset::validate));
    t->set_tmember("assign", cat::exe_member(&cTomAttrset::m_assign));
    t->set_tmember("setattr", cat::exe_member(&cTomMap::setattr));
    t->set_tmember("getattr", cat::exe_member(&cTomMap::getattr));
    t->set_tmember("iterobj", cat::exe_member(&cTomMap::iterobj));
    t->set_tmember("wformat", cat::make_valobj("wc"));
    // The type holds the map through its member from here on, and specs_of() looks for it under
    // the same name.
    auto* specs = new cMapObj;
    specs->set_entrytype(&cat::type_attspec());
    t->set_tmember("attspec", cRef<cObj>(specs));
    return true;
}

// Replaces all specs by those found in src. Entries of src that are no specs are passed over
// without an error.
bool cTomAttlist::m_assign(cObj& self, cRef<cObj>& src) {
    cMapObj* specs = specs_of(self);
    if (!specs || !src)
        return false;
    // Taken first: src may be this very type, whose entries the clear below removes.
    std::vector<std::pair<cRef<cObj>, cRef<cObj>>> taken;
    for (cIterObj it = src->begin(); it.valid(); ++it)
        if (it.valref() && it.valref()->type_ptr() == &cat::type_attspec())
            taken.emplace_back(it.key(), it.valref());
    // The list holds references of its own, so the keys and specs live on even if this map was
    // their only holder.
    specs->clear();
    for (const auto& [key, spec] : taken)
        specs->datamap().mapitem(key, spec);
    self.changed();
    return true;
}

void cTomAttlist::init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&cTomAttlist::newobj));
    t.set_tmember("create", cat::exe_member(&cTomAttlist::create));
    t.set_tmember("assign", cat::exe_member(&cTomAttlist::m_assign));
    t.set_tmember("setattr", cat::exe_member(&attlist_setattr));
    t.set_tmember("getattr", cat::exe_member(&attlist_getattr));
    t.set_tmember("iterobj", cat::exe_member(&attlist_iterobj));
    t.set_tmember("wformat", cat::make_valobj("wc"));
}

// ---------------------------------------------------------------------------------------------
// Attribute sets

cRef<cObj> cTomAttrset::newobj(cRef<cObj> type) {
    // The cast below is right only for a type made by the attlist meta type.
    if (!type || type->type_ptr() != &cat::typetype_attlist())
        return cat::bad();
    return cRef<cObj>(new cMapObj(static_cast<cTypeObj*>(type.get()), true));
}

// Fills a new set from the specs of its type: each key first gets its spec and nil, then the
// default if there is one. A type without specs gives an empty set.
bool cTomAttrset::create(cObj& self) {
    auto* set = dynamic_cast<cMapObj*>(&self);
    if (!set)
        return false;
    // attspec() answers nilspec() at once for a map with none of these flags.
    set->setflags(cAttspec::ALL);
    if (cMapObj* specs = specs_of(self.type())) {
        // specs_of() gives a plain pointer; this reference holds the map during the loop.
        cRef<cObj> keep(*specs);
        for (auto n = specs->datamap().begin(); n != specs->datamap().end(); ++n) {
            auto* spec = dynamic_cast<cAttspec*>(n->valref().get());
            if (!spec)
                continue;
            set->set_attspec(n->key, cRef<cAttspec>(*spec));
            if (!spec->is_default())
                continue;
            // Must follow set_attspec(), which has just set the entry to nil.
            set->datamap().mapitem(n->key, spec->get_default());
            // A FIXREF value must stay the default object itself; others get a copy.
            if (!spec->is_fixref())
                set->datamap().detach(n->key);
        }
    }
    // Set after the loop, which still enters keys.
    set->setflags(cObjBase::f_constkeys);
    return true;
}

// Looks at the entries that are present and stops at the first fault. A key without a spec is a
// fault as well.
bool cTomAttrset::validate(cObj& self) {
    if (!self.type_ptr())
        return false;
    for (cIterObj it = self.begin(); it.valid(); ++it) {
        cRef<cObj> s = self.type().getattr(it.key());
        auto* spec = cat::is_void(s) ? nullptr : dynamic_cast<cAttspec*>(s.get());
        if (!spec)
            return false;
        const cRef<cObj>& v = it.valref();
        if (spec->is_required() && cat::is_void(v))
            return false;
        // nil passes whatever the type, so an attribute not yet set is no type error; a null
        // pointer is one.
        if (spec->is_fixtype() && v.get() != cat::nil().get() &&
            (!v || v->type_ptr() != spec->get_type()))
            return false;
        // It must be the very same object: an equal copy fails, and so create() does not detach
        // such a value.
        if (spec->is_fixref() && v.get() != spec->get_default().get())
            return false;
    }
    return true;
}

bool cTomAttrset::m_assign(cObj& self, cRef<cObj>& src) {
    auto* set = dynamic_cast<cMapObj*>(&self);
    if (!set || !src)
        return false;
    // Another type is reported, and the answer of report() decides whether the assignment goes on.
    if (src->type_ptr() != self.type_ptr() &&
        !cat::report(0x41000000u, "Method 'assign' called from other type: " +
                                      (src->type_ptr() ? src->type().name() : std::string())))
        return false;
    // Checks the source against its own type, not that of the receiving set, and before any entry
    // is changed.
    if (!validate(*src))
        return cat::report(0x41000000u, "VALIDATE ERROR in method 'assign'");
    bool all = true;
    for (cIterObj it = src->begin(); it.valid(); ++it) {
        const cRef<cObj>& v = it.valref();
        // A void value in the source leaves the set's own value in place.
        if (cat::is_void(v))
            continue;
        try {
            // A failed copy, by result or by exception, is only noted. The entries after it still
            // get their turn, and those already copied stay changed.
            if (!set->datamap().copyitem(it.key(), v, true))
                all = false;
        } catch (const cException&) {
            all = false;
        }
    }
    // After a failure the answer of report() becomes the result.
    return all || cat::report(0x41000000u, "ERROR in method 'assign'");
}
