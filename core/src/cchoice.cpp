// Choice values and the methods of the choice types and of the meta type "choice".
#include "core/citer.h"

#include "core/cattr.h"
#include "core/cexe.h"
#include "core/cmap.h"
#include "core/csigobj.h"
#include "core/ctype.h"
#include "core/cvop.h"

// ---------------------------------------------------------------------------------------------
// Choice values

cChoiceVal::cChoiceVal(cTypeObj* t, bool follow) : cIterObj(t ? t : &cat::type_nil()) {
    // update() loads the type's list first, because setpos(0) needs a list in which to select the
    // first entry.
    update();
    setpos(0);
    // The base was given the nil type in place of a null t, so t is tested again here: neither a
    // missing type nor the nil type is followed.
    if (follow && t && t != &cat::type_nil())
        this->follow(*t, "updatefromtype");
}

cChoiceVal::cChoiceVal(const std::string& type_name, const char* choice)
    : cIterObj(&cat::find_type(type_name)) {
    update();
    if (choice)
        setkey(std::string(choice));
    else
        setpos(0);
}

// The iterator of the source is not copied. The list is read afresh from the type and the entry is
// found again by its key; an invalid source leaves the position where update() put it. The copy
// does not follow the type.
cChoiceVal::cChoiceVal(const cChoiceVal& o)
    : cIterObj(o.type_ptr() ? o.type_ptr() : &cat::type_nil()) {
    update();
    if (o.valid())
        setkey(o.key());
}

cChoiceVal::~cChoiceVal() = default;

cChoiceVal& cChoiceVal::operator=(const std::string& key) {
    cRef<cObj> v = cat::make_valobj(key);
    assign(*v);
    return *this;
}

cChoiceVal& cChoiceVal::operator=(const char* key) {
    cRef<cObj> v = cat::make_valobj(key);
    assign(*v);
    return *this;
}

// The number is boxed and assigned like a text key. Where m_assign handles it, 2 therefore selects
// the entry whose key is 2, not the entry at position 2.
cChoiceVal& cChoiceVal::operator=(int key) {
    cRef<cObj> v = cat::make_valobj(key);
    assign(*v);
    return *this;
}

// Brings the value in line with the list its type holds now. The selection is kept by key, not by
// position: if "b" was at position 1 and the new list has it at 3, the value moves to 3.
bool cChoiceVal::update() {
    // A value may be an entry of its own type's list: dropping that list must not end the
    // value before this call does.
    const cRef<cObj> keep(*this);
    cRef<cObj> c = type_ptr() ? type().tmember("choices") : cRef<cObj>();
    if (cat::is_void(c))
        c = nullptr;
    // Lists are compared by identity, so an edit inside the same list does not enter this branch
    // and is left to cIterObj::update().
    if (c.get() != choices_.get()) {
        // The key has to be read before choices_ and the iterator are replaced, since it belongs
        // to the old position.
        const cRef<cObj> k = valid() ? key() : cRef<cObj>();
        choices_ = c;
        cIterObj::operator=(c ? c->begin() : cIterObj());
        if (!cat::is_bad(k)) {
            if (hash())
                setkey(k);
        } else {
            // Without an earlier key nothing is selected here; constructors that want the first
            // entry call setpos(0) after update().
            setpos(-1);
        }
    }
    return cIterObj::update();
}

// ---------------------------------------------------------------------------------------------
// Methods of the choice types, for their values

namespace {
cChoiceVal* as_choice(cObj& o) { return dynamic_cast<cChoiceVal*>(&o); }
// Gives null when the key does not hold a string, which getattr and setattr of the values treat as
// an unknown name.
const std::string* key_name(const cRef<cObj>& key) { return cat::value_of<std::string>(key); }
cTypeObj* as_type(cObj& o) { return o.is_type() ? static_cast<cTypeObj*>(&o) : nullptr; }
}  // namespace

cRef<cObj> cTomChoiceVal::newobj(cRef<cObj> type) {
    cTypeObj* t = type ? as_type(*type) : nullptr;
    return t ? cRef<cObj>(new cChoiceVal(t, true)) : cat::bad();
}

bool cTomChoiceVal::m_assign(cObj& self, cRef<cObj>& src) {
    cChoiceVal* cv = as_choice(self);
    if (!cv)
        return false;
    // The key must be looked up in the current list, so the value is refreshed before setkey().
    cv->update();
    cRef<cObj> key = src;
    // An iterator, and so another choice value, hands over its key instead of itself. Values whose
    // lists are ordered differently can thus be assigned to each other.
    if (auto* it = dynamic_cast<cIterObj*>(src.get()))
        key = it->key();
    cv->setkey(key);
    return true;
}

cRef<cObj> cTomChoiceVal::getattr(cRef<cObj> self, cRef<cObj> key) {
    cChoiceVal* cv = self ? as_choice(*self) : nullptr;
    const std::string* name = key_name(key);
    if (!cv || !name)
        return cat::bad();
    cv->update();
    if (*name == "key")
        return cv->valid() ? cv->key() : cat::bad();
    if (*name == "pos")
        return cat::make_valobj(cv->pos());
    if (*name == "value")
        return cv->valref();
    if (*name == "choices")
        return cv->type().tmember("choices");
    return cat::bad();
}

// Only "value" can be written. The write goes to the type under the current key, so it changes the
// shared list entry and not just this value; without a valid position there is no key to write to.
bool cTomChoiceVal::setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cChoiceVal* cv = as_choice(self);
    const std::string* name = key_name(key);
    if (!cv || !name || *name != "value")
        return false;
    cv->update();
    if (!cv->valid())
        return false;
    const cRef<cObj> current = cv->key();
    return cv->type().setattr(current, value);
}

// ---------------------------------------------------------------------------------------------
// Methods of the meta type "choice", for the choice types

cRef<cObj> cTomChoice::newobj(cRef<cObj>) {
    return cRef<cObj>(new cTypeObj(&cat::typetype_choice(), nullptr, nullptr));
}

// Equips a new choice type with the methods its values use. Comparison is taken from the
// iterators, and each type gets a "changed" signal object of its own.
bool cTomChoice::create(cObj& self) {
    cTypeObj* t = as_type(self);
    if (!t)
        return false;
    t->set_tmember("newobj", cat::exe_member(&cTomChoiceVal::newobj));
    t->set_tmember("assign", cat::exe_member(&cTomChoiceVal::m_assign));
    t->set_tmember("getattr", cat::exe_member(&cTomChoiceVal::getattr));
    t->set_tmember("setattr", cat::exe_member(&cTomChoiceVal::setattr));
    t->set_tmember("equal", cat::exe_member(&cTomIterator::m_equal));
    self.set_omember("changed", cRef<cObj>(new cSignalObj));
    return true;
}

// The key "choices" names the list itself, and other keys are looked up in that list. A type
// without a list answers badfind(), a non-type bad().
cRef<cObj> cTomChoice::getattr(cRef<cObj> self, cRef<cObj> key) {
    cTypeObj* t = self ? as_type(*self) : nullptr;
    if (!t)
        return cat::bad();
    cRef<cObj> list = t->tmember("choices");
    if (cat::is_equal(key, "choices"))
        return list;
    return list ? list->getattr(key) : cat::badfind();
}

bool cTomChoice::setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    cTypeObj* t = as_type(self);
    if (!t)
        return false;
    bool ok = true;
    if (cat::is_equal(key, "choices")) {
        t->set_tmember("choices", value);
    } else {
        cRef<cObj> list = t->tmember("choices");
        // The list is made on demand: setting "red" on a type without one first creates an empty
        // map, stores it in the type, and then adds "red" to it.
        if (cat::is_void(list)) {
            list = cRef<cObj>(new cMapObj);
            t->set_tmember("choices", list);
        }
        ok = list->setattr(key, value);
    }
    // Signalled only after the write, so that listeners see the new state; an entry refused by the
    // list raises no signal.
    if (ok)
        self.changed();
    return ok;
}

cRef<cObj> cTomChoice::iterobj(cRef<cObj> self) {
    cRef<cObj> list = self ? *self / "choices" : cRef<cObj>();
    return list ? list->iterobj() : cat::bad();
}

bool cTomChoice::m_append(cObj& self, cRef<cObj>& value) {
    cRef<cObj> list = self / "choices";
    if (!cat::is_void(list))
        list->append(value);
    return true;
}

// These are the methods of the meta type, one level above those set in create(): newobj here makes
// a choice type, whereas the newobj set by create() makes a value of such a type.
void cTomChoice::init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&cTomChoice::newobj));
    t.set_tmember("create", cat::exe_member(&cTomChoice::create));
    t.set_tmember("setattr", cat::exe_member(&cTomChoice::setattr));
    t.set_tmember("getattr", cat::exe_member(&cTomChoice::getattr));
    t.set_tmember("iterobj", cat::exe_member(&cTomChoice::iterobj));
    t.set_tmember("append", cat::exe_member(&cTomChoice::m_append));
}
