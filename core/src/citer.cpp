/*
 * Walks the entries of a container through an iterator object that shares the container's hash and
 * remembers one node of its list. The list is a ring closed by an end node, which serves as the
 * position past the last entry. Because nodes can be removed during a walk, the iterator also
 * remembers the hash's removal count, and recheck looks its node up again. An iterator can
 * subscribe to the "changed" signal of an object through a slot kept among its own members. The
 * functions at the end expose all this as methods of the iterator type.
 */
#include "core/citer.h"

#include <iostream>

#include "ckernel.h"
#include "core/cattr.h"
#include "core/cerr.h"
#include "core/cexe.h"
#include "core/cmap.h"
#include "core/cobjsig.h"
#include "core/ctype.h"
#include "core/cvop.h"

// ---------------------------------------------------------------------------------------------
// Iterators

cIterObj::cIterObj() : cObj(&cat::type_iterator()) {}

cIterObj::cIterObj(cTypeObj* t) : cObj(t) {}

cIterObj::cIterObj(const cIterObj& o, bool restart) : cObj(&cat::type_iterator()) {
    // The source is checked before its fields are read, so that the position and the removal count
    // copied here belong together.
    o.check();
    hash_ = o.hash_;
    pos_ = o.pos_;
    seen_ = o.seen_;
    if (restart && hash_)
        place(hash_->begin().link());
}

cIterObj::cIterObj(cRef<cAttrHash> h) : cObj(&cat::type_iterator()) { reset(std::move(h)); }

// A null obj leaves the iterator without a hash.
cIterObj::cIterObj(cObj* obj, bool follow) : cObj(&cat::type_iterator()) {
    if (!obj)
        return;
    *this = obj->begin();
    // The parameter hides the method of the same name, hence the explicit this.
    if (follow)
        this->follow(*obj, "updatefromobj");
}

cIterObj::~cIterObj() {
    // A slot of ours that someone else still holds must not reach this object any more. The
    // members are walked, not looked up by name: a key lookup needs the key types, which may
    // be gone when an iterator is let go after the standard objects.
    if (!has_ommap())
        return;
    // Slots stored here that target another object are left connected.
    for (auto n = ommap().begin(); n != ommap().end(); ++n)
        if (auto* slot = dynamic_cast<cObjSlot*>(n->valref().get()))
            if (&slot->target() == this) {
                slot->function(nullptr);
                slot->slot().disconnect();
            }
}

// An empty hash puts the position on the end node; a null hash leaves no position at all.
void cIterObj::reset(cRef<cAttrHash> h) {
    hash_ = std::move(h);
    if (hash_)
        place(hash_->begin().link());
    else
        place(nullptr);
}

namespace {
// The cast holds because follow creates the slot with an iterator as its target. The result of
// update is dropped: losing the position is no failure of the signal.
bool run_update(cObj& target) {
    static_cast<cIterObj&>(target).update();
    return true;
}
}  // namespace

// The slot is stored as a member before it is connected, since the destructor finds it among the
// members to cut it off. If storing is refused, nothing gets connected and keep releases the slot.
void cIterObj::follow(cObj& source, const char* member) {
    auto* slot = new cObjSlot(*this, &run_update);
    cRef<cObj> keep(slot);
    if (!set_omember(member, keep))
        return;
    cRef<cObj> sig = source.force_omember("changed", cat::type_signal());
    if (auto* s = dynamic_cast<cSignalRef*>(sig.get()))
        slot->connect(s->signal());
}

// pos_ may point to a node that is already gone, so it is compared by address and not followed.
// hash_ must not be null here.
void cIterObj::recheck() const {
    const cNode<cAttrNode>* end = hash_->end().link();
    // The end node is a legal position too, but the loop stops before it, so it is tested first.
    bool found = pos_ == end;
    for (const cNode<cAttrNode>* n = end->next; !found && n != end; n = n->next)
        found = n == pos_;
    if (!found)
        pos_ = nullptr;
    seen_ = hash_->removals();
}

bool cIterObj::valid_value() const { return valid() && !cat::is_void(valref()); }

// Returns a reference, so the invalid case needs an object that outlives the call.
const cRef<cObj>& cIterObj::key() const {
    static const cRef<cObj> none;
    return valid() ? static_cast<cAttrNode*>(pos_)->key : none;
}

const cRef<cObj>& cIterObj::valref() const {
    return valid() ? static_cast<cAttrNode*>(pos_)->valref() : cat::bad();
}

// A null value is replaced by the bad object, because a reference must refer to something.
cObj& cIterObj::value() const {
    const cRef<cObj>& v = valref();
    return v ? *v : *cat::bad();
}

std::string cIterObj::key_as_string() const { return cat::as_string(key()); }

int cIterObj::key_as_index() const { return cat::as_index(key()); }

// Counts from the front, so the cost grows with the position. The end gives -1, which setpos takes
// as the end again.
int cIterObj::pos() const {
    if (!valid())
        return -1;
    int i = 0;
    for (auto n = hash_->begin(); n != hash_->end(); ++n, ++i)
        if (n.link() == pos_)
            return i;
    return -1;
}

// -1 goes to the end and -2 to the last entry; other numbers count from the front. With three
// entries, 2 reaches the last one, while 3 runs into the end node, returns false and leaves the
// position as it was.
bool cIterObj::setpos(int i) {
    if (!hash_)
        return false;
    cNode<cAttrNode>* end = hash_->end().link();
    if (i == -1) {
        place(end);
        return true;
    }
    if (i == -2) {
        place(end->prev);
        return !hash_->empty();
    }
    if (hash_->empty())
        return false;
    cNode<cAttrNode>* p = end->next;
    for (int k = 0; k < i; ++k) {
        p = p->next;
        if (p == end)
            return false;
    }
    place(p);
    return true;
}

// A key that is not found leaves the position unchanged.
bool cIterObj::setkey(const cRef<cObj>& key) {
    if (!hash_)
        return false;
    cAttrNode* n = hash_->find(key);
    if (!n)
        return false;
    place(n);
    return true;
}

bool cIterObj::setkey(const std::string& key) {
    cTempKey<std::string> k(key);
    return setkey(k.ref());
}

// Stepping on from the end node reaches the first entry again, because the list is a ring.
cIterObj& cIterObj::operator++() {
    check();
    if (pos_)
        pos_ = pos_->next;
    return *this;
}

cIterObj& cIterObj::operator--() {
    check();
    if (pos_)
        pos_ = pos_->prev;
    return *this;
}

cIterObj cIterObj::operator++(int) {
    cIterObj old(*this);
    ++*this;
    return old;
}

cIterObj cIterObj::operator--(int) {
    cIterObj old(*this);
    --*this;
    return old;
}

// Takes over the hash and the position but not the members, so a slot set up by follow stays with
// its own iterator.
cIterObj& cIterObj::operator=(const cIterObj& o) {
    if (this == &o)
        return *this;
    o.check();
    hash_ = o.hash_;
    pos_ = o.pos_;
    seen_ = o.seen_;
    return *this;
}

// Drops a position that is no longer valid to null; ++ and -- then leave it there.
bool cIterObj::update() {
    if (valid())
        return true;
    pos_ = nullptr;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Methods of the iterator type

namespace {
cIterObj* as_iter(cObj& o) { return dynamic_cast<cIterObj*>(&o); }
cIterObj* as_iter(const cRef<cObj>& r) { return r ? as_iter(*r) : nullptr; }

// The key's text when it is a string object.
const std::string* key_name(const cRef<cObj>& key) { return cat::value_of<std::string>(key); }
}  // namespace

cRef<cObj> cTomIterator::getattr(cRef<cObj> self, cRef<cObj> key) {
    cIterObj* it = as_iter(self);
    const std::string* name = key_name(key);
    if (!it || !name)
        return cat::bad();
    if (*name == "key")
        return it->valid() ? it->key() : cat::bad();
    if (*name == "value")
        return it->valref();
    if (*name == "pos")
        return cat::make_valobj(it->pos());
    return cat::bad();
}

// "value" is the one attribute that can be written, and it replaces the value in the container's
// own entry.
bool cTomIterator::setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cIterObj* it = as_iter(self);
    const std::string* name = key_name(key);
    if (!it || !name || *name != "value" || !it->valid())
        return false;
    // The entry belongs to a container (the hash's father) that must not come to hold itself.
    if (cObj* holder = it->hash()->father())
        if (kernel::makes_cycle(*holder, value))
            return kernel::refuse_cycle(*holder, it->key());
    *it->node() = value;
    return true;
}

bool cTomIterator::m_assign(cObj& self, cRef<cObj>& src) {
    cIterObj* it = as_iter(self);
    // The source must have exactly the standard iterator type; anything else is reported as an
    // error.
    cIterObj* from = src && src->type_ptr() == &cat::type_iterator() ? as_iter(src) : nullptr;
    if (it && from) {
        *it = *from;
        return true;
    }
    return cat::report(0x41000000u, "Method 'assign' called from other type: " +
                                        (src && src->type_ptr() ? src->type().name() : std::string()));
}

bool cTomIterator::m_equal(cObj& self, cRef<cObj>& other) {
    cIterObj* a = as_iter(self);
    cIterObj* b = as_iter(other);
    return a && b && *a == *b;
}

cRef<cObj> cTomIterator::size(cRef<cObj> self) {
    cIterObj* it = as_iter(self);
    return cat::make_valobj(it ? it->size() : 0);
}

void cTomIterator::dump(const cObj& obj) {
    std::ostream& os = std::cout;
    if (obj.is_map() || obj.is_vector()) {
        auto* m = dynamic_cast<const cMapObj*>(&obj);
        os << (obj.is_map() ? "cMapObj,  size =" : "cVectorObj,  size =") << (m ? m->size() : 0)
           << '\n';
    } else {
        os << "cObj of type = " << (obj.type_ptr() ? obj.type().name() : std::string());
        if (obj.has_ommap())
            os << "  ommap-size =" << obj.ommap().size();
        else
            os << "  has void iterator";
        os << '\n';
    }
    // value() stands in the bad object for a null value, so writeobj has an object to run on.
    for (cIterObj it = obj.begin(); it.valid(); ++it) {
        os << it.key_as_string() << "  ptr=" << static_cast<const void*>(it.valref().get())
           << "  ";
        it.value().writeobj(os);
        os << '\n';
    }
    os.flush();
}

namespace {
cRef<cObj> new_iterator(cRef<cObj>) { return cRef<cObj>(new cIterObj); }
}  // namespace

void cTomIterator::init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&new_iterator));
    t.set_tmember("assign", cat::exe_member(&cTomIterator::m_assign));
    t.set_tmember("getattr", cat::exe_member(&cTomIterator::getattr));
    t.set_tmember("setattr", cat::exe_member(&cTomIterator::setattr));
    t.set_tmember("equal", cat::exe_member(&cTomIterator::m_equal));
    t.set_tmember("size", cat::exe_member(&cTomIterator::size));
}
