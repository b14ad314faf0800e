/*
 * Implements maps, vectors and sets as one structure: an object holding a shared reference to an
 * attribute hash, with vectors and sets built on the map class and keyed by int index. The object
 * classes work on the hash directly. The type methods below them add the rules for a store, such
 * as entry type, frozen keys, attribute specs and the ban on cycles. The init functions install
 * these methods in the three type objects, where vectors and sets reuse the map's versions that do
 * not depend on the kind of key. Since the hash is reference counted, iterators can keep it alive
 * after its container.
 */
#include "core/cmap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>

#include "ckernel.h"
#include "core/cattr.h"
#include "core/cattspec.h"
#include "core/cerr.h"
#include "core/cexe.h"
#include "core/ctype.h"
#include "core/cvop.h"

// ---------------------------------------------------------------------------------------------
// Maps

cMapObj::cMapObj() : cObj(&cat::type_map()), datamap_(new cAttrHash(this)) {}

// Vectors and sets come through here with run_create false, so create() is not run for them.
cMapObj::cMapObj(cTypeObj* t, bool run_create) : cObj(t), datamap_(new cAttrHash(this)) {
    if (run_create && t != &cat::type_nil())
        create();
}

// A hash that already has a father keeps it, and this map then works on the other container's
// data. A hash without one is adopted.
cMapObj::cMapObj(cRef<cAttrHash> h) : cObj(&cat::type_map()), datamap_(std::move(h)) {
    if (!datamap_)
        datamap_ = cRef<cAttrHash>(new cAttrHash(this));
    else if (!datamap_->father())
        datamap_->father(this, false);
}

cMapObj::cMapObj(const cMapObj& o) : cObj(&cat::type_map()), datamap_(new cAttrHash(this)) {
    create();
    assign(o);
    // The flags come last: with f_constkeys already set, setattr would refuse the new keys.
    flags(o.flags());
}

cMapObj::cMapObj(const cObj& o) : cObj(&cat::type_map()), datamap_(new cAttrHash(this)) {
    assign(o);
    flags(o.flags());
}

cMapObj::~cMapObj() {
    // Code that runs while the values go sees a map without data.
    cRef<cAttrHash> h = std::move(datamap_);
    if (!h)
        return;
    // An iterator may still hold the hash, whose father must not point to a map that is gone. A
    // hash that belongs to another container keeps its father.
    if (h->father() == this)
        h->father(nullptr, true);
    // A small hash that goes with the map: its nodes are fetched all at once from the slots,
    // instead of one after the other along the list as they go.
    if (h->refs() == 1 && h->slot_count() <= 97)
        for (cAttrNode** s = h->slots(); s != h->slots_end(); ++s)
            if (cAttrHash::is_node(*s))
                __builtin_prefetch(*s, 1);
}

namespace {
// Vectors and sets are cMapObj too and pass the cast, so is_map has to rule them out.
cMapObj* as_plain_map(const cRef<cObj>& v) {
    auto* m = kernel::cast_to<cMapObj, cMapObj, cVectorObj, cSetObj>(v.get());
    return m && m->is_map() ? m : nullptr;
}

// What a refused key gets instead of an entry: one map per thread that belongs to no tree,
// emptied at every refusal.
cMapObj& scratch_map() {
    thread_local cRef<cObj> scratch;
    // A new one after the standard objects were rebuilt: the old one has the old map type.
    if (!scratch || scratch->type_ptr() != &cat::type_map())
        scratch = cRef<cObj>(new cMapObj);
    auto& m = static_cast<cMapObj&>(*scratch);
    m.clear();
    m.flags(0);
    m.set_entrytype(nullptr);
    return m;
}
}  // namespace

// Returns the map stored under key, or puts a new one there, also in place of a value that is no
// plain map. If the hash refuses the key, the caller gets the thread's scratch map, and what it
// writes there is lost at the next refusal.
cMapObj& cMapObj::submap(const cRef<cObj>& key) {
    if (cMapObj* m = as_plain_map(datamap_->getitem(key)))
        return *m;
    if (datamap_->mapitem(key, cRef<cObj>(new cMapObj)))
        if (cMapObj* m = as_plain_map(datamap_->getitem(key)))
            return *m;
    return scratch_map();
}

cMapObj& cMapObj::submap(const std::string& key) { return submap(cat::make_valobj(key)); }

// Gives write access to the value under key; a missing key is first entered with nil. A store
// through the reference does not pass through cTomMap::setattr and its checks. When the key is
// refused, the reference leads to a stand-by value of the thread that is set to bad again on the
// next such call.
cRef<cObj>& cMapObj::valref_(const cRef<cObj>& key) {
    cAttrNode* n = datamap_->find(key);
    if (!n && datamap_->mapitem(key, cat::nil()))
        n = datamap_->find(key);
    if (n)
        return n->valref_();
    thread_local cRef<cObj> nowhere;
    nowhere = cat::bad();
    return nowhere;
}

// Nothing found gives badfind(), which the setters below treat like null, as a request to remove
// the entry.
cRef<cObj> cMapObj::findvalref(const cObj* p) const {
    cAttrNode* n = datamap_->findvalref(p);
    return n ? n->valref() : cat::badfind();
}

cRef<cObj> cMapObj::findvalue(const cObj& v) const {
    cAttrNode* n = datamap_->findvalue(v);
    return n ? n->valref() : cat::badfind();
}

// Replaces the values by copies of their own, so that later changes no longer reach objects shared
// with others. A failure makes the result false, but the walk goes on with the remaining entries.
bool cMapObj::detach(bool deep) {
    bool result = true;
    cAttrHash& h = *datamap_;
    for (auto n = h.begin(); n != h.end(); ++n) {
        cRef<cObj> v = n->valref();
        if (v && v->is_container()) {
            cRef<cObj> copy;
            if (v->is_map())
                copy = cRef<cObj>(new cMapObj);
            else if (v->is_set())
                copy = cRef<cObj>(new cSetObj);
            else if (v->is_vector())
                copy = cRef<cObj>(new cVectorObj);
            // A container that is none of the three kinds stays shared.
            if (!copy)
                continue;
            copy->assign(*v);
            h.setitem(n->key, copy);
            // The recursion works on the fresh copy, so the original's children are not touched.
            // Without deep, the copy still shares its nested containers with the original.
            if (deep && !static_cast<cMapObj&>(*copy).detach(true))
                result = false;
            continue;
        }
        // The walk's own reference makes the value shared, so it is always copied.
        cRef<cObj> second = v;
        if (!cat::detach(second, false))
            result = false;
        h.setitem(n->key, second);
    }
    return result;
}

// Empty vectors and sets stay; plain maps without entries are removed.
void cMapObj::remove_emptychilds(bool deep) {
    bool again = true;
    while (again) {
        again = false;
        for (auto n = datamap_->begin(); n != datamap_->end(); ++n) {
            cMapObj* child = as_plain_map(n->valref());
            if (!child)
                continue;
            if (!child->datamap_ || child->datamap_->empty()) {
                // The walk stands on the node being deleted and cannot go on from it, so it starts
                // over from the front. Without deep, three empty children take four passes.
                delete n.element();
                again = true;
                break;
            }
            if (deep)
                child->remove_emptychilds(true);
        }
    }
}

// Ignores the order of entries: {a:1, b:2} equals {b:2, a:1}. Keys are unique and the sizes match,
// so looking up this map's keys in the other one is enough.
bool cMapObj::equal_unsorted(const cObj& o) const {
    if (!o.is_container())
        return false;
    auto* other = kernel::cast_to<const cMapObj, cMapObj, cVectorObj, cSetObj>(&o);
    if (!other || other->size() != size())
        return false;
    for (auto n = datamap_->begin(); n != datamap_->end(); ++n) {
        cAttrNode* on = other->datamap_->find(n->key);
        if (!on)
            return false;
        const cRef<cObj>& a = n->valref();
        const cRef<cObj>& b = on->valref();
        // The same object counts as equal without a call, which also makes two null values equal;
        // null against an object is unequal.
        if (a.get() != b.get() && !(a && b && a->equal(*b)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Vectors and sets

cVectorObj::cVectorObj() : cMapObj(&cat::type_vector(), false) {}

cVectorObj::cVectorObj(const cVectorObj& o) : cVectorObj() {
    assign(o);
    flags(o.flags());
}

cVectorObj::cVectorObj(const cObj& o) : cVectorObj() {
    assign(o);
    flags(o.flags());
}

cVectorObj::~cVectorObj() = default;

bool cVectorObj::insert(int i, const cRef<cObj>& value) { return datamap().vect_insert(i, value); }

bool cVectorObj::erase(int from, int count) {
    if (count == 0)
        return true;
    // Added in 64 bits, so a large count such as INT_MAX cannot overflow before it is cut to the
    // size. A negative from still uses up count: from -1 with count 3 erases indexes 1 and 0.
    const std::int64_t end = std::min<std::int64_t>(std::int64_t(from) + count, size());
    const std::int64_t start = std::max(from, 0);
    // Goes from the back, so the indexes still to be erased do not shift. With from 1 and count 2,
    // index 2 goes first and then 1.
    for (std::int64_t p = end - 1; p >= start; --p)
        datamap().vect_erase(static_cast<int>(p));
    return true;
}

// Replaces count entries from index from by the values of src, which may be more or fewer. [a, b,
// c, d] with from 1, count 2 and [x] becomes [a, x, d]. A from equal to the size with count 0
// appends, while one beyond the size returns false.
bool cVectorObj::setslice(const cObj& src, int from, int count) {
    const std::int64_t start = std::max(from, 0);
    const std::int64_t end = std::min<std::int64_t>(std::int64_t(from) + count, size());
    if (start > end)
        return false;
    // Fetched before anything is erased, so a slice that fails leaves the vector as it was.
    cRef<cObj> slice = src.getslice(0, INT_MAX, entrytype());
    if (cat::is_bad(slice))
        return false;
    // All values are tested before the first erase, so a refused slice changes nothing. The report
    // names the start index, whichever value was at fault.
    for (cIterObj it = slice->begin(); it.valid(); ++it)
        if (kernel::makes_cycle(*this, it.valref()))
            return kernel::refuse_cycle(*this, cat::make_valobj(static_cast<int>(start)));
    for (std::int64_t p = end - 1; p >= start; --p)
        datamap().vect_erase(static_cast<int>(p));
    int i = static_cast<int>(start);
    for (cIterObj it = slice->begin(); it.valid(); ++it)
        datamap().vect_insert(i++, it.valref());
    return true;
}

cSetObj::cSetObj() : cMapObj(&cat::type_set(), false) {}

cSetObj::cSetObj(const cSetObj& o) : cSetObj() {
    assign(o);
    flags(o.flags());
}

cSetObj::cSetObj(const cObj& o) : cSetObj() {
    assign(o);
    flags(o.flags());
}

cSetObj::~cSetObj() = default;

// ---------------------------------------------------------------------------------------------
// Standard methods

namespace {
// Accepts vectors and sets as well, which lets the map's methods serve all three types.
cMapObj* as_map(cObj& o) { return kernel::cast_to<cMapObj, cMapObj, cVectorObj, cSetObj>(&o); }
cMapObj* as_map(const cRef<cObj>& r) { return r ? as_map(*r) : nullptr; }

bool is_badfind(const cRef<cObj>& v) { return v.get() == cat::badfind().get(); }
// No value to store: a store of it removes the entry.
bool is_absent(const cRef<cObj>& v) { return !v || is_badfind(v); }
// Missing for an attspec: absent or nil.
bool is_missing(const cRef<cObj>& v) { return is_absent(v) || v.get() == cat::nil().get(); }

// The type must match exactly; a related type is refused too. An absent value passes, because it
// asks for a removal.
bool entrytype_refuses(const cMapObj& m, const cRef<cObj>& value) {
    return m.entrytype() && !is_absent(value) && value->type_ptr() != m.entrytype();
}

// The result is that of sending the report, and the setters hand it on as their own.
bool setattr_fault(const cObj& self, const cRef<cObj>& key, const char* text) {
    eros_setattr(self, key) << text;
    return cat::send_eros();
}

// head ends with an opening quote, which is closed right after the key.
bool spec_fault(const char* head, const cObj& self, const cRef<cObj>& key, const char* tail) {
    cErrStream& e = eros();
    e.clear();
    e.set_code(0x40040000u);
    e << head;
    if (key)
        key->writeobj(e);
    e << "' in object type '" << (self.type_ptr() ? self.type().name() : std::string()) << tail;
    return cat::send_eros();
}

// Lets maps without attribute specs skip the lookup per key.
bool has_specs(const cObj& m) { return m.flags_of(cAttspec::ALL) != 0; }

const char* const required_text = "REQUIRED attribute, key '";
const char* const required_tail = "'  is missed";
const char* const constkey_text = "  Flag of const key set offended";
}  // namespace

// The checks run from general to specific: entry type, cycle, frozen keys, then the spec of this
// key. A refusal by the entry type is silent, while the others send a report.
bool cTomMap::setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cMapObj* m = as_map(self);
    if (!m)
        return false;
    if (entrytype_refuses(*m, value))
        return false;
    if (kernel::makes_cycle(self, value))
        return kernel::refuse_cycle(self, key);
    cAttrHash& h = m->datamap();
    // Frozen keys still allow a new value under a key that exists.
    if (self.flags_of(cObjBase::f_constkeys) && !h.find(key))
        return setattr_fault(self, key, constkey_text);
    cRef<cAttspec> spec = has_specs(self) ? m->attspec(key) : cRef<cAttspec>();
    if (!spec || spec == cAttspec::nilspec()) {
        // Frozen keys are not removed either.
        if (self.flags_of(cObjBase::f_constkeys) && is_absent(value))
            return setattr_fault(self, key, constkey_text);
        return h.mapitem(key, value);
    }
    // A fixed reference can be set once: while the entry is void the store goes on to the checks
    // below, and afterwards nothing but the same object is accepted.
    if (spec->is_fixref()) {
        cRef<cObj> cur = h.getitem(key);
        if (!cat::is_void(cur)) {
            if (cur.get() == value.get())
                return true;
            return spec_fault("FIXED REF attribute, key '", self, key, "");
        }
    }
    // An entry with a spec is not simply removed. The first rule that applies decides: implied
    // stores nil, default stores the default value, and required refuses. These stores return at
    // once, so the type check below does not see the substitute.
    if (is_missing(value)) {
        if (spec->is_implied())
            return h.setitem(key, cat::nil());
        if (spec->is_default())
            return h.setitem(key, spec->get_default());
        if (spec->is_required())
            return spec_fault(required_text, self, key, required_tail);
    }
    // A missing value has no type to match a fixed one.
    if (spec->is_fixtype() && (!value || value->type_ptr() != spec->get_type()))
        return spec_fault("FIXED TYPE attribute, key '", self, key, "");
    return h.mapitem(key, value);
}

// The spec is asked when the stored value is void. Nil or the default is then returned without
// being stored, so the map stays as it is.
cRef<cObj> cTomMap::getattr(cRef<cObj> self, cRef<cObj> key) {
    cMapObj* m = as_map(self);
    if (!m)
        return cat::bad();
    cRef<cObj> v = m->datamap().getitem(key);
    if (!has_specs(*m))
        return v;
    cRef<cAttspec> spec = m->attspec(key);
    if (spec == cAttspec::nilspec() || !cat::is_void(v))
        return v;
    // The result of the report decides which of the two marker objects the caller gets.
    if (spec->is_required())
        return spec_fault(required_text, *m, key, required_tail) ? cat::badfind() : cat::bad();
    if (spec->is_implied())
        return cat::nil();
    if (spec->is_default())
        return spec->get_default();
    return v;
}

// Lets a chain of keys create its levels on the way: a missing key gets a new empty map, which is
// returned. A value that is already there comes back as it is, whatever its type.
cRef<cObj> cTomMap::getattr_insert(cRef<cObj> self, cRef<cObj> key) {
    cMapObj* m = as_map(self);
    if (!m)
        return cat::bad();
    cRef<cObj> v = m->datamap().getitem(key);
    if (!cat::is_bad(v))
        return v;
    cRef<cObj> fresh(new cMapObj);
    return m->datamap().mapitem(key, fresh) ? fresh : cat::bad();
}

bool cTomMap::m_assign(cObj& self, cRef<cObj>& src) { return src && self.attrcopy(*src, "0as"); }

// Adds the entries whose keys are not there yet, so {a:1} plus {a:2, b:3} gives {a:1, b:3}. A
// source that is no container adds nothing and still counts as success.
bool cTomMap::m_add(cObj& self, cRef<cObj>& src) {
    if (!src || !src->is_container())
        return true;
    // The walk goes over a copy, so adding a map to itself ends.
    cRef<cObj> copy = src->clone(false);
    if (cat::is_bad(copy))
        return false;
    cMapObj* m = as_map(self);
    for (cIterObj it = copy->begin(); it.valid(); ++it)
        if (!m || !m->datamap().find(it.key()))
            self.setattr(it.key(), it.valref());
    return true;
}

// Reference counting cannot free objects that hold each other, so stores ask this first. Walking
// down from value finds a holder at any depth: putting a into b is refused when a already contains
// b.
bool kernel::makes_cycle(const cObj& holder, const cRef<cObj>& value) {
    return value && (value.get() == &holder || value->is_owner_of(holder));
}

bool kernel::refuse_cycle(const cObj& holder, const cRef<cObj>& key) {
    return setattr_fault(holder, key, " Trial to establish cRef in cycle");
}

namespace {
// An append that would make a cycle is refused as a store under the next index would be.
bool append_refused(cMapObj& m, const cRef<cObj>& value, bool& result) {
    // The return value tells whether the append was refused. result is set in that case alone, and
    // is what the caller has to return.
    if (!kernel::makes_cycle(m, value))
        return false;
    result = kernel::refuse_cycle(m, cat::make_valobj(m.datamap().after_last_index()));
    return true;
}
}  // namespace

// Also installed for vectors. The value goes under the index after the last one.
bool cTomMap::m_append(cObj& self, cRef<cObj>& value) {
    if (cMapObj* m = as_map(self)) {
        bool refused;
        if (append_refused(*m, value, refused))
            return refused;
        m->datamap().vect_append(value);
    }
    return true;
}

namespace {
// Two nulls are equal; a null and an object are not.
bool same_value(const cRef<cObj>& a, const cRef<cObj>& b) {
    return a.get() == b.get() || (a && b && a->equal(*b));
}

bool keys_equal(const cRef<cObj>& a, const cRef<cObj>& b) {
    if (!a || !b)
        return !a && !b;
    // The type of the left key supplies the comparison; a key without a type equals nothing.
    return a->type_ptr() && a->type().hasheq(a, b);
}

// Both walks in list order; the map also compares the keys.
bool equal_in_order(cObj& self, cRef<cObj>& other, bool with_keys) {
    if (!other || !other->is_container())
        return false;
    cMapObj* a = as_map(self);
    cMapObj* b = as_map(other);
    // Different sizes settle the answer before any value is compared.
    if (!a || !b || a->size() != b->size())
        return false;
    cAttrHash& ha = a->datamap();
    cAttrHash& hb = b->datamap();
    auto i = ha.begin();
    auto j = hb.begin();
    for (; i != ha.end() && j != hb.end(); ++i, ++j) {
        if (with_keys && !keys_equal(i->key, j->key))
            return false;
        if (!same_value(i->valref(), j->valref()))
            return false;
    }
    // The sizes were equal, so both walks must end together. If one ends early, the list and
    // size() disagree, and both containers are printed for diagnosis.
    if (i == ha.end() && j == hb.end())
        return true;
    std::cout << "cAttrHash::size klappt nicht:" << a->size() << " !=  " << b->size() << '\n';
    self.writeobj(std::cout);
    std::cout << '\n';
    other->writeobj(std::cout);
    std::cout << std::endl;
    return false;
}
}  // namespace

// Order counts here: {a:1, b:2} and {b:2, a:1} are unequal, unlike in equal_unsorted.
bool cTomMap::equal_sorted(cObj& self, cRef<cObj>& other) {
    return equal_in_order(self, other, true);
}

bool cTomMap::equal_unsorted(cObj& self, cRef<cObj>& other) {
    cMapObj* m = as_map(self);
    return m && other && m->equal_unsorted(*other);
}

// The iterator gets its own reference to the hash, not to the map. Serves vectors and sets too.
cRef<cObj> cTomMap::iterobj(cRef<cObj> self) {
    cMapObj* m = as_map(self);
    return m ? cRef<cObj>(new cIterObj(m->datamap_ref())) : cat::bad();
}

cRef<cObj> cTomMap::size(cRef<cObj> self) {
    cMapObj* m = as_map(self);
    return cat::make_valobj(m ? m->size() : 0);
}

bool cTomMap::clear(cObj& self) {
    if (cMapObj* m = as_map(self))
        m->clear();
    return true;
}

// The indexes must stay without gaps, so a store either replaces an entry or appends right behind
// the last. With three entries, 0 to 2 replace, 3 appends, and 4 or -1 is refused. An absent value
// erases the entry instead.
bool cTomVector::setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cMapObj* m = as_map(self);
    if (!m)
        return false;
    if (entrytype_refuses(*m, value))
        return false;
    if (kernel::makes_cycle(self, value))
        return kernel::refuse_cycle(self, key);
    const int* index = cat::value_of<int>(key);
    if (!index)
        return setattr_fault(self, key, "  Key of vector or set must be 'int'");
    cAttrHash& h = m->datamap();
    const int i = *index;
    const int n = m->size();
    const bool constkeys = self.flags_of(cObjBase::f_constkeys) != 0;
    if (!is_absent(value)) {
        if (i >= 0 && i < n)
            return h.setitem(key, value);
        // Appending creates a new key, so frozen keys forbid it while replacing stays allowed.
        if (i == n && !constkeys)
            return h.vect_append(value);
        if (i == n)
            return setattr_fault(self, key, constkey_text);
        return setattr_fault(self, key, "  Key is OUT OF RANGE");
    }
    if (constkeys)
        return setattr_fault(self, key, constkey_text);
    // Erasing changes which keys exist, hence the test for frozen keys just before.
    return h.vect_erase(i);
}

cRef<cObj> cTomVector::getattr(cRef<cObj> self, cRef<cObj> key) {
    cMapObj* m = as_map(self);
    return m ? m->datamap().getitem(key) : cat::bad();
}

bool cTomVector::m_assign(cObj& self, cRef<cObj>& src) { return src && self.attrcopy(*src, "0ax"); }

// Appends the values of src in order and drops its keys. The walk runs over a copy, so [1, 2]
// added to itself gives [1, 2, 1, 2] and ends.
bool cTomVector::m_add(cObj& self, cRef<cObj>& src) {
    if (!src || !src->is_container())
        return true;
    cRef<cObj> copy = src->clone(false);
    if (cat::is_bad(copy))
        return false;
    for (cIterObj it = copy->begin(); it.valid(); ++it)
        self.append(it.valref());
    return true;
}

// Position stands for the key in a vector, so the values alone are compared, in order.
bool cTomVector::m_equal(cObj& self, cRef<cObj>& other) {
    return equal_in_order(self, other, false);
}

// A value the set already has is not stored again, whatever the key, and this counts as success:
// storing 7 under index 0 of {5, 7} changes nothing. Other values follow the index rules of
// vectors.
bool cTomSet::setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cMapObj* m = as_map(self);
    if (m && !is_absent(value) && m->datamap().findvalue(*value))
        return true;
    return cTomVector::setattr(self, key, value);
}

cRef<cObj> cTomSet::getattr(cRef<cObj> self, cRef<cObj> key) {
    return cTomVector::getattr(std::move(self), std::move(key));
}

bool cTomSet::m_assign(cObj& self, cRef<cObj>& src) {
    cMapObj* m = as_map(self);
    if (!m || !src)
        return false;
    // Emptying first would lose the entries of a set assigned to itself.
    if (src.get() == &self)
        return true;
    m->clear();
    // Values go in one by one, so repeated ones can be dropped: [1, 1, 2] gives {1, 2}. A refused
    // append does not make the assignment fail.
    for (cIterObj it = src->begin(); it.valid(); ++it)
        self.append(it.valref());
    return true;
}

bool cTomSet::m_add(cObj& self, cRef<cObj>& src) { return cTomVector::m_add(self, src); }

// Unlike setattr, a value that is already there gives false, so the caller can tell whether the
// set grew. A null value gives false as well.
bool cTomSet::m_append(cObj& self, cRef<cObj>& value) {
    cMapObj* m = as_map(self);
    if (!m || !value || m->datamap().findvalue(*value))
        return false;
    bool refused;
    if (append_refused(*m, value, refused))
        return refused;
    m->datamap().vect_append(value);
    return true;
}

// Compares without regard to order, and other may be any of the three container kinds.
bool cTomSet::m_equal(cObj& self, cRef<cObj>& other) {
    if (!other || !other->is_container())
        return false;
    cMapObj* a = as_map(self);
    cMapObj* b = as_map(other);
    if (!a || !b || a->size() != b->size())
        return false;
    // Both directions are needed because a vector may repeat values: all of [1, 1, 2] is found in
    // {1, 2, 3}, and the sizes agree, but 3 is missing from the vector. A null value makes the two
    // unequal.
    for (auto n = a->datamap().begin(); n != a->datamap().end(); ++n)
        if (!n->valref() || !b->datamap().findvalue(*n->valref()))
            return false;
    for (auto n = b->datamap().begin(); n != b->datamap().end(); ++n)
        if (!n->valref() || !a->datamap().findvalue(*n->valref()))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registrations

namespace {
// The object passed to a newobj member is ignored; the result is always a fresh, empty container.
cRef<cObj> new_map(cRef<cObj>) { return cRef<cObj>(new cMapObj); }
cRef<cObj> new_vector(cRef<cObj>) { return cRef<cObj>(new cVectorObj); }
cRef<cObj> new_set(cRef<cObj>) { return cRef<cObj>(new cSetObj); }

void install(cTypeObj& t, const char* name, cRef<cObj> member) { t.set_tmember(name, member); }
}  // namespace

// The function signatures differ between setters, getters and plain methods; exe_member wraps each
// into an object that can be stored as a type member.
void cTomMap::init(cTypeObj& t) {
    t.setflags(cObjBase::tf_container);
    install(t, "newobj", cat::exe_member(&new_map));
    install(t, "assign", cat::exe_member(&cTomMap::m_assign));
    install(t, "add", cat::exe_member(&cTomMap::m_add));
    install(t, "setattr", cat::exe_member(&cTomMap::setattr));
    install(t, "getattr", cat::exe_member(&cTomMap::getattr));
    install(t, "equal", cat::exe_member(&cTomMap::equal_sorted));
    install(t, "iterobj", cat::exe_member(&cTomMap::iterobj));
    install(t, "append", cat::exe_member(&cTomMap::m_append));
    install(t, "size", cat::exe_member(&cTomMap::size));
    install(t, "clear", cat::exe_member(&cTomMap::clear));
    install(t, "wformat", cat::make_valobj("wc"));
    install(t, "cpcommands", cat::make_valobj("0as"));
}

// Iteration, append, clear and size come from the map, since they work on the hash without looking
// at the kind of key.
void cTomVector::init(cTypeObj& t) {
    t.setflags(cObjBase::tf_container);
    install(t, "newobj", cat::exe_member(&new_vector));
    install(t, "assign", cat::exe_member(&cTomVector::m_assign));
    install(t, "add", cat::exe_member(&cTomVector::m_add));
    install(t, "setattr", cat::exe_member(&cTomVector::setattr));
    install(t, "getattr", cat::exe_member(&cTomVector::getattr));
    install(t, "equal", cat::exe_member(&cTomVector::m_equal));
    install(t, "iterobj", cat::exe_member(&cTomMap::iterobj));
    install(t, "append", cat::exe_member(&cTomMap::m_append));
    install(t, "clear", cat::exe_member(&cTomMap::clear));
    install(t, "size", cat::exe_member(&cTomMap::size));
    install(t, "wformat", cat::make_valobj("sc"));
    install(t, "cpcommands", cat::make_valobj("0as"));
}

// Append is the set's own here, because the map's version would let repeated values in.
void cTomSet::init(cTypeObj& t) {
    t.setflags(cObjBase::tf_container);
    install(t, "newobj", cat::exe_member(&new_set));
    install(t, "assign", cat::exe_member(&cTomSet::m_assign));
    install(t, "add", cat::exe_member(&cTomSet::m_add));
    install(t, "setattr", cat::exe_member(&cTomSet::setattr));
    install(t, "getattr", cat::exe_member(&cTomSet::getattr));
    install(t, "equal", cat::exe_member(&cTomSet::m_equal));
    install(t, "iterobj", cat::exe_member(&cTomMap::iterobj));
    install(t, "append", cat::exe_member(&cTomSet::m_append));
    install(t, "clear", cat::exe_member(&cTomMap::clear));
    install(t, "size", cat::exe_member(&cTomMap::size));
    install(t, "wformat", cat::make_valobj("sc"));
    install(t, "cpcommands", cat::make_valobj("0as"));
}
