#include "core/cmap.h"

#include <climits>

#include "core/cattr.h"
#include "core/cexe.h"
#include "core/ctype.h"
#include "core/cvop.h"

// ---------------------------------------------------------------------------------------------
// Containers

cMapObj::cMapObj() : cObj(&cat::type_map()), datamap_(new cAttrHash(this)) {}

cMapObj::cMapObj(cTypeObj* t, bool run_create) : cObj(t), datamap_(new cAttrHash(this)) {
    if (run_create && t != &cat::type_nil())
        create();
}

cMapObj::cMapObj(cRef<cAttrHash> h) : cObj(&cat::type_map()), datamap_(std::move(h)) {
    if (!datamap_)
        datamap_ = cRef<cAttrHash>(new cAttrHash(this));
    else if (!datamap_->father())
        datamap_->father(this, false);
}

cMapObj::~cMapObj() {
    // Code that runs while the values go sees a map without data.
    cRef<cAttrHash> h = std::move(datamap_);
    if (h && h->father() == this)
        h->father(nullptr, true);
}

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
            if (!copy)
                continue;
            copy->assign(*v);
            h.setitem(n->key, copy);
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

cVectorObj::cVectorObj() : cMapObj(&cat::type_vector(), false) {}
cVectorObj::~cVectorObj() = default;

cSetObj::cSetObj() : cMapObj(&cat::type_set(), false) {}
cSetObj::~cSetObj() = default;

// ---------------------------------------------------------------------------------------------
// Iterators

cIterObj::cIterObj() : cObj(&cat::type_iterator()) {}

cIterObj::cIterObj(cTypeObj* t) : cObj(t) {}

cIterObj::cIterObj(const cIterObj& o, bool restart)
    : cObj(&cat::type_iterator()), pos_(o.pos_), hash_(o.hash_) {
    if (restart && hash_)
        pos_ = hash_->begin().link();
}

cIterObj::cIterObj(cRef<cAttrHash> h) : cObj(&cat::type_iterator()), hash_(std::move(h)) {
    if (hash_)
        pos_ = hash_->begin().link();
}

cIterObj::~cIterObj() = default;

bool cIterObj::valid_value() const { return valid() && !cat::is_void(valref()); }

const cRef<cObj>& cIterObj::key() const {
    static const cRef<cObj> none;
    return valid() ? node()->key : none;
}

const cRef<cObj>& cIterObj::valref() const { return valid() ? node()->valref() : cat::bad(); }

std::string cIterObj::key_as_string() const { return cat::as_string(key()); }

int cIterObj::key_as_index() const { return cat::as_index(key()); }

int cIterObj::pos() const {
    if (!valid())
        return -1;
    int i = 0;
    for (auto n = hash_->begin(); n != hash_->end(); ++n, ++i)
        if (n.link() == pos_)
            return i;
    return -1;
}

bool cIterObj::setpos(int i) {
    if (!hash_)
        return false;
    if (i == -1) {
        pos_ = hash_->end().link();
        return true;
    }
    if (i == -2) {
        pos_ = hash_->end().link()->prev;
        return !hash_->empty();
    }
    if (hash_->empty())
        return false;
    cNode<cAttrNode>* p = hash_->begin().link();
    for (int k = 0; k < i; ++k) {
        p = p->next;
        if (p == hash_->end().link())
            return false;
    }
    pos_ = p;
    return true;
}

cIterObj& cIterObj::operator++() noexcept {
    if (pos_)
        pos_ = pos_->next;
    return *this;
}

cIterObj& cIterObj::operator--() noexcept {
    if (pos_)
        pos_ = pos_->prev;
    return *this;
}

cIterObj& cIterObj::operator=(const cIterObj& o) {
    pos_ = o.pos_;
    hash_ = o.hash_;
    return *this;
}

bool cIterObj::update() {
    if (hash_ && pos_)
        for (auto n = hash_->begin(); n != hash_->end(); ++n)
            if (n.link() == pos_)
                return true;
    pos_ = nullptr;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Methods of the container types: storing, reading, iterating, appending, assigning.

namespace {
cMapObj* as_map(cObj& o) { return dynamic_cast<cMapObj*>(&o); }
cMapObj* as_map(const cRef<cObj>& r) { return r ? as_map(*r) : nullptr; }

bool map_setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cMapObj* m = as_map(self);
    return m && m->datamap().mapitem(key, value);
}

cRef<cObj> map_getattr(cRef<cObj> self, cRef<cObj> key) {
    cMapObj* m = as_map(self);
    return m ? m->datamap().getitem(key) : cat::bad();
}

bool vector_setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cMapObj* m = as_map(self);
    const int* i = cat::value_of<int>(key);
    if (!m || !i)
        return false;
    cAttrHash& h = m->datamap();
    if (!value || value.get() == cat::badfind().get())
        return h.vect_erase(*i);
    if (*i >= 0 && *i < m->size())
        return h.setitem(key, value);
    return *i == m->size() && h.vect_append(value);
}

bool set_setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cMapObj* m = as_map(self);
    if (m && value && value.get() != cat::badfind().get() && m->datamap().findvalue(*value))
        return true;
    return vector_setattr(self, key, value);
}

bool map_append(cObj& self, cRef<cObj>& value) {
    if (cMapObj* m = as_map(self))
        m->datamap().vect_append(value);
    return true;
}

bool set_append(cObj& self, cRef<cObj>& value) {
    cMapObj* m = as_map(self);
    if (!m || !value || m->datamap().findvalue(*value))
        return false;
    m->datamap().vect_append(value);
    return true;
}

bool map_assign(cObj& self, cRef<cObj>& source) { return source && self.attrcopy(*source, "0as"); }

bool vector_assign(cObj& self, cRef<cObj>& source) {
    return source && self.attrcopy(*source, "0ax");
}

bool set_assign(cObj& self, cRef<cObj>& source) {
    cMapObj* m = as_map(self);
    if (!m || !source)
        return false;
    m->clear();
    for (cIterObj it = source->begin(); it.valid(); ++it)
        self.append(it.valref());
    return true;
}

cRef<cObj> new_map(cRef<cObj>) { return cRef<cObj>(new cMapObj); }
cRef<cObj> new_vector(cRef<cObj>) { return cRef<cObj>(new cVectorObj); }
cRef<cObj> new_set(cRef<cObj>) { return cRef<cObj>(new cSetObj); }
cRef<cObj> new_iterator(cRef<cObj>) { return cRef<cObj>(new cIterObj); }

void container_init(cTypeObj& t, cExeFn1 newobj, cExeProc2 assign, cExeProc3 setattr,
                    cExeProc2 append, const char* wformat) {
    t.setflags(cObjBase::tf_container);
    t.set_tmember("newobj", cat::exe_member(newobj));
    t.set_tmember("assign", cat::exe_member(assign));
    t.set_tmember("setattr", cat::exe_member(setattr));
    t.set_tmember("getattr", cat::exe_member(&map_getattr));
    t.set_tmember("iterobj", cat::exe_member(&cTomMap::iterobj));
    t.set_tmember("append", cat::exe_member(append));
    t.set_tmember("size", cat::exe_member(&cTomMap::size));
    t.set_tmember("clear", cat::exe_member(&cTomMap::clear));
    t.set_tmember("wformat", cat::make_valobj(wformat));
    t.set_tmember("cpcommands", cat::make_valobj("0as"));
}
}  // namespace

cRef<cObj> cTomMap::iterobj(cRef<cObj> self) {
    cMapObj* m = as_map(self);
    return m ? cRef<cObj>(new cIterObj(m->datamap_ref())) : cat::bad();
}

cRef<cObj> cTomMap::size(cRef<cObj> self) {
    cMapObj* m = as_map(self);
    return cRef<cObj>(new cObjD<int>(m ? m->size() : 0));
}

bool cTomMap::clear(cObj& self) {
    if (cMapObj* m = as_map(self))
        m->clear();
    return true;
}

void cTomMap::init(cTypeObj& t) {
    container_init(t, &new_map, &map_assign, &map_setattr, &map_append, "wc");
}

void cTomVector::init(cTypeObj& t) {
    container_init(t, &new_vector, &vector_assign, &vector_setattr, &map_append, "sc");
}

void cTomSet::init(cTypeObj& t) {
    container_init(t, &new_set, &set_assign, &set_setattr, &set_append, "sc");
}

void cTomIterator::init(cTypeObj& t) { t.set_tmember("newobj", cat::exe_member(&new_iterator)); }

void cTomChoice::init(cTypeObj&) {}
void cTomAttspec::init(cTypeObj&) {}
void cTomAttlist::init(cTypeObj&) {}
