/*
 * Reads and writes one attribute through a holder object and a key, and turns keys and values into
 * text, indexes and types. An attribute owns no value: each read asks the holder again and leaves
 * the result in a cache that keeps the object alive, and a store drops that cache before it writes
 * to the holder. The modifier built on this swaps a value in and puts the old one back when it is
 * destroyed. Saving goes through detach, so the map gets an object of its own.
 */
#include "core/cattr.h"

#include <climits>
#include <sstream>

#include "ckernel.h"
#include "core/cattrhash.h"
#include "core/cerr.h"
#include "core/cmap.h"
#include "core/ctype.h"
#include "core/cvop.h"

cAttr::cAttr(const cRef<cObj>& holder, const std::string& key)
    : holder_(holder), key_(cat::make_valobj(key)) {}

cAttr::cAttr(const cRef<cObj>& holder, const char* key)
    : holder_(holder), key_(cat::make_valobj(key)) {}

cAttr::cAttr(const cRef<cObj>& holder, int key) : holder_(holder), key_(cat::make_valobj(key)) {}

std::string cAttr::key_as_string() const { return cat::as_string(key_); }

// Rebinds to the other holder and key without touching either holder; assignment, in contrast,
// keeps the binding and writes the value.
void cAttr::set(const cAttr& o) {
    holder_ = o.holder_;
    key_ = o.key_;
    cache_ = nullptr;
}

bool cAttr::holder_usable() const { return holder_ && !holder_->is_void(); }

cRef<cObj> cAttr::getattr() const {
    cache_ = holder_usable() ? holder_->getattr(key_) : cat::bad();
    return cache_;
}

cRef<cObj> cAttr::getattr(const cTypeObj& t) const {
    cRef<cObj> v = getattr();
    return v && v->type_ptr() == &t ? v : cat::bad();
}

// The cache owns a reference to the result, so the returned object lives at least until this
// attribute next reads, stores or is rebound.
cObj& cAttr::operator*() const {
    getattr();
    return cache_ ? *cache_ : *cat::bad();
}

// With a null or void holder the value is dropped without a report.
void cAttr::store(const cRef<cObj>& v) {
    cache_ = nullptr;
    if (holder_usable())
        holder_->setattr(key_, v);
}

cAttr& cAttr::operator=(const cRef<cObj>& v) {
    store(v);
    return *this;
}

cAttr& cAttr::operator=(const cAttr& o) {
    // Same holder and equal key: the value would be written back onto itself, so neither the read
    // nor the write is done.
    if (*this == o)
        return *this;
    cRef<cObj> v = o.getattr();
    store(v);
    return *this;
}

bool cAttr::operator==(const cAttr& o) const {
    if (holder_.get() != o.holder_.get())
        return false;
    if (!key_ || !o.key_)
        return !key_ && !o.key_;
    // A type without a key equality makes hasheq answer false, so attributes with such keys never
    // compare equal, not even to themselves.
    return key_->type_ptr() && key_->type().hasheq(key_, o.key_);
}

// The value is read now and becomes the new holder: a["x"]["y"] keeps working on the object found
// under x, even if x is replaced later.
cAttr cAttr::operator[](const cRef<cObj>& key) const { return cAttr(getattr(), key); }
cAttr cAttr::operator[](const std::string& key) const { return cAttr(getattr(), key); }
cAttr cAttr::operator[](int key) const { return cAttr(getattr(), key); }

cRef<cObj> cAttr::swap_to(const cRef<cObj>& v) {
    // The local reference keeps the old value alive while store clears the cache and the holder
    // replaces it.
    cRef<cObj> old = getattr();
    store(v);
    return old;
}

cRef<cObj> cAttr::force_type(const cTypeObj& t) {
    if (&t == &cat::type_nil())
        return cat::bad();
    cRef<cObj> v = getattr();
    if (v && v->type_ptr() == &t)
        return v;
    // A value of another type is replaced by a new object, not converted. The second read checks
    // what the holder really kept.
    store(t.newobj());
    v = getattr();
    return v && v->type_ptr() == &t ? v : cat::bad();
}

cRef<cObj> cAttr::force_default(const cRef<cObj>& d) {
    if (cat::is_bad(d))
        return cat::bad();
    cRef<cObj> v = getattr();
    if (v && v->type_ptr() == d->type_ptr())
        return v;
    // Stores d itself, not a copy, so the caller's object and the attribute may be one and the
    // same.
    store(d);
    v = getattr();
    return v && v->type_ptr() == d->type_ptr() ? v : cat::bad();
}

void cAttr::force_value(const cRef<cObj>& v, bool copy) {
    cRef<cObj> cur = getattr();
    if (cur && v && cur->type_ptr() == v->type_ptr()) {
        // Assigning in place keeps the object's identity, so everyone who shares it sees the new
        // value. Only a differing type leads to a replacement.
        cur->assign(*v);
        return;
    }
    if (!copy) {
        store(v);
        return;
    }
    if (!v)
        return;
    cRef<cObj> c = v->clone(true);
    if (c && !c->is_void())
        store(c);
}

void cAttr::save(cMapObj& m) const {
    cRef<cObj> key = key_;
    cRef<cObj> value = getattr();
    if (key && !key->is_void()) {
        cRef<cObj> c = key->clone(false);
        if (!cat::is_bad(c))
            key = c;
    }
    // The cache holds the value too, so detach always copies it.
    if (cat::detach(value, false))
        m.datamap().mapitem(key, value);
}

cAttr& cAttr::unsave(const cMapObj& m) {
    // A key that was not saved leaves the attribute as it is. Otherwise the saved content is
    // assigned into the current object, which is not replaced.
    if (cAttrNode* n = m.datamap().find(key_)) {
        cRef<cObj> saved = n->valref();
        cRef<cObj> v = getattr();
        if (v && !v->is_bad() && saved)
            v->assign(*saved);
    }
    return *this;
}

cAttr cAttr::operator<<(const cRef<cObj>& v) {
    if (!holder_)
        return *this;  // no holder to insert into and none to name in a report
    cObj& h = *holder_;
    if (h.is_vector() || h.is_set()) {
        auto* m = kernel::cast_to<cMapObj, cMapObj, cVectorObj, cSetObj>(&h);
        const int* k = cat::value_of<int>(key_);
        // An index equal to the size is allowed and appends.
        if (m && k && *k >= 0 && *k <= m->size()) {
            if (kernel::makes_cycle(h, v)) {
                kernel::refuse_cycle(h, key_);
                return *this;
            }
            // The result names the next position, so chained inserts keep their order: starting at
            // index 0, << x << y puts x at 0 and y at 1. After a failure the position stays the
            // same.
            if (m->datamap().vect_insert(*k, v))
                return cAttr(holder_, *k + 1);
            eros_setattr(h, key_) << "Inserting cAttr::operator<< in '" << h.type().name()
                                  << "' failed";
        } else {
            eros_setattr(h, key_) << "Inserting cAttr::operator<< in '" << h.type().name()
                                  << "' Out of Range";
        }
    } else {
        eros_setattr(h, key_) << "Inserting cAttr::operator<< is not defines in type: "
                              << (h.type_ptr() ? h.type().name() : std::string());
    }
    cat::send_eros();
    return *this;
}

// ---------------------------------------------------------------------------------------------

cObjModifier::cObjModifier(cAttr& a, const cRef<cObj>& v) {
    set(a);
    // Must follow set, since the swap reads and writes through the holder and key bound there.
    saved_ = swap_to(v);
}

cObjModifier& cObjModifier::operator=(const cObjModifier& o) {
    cAttr::operator=(o);
    saved_ = o.saved_;
    return *this;
}

cObjModifier::~cObjModifier() {
    cache_ = nullptr;
    if (!holder_usable())
        return;
    try {
        holder_->setattr(key_, saved_);
    } catch (...) {
        // The handler has reported the refusal; a destructor must not throw.
    }
}

// ---------------------------------------------------------------------------------------------
// Value helpers

int cat::as_index(const cRef<cObj>& r) {
    // No conversion is made: the text "5" gives INT_MIN, while negative ints such as -1 come back
    // unchanged.
    const int* i = cat::value_of<int>(r);
    return i ? *i : INT_MIN;
}

namespace {
// "#name" for a named constant; false when r is none.
bool constant_name(const cRef<cObj>& r, std::string& out) {
    cStdObjects* so = cat::std_objects;
    if (!so || !so->constmap)
        return false;
    cAttrNode* n = so->constmap->datamap().findvalref(r);
    if (!n)
        return false;
    out.assign(1, '#');
    out += n->key_as_string();
    return true;
}

std::string written(const cRef<cObj>& r) {
    std::ostringstream os;
    // Types without the plain flag are written as name(content), so the text also tells the type.
    const bool wrap = !r->typeflags_of(cObjBase::tf_plain);
    if (wrap)
        os << (r->type_ptr() ? r->type().name() : std::string()) << '(';
    r->write(os);
    if (wrap)
        os << ')';
    return os.str();
}
}  // namespace

std::string cat::as_text(const cRef<cObj>& r) {
    if (!r)
        return std::string();
    std::string text;
    // Constants are tried before strings here, whereas as_string returns a string's raw content
    // first.
    if (constant_name(r, text))
        return text;
    return written(r);
}

std::string cat::as_string(const cRef<cObj>& r) {
    if (!r)
        return std::string();
    if (const std::string* s = cat::value_of<std::string>(r))
        return *s;
    std::string text;
    if (constant_name(r, text))
        return text;
    return written(r);
}

cRef<cObj> cat::type_of_key(const cRef<cObj>& r) {
    if (cat::is_void(r))
        return cat::bad();
    if (r->is_type())
        return r;
    if (const std::string* s = cat::value_of<std::string>(r)) {
        // The lookup may build the type through its type constructor. Niltype is its answer for an
        // unknown name, so it counts as not found.
        cTypeObj& t = cat::find_type(*s);
        if (&t != &cat::type_nil())
            return cRef<cObj>(static_cast<cObj&>(t));
    }
    return cat::bad();
}

bool cat::is_equal(const cRef<cObj>& r, const std::string& s) {
    const std::string* v = cat::value_of<std::string>(r);
    return v && *v == s;
}

bool cat::is_equal(const cRef<cObj>& r, int i) {
    const int* v = cat::value_of<int>(r);
    return v && *v == i;
}

bool cat::detach(const cRef<cObj>& r, bool deep) {
    if (cat::is_void(r))
        return false;
    if (r->refs() > 1) {
        cRef<cObj> c = r->clone(false);
        if (cat::is_bad(c))
            return false;
        // Replaces the caller's own reference despite the const, so r must be the variable or slot
        // that is to hold the copy; through a temporary the copy would be lost. Other holders keep
        // the old object.
        const_cast<cRef<cObj>&>(r) = c;
    }
    // The copy above is made with clone(false), so the elements of a container are detached in a
    // separate step.
    if (deep && r->is_container())
        if (auto* m = kernel::cast_to<cMapObj, cMapObj, cVectorObj, cSetObj>(r.get()))
            return m->detach(true);
    return true;
}

cRef<cObj> cat::gmember(const cRef<cObj>& key) {
    cStdObjects& so = cat::stdobj();
    return so.gmmap ? so.gmmap->datamap().getitem(key) : cat::badfind();
}

cRef<cObj> cat::gmember(const std::string& key) {
    cStdObjects& so = cat::stdobj();
    return so.gmmap ? so.gmmap->datamap().getitem(key) : cat::badfind();
}
