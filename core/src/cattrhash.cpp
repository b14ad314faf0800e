/*
 * Stores attributes in a hash table of nodes, each pairing a key of its own with a reference to a
 * value that may be shared. Writes through mapitem and mapitem_own meet in store, which checks the
 * value, finds a slot and makes a node if needed; setitem instead assigns through a node that
 * already exists. Removing an entry means deleting its node, and assigning null or badfind to a
 * node does just that. The vector functions treat the same table as a numbered list, moving values
 * from node to node while the keys stay put. Text and number overloads wrap their argument in a
 * temporary key and go on to the general versions.
 */
#include "core/cattrhash.h"

#include <algorithm>
#include <climits>
#include <typeinfo>
#include <utility>
#include <cstdint>
#include <ostream>
#include <vector>

#include "core/cattr.h"
#include "core/cerr.h"
#include "core/cexe.h"
#include "core/ctype.h"
#include "core/cvop.h"
#include "ckernel.h"

// A null key or a key without a type hashes to 0 instead of being asked for a hash function.
std::uint32_t cAttrKeyHash::operator()(const cRef<cObj>& key) const {
    return key && key->type_ptr() ? key->type().hashfun(key) : 0;
}

// The stored key's type supplies the comparison. The sought key is only tested for null, so hasheq
// has to cope with a key of another type.
bool cAttrKeyEq::operator()(const cRef<cObj>& node_key, const cRef<cObj>& key) const {
    return node_key && key && node_key->type_ptr() && node_key->type().hasheq(node_key, key);
}

// ---------------------------------------------------------------------------------------------
// Nodes

namespace {
// One node shared by all tables as the result of an assignment that deleted its own node. It is
// made on first use, and operator= ignores writes to it.
cAttrNode* placeholder_node = nullptr;

// Whether key is of T's standard type and that type copies (newobj, then assign) with its
// standard methods.
template <class T>
bool standard_copy(const cObj& key) {
    const cTypeObj& t = cValueType<T>();
    // Comparing the method entries as well as the type keeps a replaced newobj, create or assign
    // in force: such a type fails here and its keys take the slower path through clone.
    return key.type_ptr() == &t &&
           t.method(cTypeObj::id_newobj) == kernel::any_fn(&cTomValue<T>::newobj) &&
           t.method(cTypeObj::id_create) == kernel::any_fn(&kernel::default_create) &&
           t.method(cTypeObj::id_assign) == kernel::any_fn(&cTomValue<T>::m_assign);
}

// A key whose copy (newobj, then assign) would be an equal object of the same class: a
// value object of a standard type with its standard methods, no flags and no members.
template <class T>
bool copies_plainly(const cObj& key) {
    // The exact class is required. value_copy also accepts a cObjDR as a source, but a cObjDR does
    // not qualify here and so is copied rather than kept.
    return typeid(key) == typeid(cObjD<T>) && standard_copy<T>(key);
}

// The copy that clone (newobj, then assign) makes of a value object of T's standard type
// with its standard methods, made without calling them; null for any other key.
template <class T>
cObj* value_copy(const cObj& key) {
    if ((typeid(key) != typeid(cObjD<T>) && typeid(key) != typeid(cObjDR<T>)) ||
        !standard_copy<T>(key))
        return nullptr;
    // The result is a cObjD with the value in it, even when the key was a cObjDR.
    return new cObjD<T>(&cValueType<T>(), cTomValue<T>::val(key));
}

// Keys are private copies, so that changing the caller's key never changes a stored one.
// Names and numbers, nearly every key, are copied without a call of the methods.
cRef<cObj> key_copy(const cRef<cObj>& key) {
    if (cat::is_void(key))
        return key;
    if (cObj* c = value_copy<std::string>(*key))
        return cRef<cObj>(c);
    if (cObj* c = value_copy<int>(*key))
        return cRef<cObj>(c);
    // Other kinds of key go through clone. If that yields a bad object, the caller's own key is
    // shared, and then it must not be changed while the node holds it.
    cRef<cObj> c = key->clone(false);
    return cat::is_bad(c) ? key : c;
}

bool adoptable(const cRef<cObj>& key) {
    // A count of 1 means that the handle passed in is the only one, so nobody else can change the
    // key later. With a second handle the count is 2 and the key gets copied. Flags or members
    // would make the object differ from a plain copy, so they rule it out too.
    if (!key || key->refs() != 1 || key->flags() != 0 || key->has_ommap())
        return false;
    // Only the test of the key's own type can hold.
    const cTypeObj* t = key->type_ptr();
    if (t == &cValueType<std::string>())
        return copies_plainly<std::string>(*key);
    if (t == &cValueType<int>())
        return copies_plainly<int>(*key);
    if (t == &cValueType<double>())
        return copies_plainly<double>(*key);
    if (t == &cValueType<float>())
        return copies_plainly<float>(*key);
    // This also answers for types not tested above: standard_copy compares the type pointer, so
    // anything but a bool gives false.
    return copies_plainly<bool>(*key);
}
}  // namespace

// A node made from a key alone starts with nil as its value. The anid comes from a counter shared
// by the constructors, which is what anidord sorts by.
cAttrNode::cAttrNode(const cRef<cObj>& k)
    : node_base(key_copy(k)), value_(cat::nil()), anid_(kernel::count(an_lstid, 1)) {}

cAttrNode::cAttrNode(const cRef<cObj>& k, const cRef<cObj>& v)
    : node_base(key_copy(k)), value_(v), anid_(kernel::count(an_lstid, 1)) {}

// Takes the key object itself instead of a copy. Use it only after adoptable has accepted the key,
// as store does when own is set.
cAttrNode::cAttrNode(const cRef<cObj>& k, adopt_key)
    : node_base(k), value_(cat::nil()), anid_(kernel::count(an_lstid, 1)) {}

// The copy has its own key and a new anid but shares the value object with o.
cAttrNode::cAttrNode(const cAttrNode& o)
    : node_base(key_copy(o.key)),
      cObjBase(o),
      value_(o.value_),
      anid_(kernel::count(an_lstid, 1)) {}

cAttrNode::~cAttrNode() {
    // The value goes first; the node then leaves its table and the key goes last. The key
    // is fetched meanwhile.
    __builtin_prefetch(key.get(), 1);
    value_ = nullptr;
}

// An empty value reference reads as the shared bad object, so callers get an object to work with
// in either case.
cObj& cAttrNode::value() const { return value_ ? *value_ : *cat::bad(); }

std::string cAttrNode::key_as_string() const { return cat::as_string(key); }

int cAttrNode::key_as_index() const { return cat::as_index(key); }

bool cAttrNode::detach() { return cat::detach(value_, false); }

// Null or badfind means removal, and any other value replaces the current one. After a removal
// this node is gone and the returned reference is the placeholder, so callers must go on with the
// result and not with the node they assigned to.
cAttrNode& cAttrNode::operator=(const cRef<cObj>& v) {
    if (this == placeholder_node)
        return *this;
    if (v && v.get() != cat::badfind().get()) {
        // With nf_fixtype set, a value that is not void may only be replaced by one whose type
        // pointer is the same. A refused value is reported and the old one stays, which setitem
        // detects by comparing afterwards.
        if (flags_of(nf_fixtype) && !cat::is_void(value_)) {
            if (v.get() == value_.get())
                return *this;
            if (v->type_ptr() != value_->type_ptr()) {
                cErrStream& e = eros();
                e.clear();
                e.set_code(0x40400000u);
                e << "cAttrNode, key: ";
                if (key)
                    key->writeobj(e);
                e << "  value type: " << value_->type().name() << "  Flags do not allow operator=";
                cat::send_eros();
                return *this;
            }
        }
        value_ = v;
        return *this;
    }
    // The node is looked up by its own key and deleted, which normally destroys this very object.
    // No member may be touched after that, hence the return of a node that lies outside the table.
    if (map_ && !cat::is_void(key)) {
        if (cAttrNode* n = map_->find(key))
            delete n;
        return placeholder();
    }
    return *this;
}

// A null pointer becomes an empty reference and therefore removes the entry.
cAttrNode& cAttrNode::operator=(const cObj* p) {
    cRef<cObj> r;
    if (p)
        r = cRef<cObj>(const_cast<cObj&>(*p));
    return *this = r;
}

cAttrNode& cAttrNode::placeholder() {
    if (!placeholder_node)
        placeholder_node = new cAttrNode(cat::make_valobj("nil_attr"), cat::nil());
    return *placeholder_node;
}

// References handed out by placeholder() dangle after this call. The pointer is reset so that the
// next use makes a new node.
void cAttrNode::drop_placeholder() {
    delete placeholder_node;
    placeholder_node = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The hash

// Most maps hold a handful of entries: the table starts at its smallest size and grows.
cAttrHash::cAttrHash(cObj* father) : table(0), father_(father) {}

// Replaces the entries only: father_ stays as it is, and the values are shared with src rather
// than cloned.
cAttrHash& cAttrHash::operator=(const cAttrHash& src) {
    if (this == &src)
        return *this;
    // Clearing comes before the copy loop, so without the test above a self-assignment would empty
    // its own source.
    clear();
    for (auto n = src.begin(); n != src.end(); ++n) {
        cAttrNode* copy = table::insert(n->key);
        *copy = n->valref();
    }
    return *this;
}

cAttrNode* cAttrHash::find(const cRef<cObj>& key) const { return key ? table::find(key) : nullptr; }

// Also hands out the hash computed on the way, so that a caller who finds nothing can pass it to
// mapitem_own and save a second computation. For a null key, hash is left unset.
cAttrNode* cAttrHash::find(const cRef<cObj>& key, std::uint32_t& hash) const {
    if (!key)
        return nullptr;
    // The slot may hold something other than a node, so its content must pass is_node before it is
    // used.
    cAttrNode* word = *find_slot(key, nullptr, &hash);
    return is_node(word) ? word : nullptr;
}

cAttrNode* cAttrHash::find(const std::string& key) const {
    cTempKey<std::string> k(key);
    return find(k.ref());
}

cAttrNode* cAttrHash::find(int key) const {
    cTempKey<int> k(key);
    return find(k.ref());
}

cRef<cObj> cAttrHash::getitem(const cRef<cObj>& key) const {
    cAttrNode* n = find(key);
    // A missing key gives badfind. store does not put that object in the table, since it takes it
    // as an order to remove.
    return n ? n->valref() : cat::badfind();
}

cRef<cObj> cAttrHash::getitem(const std::string& key) const {
    cAttrNode* n = find(key);
    return n ? n->valref() : cat::badfind();
}

cRef<cObj> cAttrHash::getitem(int key) const {
    cAttrNode* n = find(key);
    return n ? n->valref() : cat::badfind();
}

bool cAttrHash::mapitem(const cRef<cObj>& key, const cRef<cObj>& value) {
    return store(key, value, false);
}

// On success the caller's handle is left empty, on a refusal it gets the key back. The key is
// moved and not copied into k, because a second handle would raise the count and adoptable would
// always say no.
bool cAttrHash::mapitem_own(cRef<cObj>& key, const cRef<cObj>& value) {
    cRef<cObj> k = std::move(key);
    const bool ok = store(k, value, adoptable(k));
    if (!ok)
        key = std::move(k);
    return ok;
}

// The hash must be the one find gave for this same key, since it alone decides where the search
// for a slot begins.
bool cAttrHash::mapitem_own(cRef<cObj>& key, const cRef<cObj>& value, std::uint32_t hash) {
    cRef<cObj> k = std::move(key);
    const bool ok = store(k, value, adoptable(k), &hash);
    if (!ok)
        key = std::move(k);
    return ok;
}

// Common end of the mapitem family. The checks come before the search for a slot, so a refused
// value leaves the entries unchanged. own says that the node may keep the key object itself;
// known_hash, when given, replaces the hash computation.
bool cAttrHash::store(const cRef<cObj>& key, const cRef<cObj>& value, bool own,
                      const std::uint32_t* known_hash) {
    if (cat::is_void(key))
        return false;
    // Removal counts as success even when the key is not there, because find then gives null and
    // deleting null does nothing.
    if (!value || value.get() == cat::badfind().get()) {
        delete find(key);
        return true;
    }
    if (value.get() == cat::bad().get())
        return false;
    // An executable value takes its name from the key and must be valid for father_ before it may
    // enter the table.
    if (value->is_exe()) {
        if (auto* e = kernel::cast_to<cExeObj, cExeMember, cExeFunction>(value.get())) {
            e->set_name(cat::as_string(key));
            if (!e->validate_exe(father_))
                return false;
        }
    }
    // Set by the search to a freed slot that a new node can reuse, or to null if there is none.
    cAttrNode** deleted;
    std::uint32_t h;
    cAttrNode** slot;
    if (known_hash) {
        h = *known_hash;
        slot = find_slot_hashed(key, h, &deleted);
    } else {
        slot = find_slot(key, &deleted, &h);
    }
    cAttrNode* n;
    if (is_node(*slot)) {
        n = *slot;
    } else {
        // Room is needed only when no freed slot can be reused. The test comes before the
        // allocation, so a full table throws without leaking a node.
        if (!deleted && !has_room())
            throw std::length_error("attribute hash full");
        n = own ? new cAttrNode(key, cAttrNode::adopt_key{}) : new cAttrNode(key);
        place(n, deleted ? deleted : slot, h);
    }
    n->map_ = this;
    // The value is written directly and not through the node's operator=, so nf_fixtype does not
    // hold it back here. An existing node keeps its key and its anid.
    if (n->value_.get() != value.get())
        n->value_ = value;
    return true;
}

bool cAttrHash::mapitem(const std::string& key, const cRef<cObj>& value) {
    cTempKey<std::string> k(key);
    // own is false on this path, so the node goes through key_copy and does not keep the temporary
    // key.
    return mapitem(k.ref(), value);
}

// Changes an existing entry only; a missing key is a refusal and not an insertion.
bool cAttrHash::setitem(const cRef<cObj>& key, const cRef<cObj>& value) {
    if (cat::is_void(key) || cat::is_bad(value))
        return false;
    cAttrNode* n = find(key);
    if (!n)
        return false;
    // A refusal may arrive as an exception when the error is sent. It is turned into false, like
    // the quiet refusal tested below.
    try {
        *n = value;
    } catch (const cErr&) {
        return false;
    }
    // A node whose flags fix the value's type keeps its value: that is a refusal.
    return n->valref().get() == value.get();
}

bool cAttrHash::setitem(const std::string& key, const cRef<cObj>& value) {
    cTempKey<std::string> k(key);
    return setitem(k.ref(), value);
}

// When the key already holds a value that is not void, the new content is assigned into that
// object, so other holders of it see the change. Otherwise the value is mapped as usual, and only
// on that path does detach matter.
bool cAttrHash::copyitem(const cRef<cObj>& key, const cRef<cObj>& value, bool detach) {
    cAttrNode* n = find(key);
    if (n && !cat::is_void(n->valref()))
        return value && n->valref()->assign(*value);
    bool r = mapitem(key, value);
    if (detach && r) {
        // mapitem may just have created the node, so the earlier result cannot be used.
        n = find(key);
        return n && cat::detach(n->valref(), false);
    }
    return r;
}

// False is returned only for a void key. Deleting a key that is not in the table gives true.
bool cAttrHash::delitem(const cRef<cObj>& key) {
    if (cat::is_void(key))
        return false;
    delete find(key);
    return true;
}

bool cAttrHash::delitem(const std::string& key) {
    cTempKey<std::string> k(key);
    return delitem(k.ref());
}

// Stores the value without the checks of store: null and bad are kept as they are, and executables
// are neither named nor validated. With before given, the node is also moved in front of it.
cAttrNode* cAttrHash::insert(const cRef<cObj>& key, const cRef<cObj>& value, cAttrNode* before) {
    if (cat::is_void(key))
        return nullptr;
    cAttrNode* n = table::insert(key);
    n->value_ = value;
    n->map_ = this;
    if (before && before != n)
        n->insert_before(before);
    return n;
}

cAttrNode* cAttrHash::erase(const cRef<cObj>& key) {
    cAttrNode* n = find(key);
    if (!n)
        return nullptr;
    // The successor must be read while n is still linked. A null result means either that the key
    // was missing or that the last entry was removed.
    cAttrNode* after = next(n);
    delete n;
    return after;
}

// Moves the value to a node under the new key, at the old entry's place. An entry already under
// the new key loses its value and its place: with a, b, c in order, renaming a to c leaves c,
// holding a's value, and then b. Flags and anid of the old node are not carried over.
void cAttrHash::rename(const cRef<cObj>& old_key, const cRef<cObj>& new_key) {
    cAttrNode* o = find(old_key);
    if (!o || cat::is_void(new_key))
        return;
    cAttrNode* n = find(new_key);
    if (n == o)
        return;
    if (!n)
        n = table::insert(new_key);
    n->value_ = o->value_;
    n->map_ = this;
    cNode<cAttrNode>* after = o->next;
    // When n already follows o it is in the right place, and linking it before itself would damage
    // the list.
    if (after != n)
        n->insert_before(after);
    delete o;
}

// Walks the links from the start, so the cost grows with i.
cAttrNode* cAttrHash::findpos(unsigned i) const {
    if (i >= size())
        return nullptr;
    auto n = begin();
    while (i--)
        ++n;
    return n.element();
}

// Looks for the very same object, whereas findvalue accepts an equal one.
cAttrNode* cAttrHash::findvalref(const cObj* p) const {
    for (auto n = begin(); n != end(); ++n)
        if (n->valref().get() == p)
            return n.element();
    return nullptr;
}

cAttrNode* cAttrHash::findvalue(const cObj& v) const {
    for (auto n = begin(); n != end(); ++n)
        if (n->valref() && v.equal(*n->valref()))
            return n.element();
    return nullptr;
}

// The hash cannot tell a position, so the entries are compared one after another in link order.
int cAttrHash::posofkey(const cRef<cObj>& key) const {
    if (!key)
        return -1;
    int pos = 0;
    for (auto n = begin(); n != end(); ++n, ++pos)
        if (n->key && key->type_ptr() && key->type().hasheq(key, n->key))
            return pos;
    return -1;
}

int cAttrHash::posofkey(const std::string& key) const {
    cTempKey<std::string> k(key);
    return posofkey(k.ref());
}

bool cAttrHash::detach(const cRef<cObj>& key) {
    cAttrNode* n = find(key);
    return n && n->detach();
}

bool cAttrHash::detach(const std::string& key) {
    cAttrNode* n = find(key);
    return n && n->detach();
}

bool cAttrHash::detach(int key) {
    cAttrNode* n = find(key);
    return n && n->detach();
}

// Goes on after a failure so that the remaining entries are still detached. An empty table gives
// true.
bool cAttrHash::detach() {
    bool all = true;
    for (auto n = begin(); n != end(); ++n)
        if (!n->detach())
            all = false;
    return all;
}

void cAttrHash::flags(int f) {
    // Only the two lowest bits get through: 7 sets 3.
    for (auto n = begin(); n != end(); ++n)
        n->flags(f & 3);
}

// ---------------------------------------------------------------------------------------------
// Vector mode

bool cAttrHash::is_vector() const {
    // The keys must read 0, 1, 2 and so on in link order. Keys 0 and 2 fail at the second entry,
    // and an empty table passes.
    int i = 0;
    for (auto n = begin(); n != end(); ++n, ++i)
        if (cat::as_index(n->key) != i)
            return false;
    return true;
}

void cAttrHash::set_vector() {
    if (empty() || is_vector())
        return;
    // The values need holders of their own, because clear destroys the nodes that refer to them.
    std::vector<cRef<cObj>> values;
    values.reserve(size());
    for (auto n = begin(); n != end(); ++n)
        values.push_back(n->valref());
    clear();
    int k = 0;
    for (const cRef<cObj>& v : values) {
        cTempKey<int> key(k);
        // A refused value uses up no number: a, bad, b become 0 for a and 1 for b.
        if (mapitem(key.ref(), v))
            ++k;
    }
}

// Keys 3 and 7 give 8; no numeric keys, or only negative ones, give 0. The sum is done in 64 bits
// because adding 1 to INT_MAX would overflow an int, and the result is capped at INT_MAX.
int cAttrHash::after_last_index() const {
    std::int64_t last = -1;
    for (auto n = begin(); n != end(); ++n) {
        int i;
        if (cat::key_to_int(n->key, i))
            last = std::max<std::int64_t>(last, i);
    }
    return static_cast<int>(std::min<std::int64_t>(last + 1, INT_MAX));
}

bool cAttrHash::vect_append(const cRef<cObj>& value) {
    cTempKey<int> k(after_last_index());
    return mapitem(k.ref(), value);
}

// Adds a nil entry at the end, then moves the values back by one node from the end down to i,
// while the keys stay. Inserting x at 1 into a, b, c gives a, b, c, nil, then a, b, b, c, and
// finally a, x, b, c. Null or badfind erases position i instead.
bool cAttrHash::vect_insert(int i, const cRef<cObj>& value) {
    if (i < 0 || unsigned(i) > size())
        return false;
    if (!value || value.get() == cat::badfind().get())
        return vect_erase(i);
    if (value.get() == cat::bad().get())
        return false;
    {
        cTempKey<int> k(after_last_index());
        mapitem(k.ref(), cat::nil());
    }
    cAttrNode* last = static_cast<cAttrNode*>(end().link()->prev);
    // The size already includes the new entry, so this holds when i was the old size, and the
    // value simply fills that entry.
    if (unsigned(i) + 1 >= size()) {
        *last = value;
        return true;
    }
    cAttrNode* target = findpos(unsigned(i));
    for (cAttrNode* n = last; n != target;) {
        auto* before = static_cast<cAttrNode*>(n->prev);
        *n = before->valref();
        n = before;
    }
    *target = value;
    return true;
}

// Moves each later value one node forward and deletes the last node, so the numbering keeps no
// gap: erasing 1 from a, b, c leaves a and c under keys 0 and 1. A position past the end counts as
// done.
bool cAttrHash::vect_erase(int i) {
    if (i < 0)
        return false;
    cAttrNode* n = findpos(unsigned(i));
    if (!n)
        return true;
    for (cAttrNode* after = next(n); after; n = after, after = next(after))
        *n = after->valref();
    // The loop leaves n on the last node, whose value has already moved forward.
    delete n;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Orderings

bool keyord::operator()(const cAttrNode& a, const cAttrNode& b) const {
    return a.key && b.key && a.key->less(*b.key);
}

bool valord::operator()(const cAttrNode& a, const cAttrNode& b) const {
    // Maps sort before vectors and vectors before the rest. Two maps or two vectors are ordered by
    // their keys, and two values that are not containers by their own less.
    const cObj& va = a.value();
    const cObj& vb = b.value();
    if (!va.is_container() && !vb.is_container())
        return va.less(vb);
    const bool keyless = a.key && b.key && a.key->less(*b.key);
    if (va.is_map())
        return vb.is_map() ? keyless : true;
    if (va.is_vector())
        return vb.is_vector() ? keyless : !vb.is_map();
    return false;
}

bool obidord::operator()(const cAttrNode& a, const cAttrNode& b) const {
    return a.value().obid() < b.value().obid();
}

bool anidord::operator()(const cAttrNode& a, const cAttrNode& b) const {
    return a.anid() < b.anid();
}

// ---------------------------------------------------------------------------------------------
// Keys read as numbers and texts

namespace {
// The key's own value when it has the wanted type, else what the type's converter makes of it.
template <class T>
bool key_as(const cRef<cObj>& key, cTypeObj& type, T& out) {
    if (cat::is_void(key))
        return false;
    if (const T* v = cat::value_of<T>(*key)) {
        out = *v;
        return true;
    }
    cTypeObj::converter_fn f = type.converter(key->type());
    if (!f)
        return false;
    cObjD<T> tmp(&type);
    tmp.obid(0);
    cRef<cObj> src = key;
    if (!f(tmp, src))
        return false;
    // out is written only on success. after_last_index relies on the result for this, as it passes
    // a variable without a starting value.
    out = tmp.value();
    return true;
}
}  // namespace

bool cat::key_to_int(const cRef<cObj>& key, int& out) { return key_as(key, cat::type_int(), out); }

bool cat::key_to_string(const cRef<cObj>& key, std::string& out) {
    return key_as(key, cat::type_string(), out);
}
