/*
 * Checks how an attribute specification combines a fixed type, a default and the required or
 * implied state, and how maps and attribute sets apply it. The first tests cover the specification
 * alone, changed through its methods and by key. The map tests then attach specifications to keys
 * and show their effect on reading and writing. The last group builds types from specifications,
 * then creates, validates and assigns sets of them. Many checks compare object addresses, because
 * it matters whether a default is shared or copied.
 */
#include "core/cattspec.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cstd.h"
#include "core/ctype.h"
#include "kerneltest.h"

using namespace ktest;

namespace {

// The cast is unchecked, so the reference must be non-null and hold a map object. Attribute sets
// qualify too, as the dynamic_cast in CreateFillsAndFreezesTheKeys confirms.
cMapObj& as_map(const cRef<cObj>& r) { return static_cast<cMapObj&>(*r); }

// The flags as letters: T FIXTYPE, F FIXREF, D DEFAULT, R REQUIRED, I IMPLIED.
std::string flags(const cAttspec& s) {
    std::string out;
    if (s.is_fixtype())
        out += 'T';
    if (s.is_fixref())
        out += 'F';
    if (s.is_default())
        out += 'D';
    if (s.is_required())
        out += 'R';
    if (s.is_implied())
        out += 'I';
    return out;
}

cRef<cAttspec> spec(int f, cTypeObj* t = nullptr) { return cRef<cAttspec>(new cAttspec(f, t)); }
// With f left at 0 the default does not fix the type, so setting FIXED on spec_default(num(1))
// later gives FD and not TFD.
cRef<cAttspec> spec_default(const cRef<cObj>& def, int f = 0) {
    return cRef<cAttspec>(new cAttspec(def, f));
}

cRef<cObj> constant(const char* name) { return cat::constmap().datamap().getitem(name); }

// The entries of an attribute set (which is no container type) as {k=v, ...}.
std::string entries(const cRef<cObj>& set) {
    std::string out = "{";
    for (cIterObj it = set->begin(); it.valid(); ++it)
        out += (out.size() > 1 ? ", " : "") + it.key_as_string() + "=" + text(it.valref());
    return out + "}";
}

// REQUIRED, IMPLIED and DEFAULT exclude one another here. A default displaces REQUIRED, and with
// neither of them the specification falls back to IMPLIED. FIXTYPE needs a type and FIXREF needs a
// default, otherwise they are dropped.
TEST(Attspec, FlagsStayNormalised) {
    EXPECT_EQ(flags(*spec(0)), "I");
    cRef<cAttspec> r = spec(cAttspec::REQUIRED, &cat::type_int());
    EXPECT_EQ(flags(*r), "TR");
    r->set_default(num(3), false);
    EXPECT_EQ(flags(*r), "TD");
    r->set_flags(cAttspec::REQUIRED);
    EXPECT_EQ(flags(*r), "TD");

    cRef<cAttspec> q = spec(cAttspec::REQUIRED);
    q->set_flags(cAttspec::IMPLIED);
    EXPECT_EQ(flags(*q), "I");
    q->set_flags(cAttspec::REQUIRED | cAttspec::FIXREF | cAttspec::FIXTYPE);
    EXPECT_EQ(flags(*q), "R");

    cRef<cAttspec> f = spec_default(str("x"), cAttspec::FIXREF | cAttspec::FIXTYPE);
    EXPECT_EQ(flags(*f), "TFD");
    EXPECT_EQ(f->get_type(), &cat::type_string());
    f->set_default(cat::nil(), false);  // nil-typed: no change
    EXPECT_EQ(flags(*f), "TFD");
    // A null reference removes the default, unlike nil above. FIXREF goes with it and IMPLIED
    // returns, while the type stays fixed: TFD becomes TI.
    f->set_default(cRef<cObj>(), false);
    EXPECT_EQ(flags(*f), "TI");
    EXPECT_FALSE(f->get_default());

    EXPECT_EQ(flags(*spec_default(cRef<cObj>(), cAttspec::FIXTYPE)), "I");
    // The shared nil specification is the exception to the normalisation: it carries no flag, not
    // even IMPLIED.
    EXPECT_EQ(cAttspec::nilspec()->flags(), 0);
    EXPECT_EQ(cAttspec::nilspec().get(), cAttspec::nilspec().get());
}

// Keys are answered with shared objects, so the addresses must match. An unknown string key gives
// bad, whereas the int key gives badfind; a missing default reads as nil.
TEST(AttspecMethods, Getattr) {
    cRef<cObj> s = spec(cAttspec::REQUIRED, &cat::type_int());
    EXPECT_EQ((*s / "flag").get(), constant("REQUIRED").get());
    EXPECT_EQ((*s / "type").get(), static_cast<cObj*>(&cat::type_int()));
    EXPECT_EQ((*s / "default").get(), cat::nil().get());
    EXPECT_EQ((*s / "other").get(), cat::bad().get());
    EXPECT_EQ((*s / 1).get(), cat::badfind().get());
    EXPECT_EQ((*spec(0) / "flag").get(), constant("IMPLIED").get());
    cRef<cObj> five = num(5);
    cRef<cObj> d = spec_default(five, cAttspec::FIXREF);
    EXPECT_EQ((*d / "flag").get(), constant("FIXED").get());
    EXPECT_EQ((*d / "default").get(), five.get());
    EXPECT_EQ((*spec_default(five) / "flag").get(), cat::nil().get());
}

TEST(AttspecMethods, SetattrAndItsErrors) {
    const std::string type_error = " Error in setting attribute type: ";
    struct Case {
        int flags;
        cTypeObj* type;
        const char* key;
        cRef<cObj> value;
        bool ok;
        const char* want;    // the flags afterwards
        std::string report;  // after the setattr prefix
    };
    const Case cases[] = {
        {0, nullptr, "flag", constant("REQUIRED"), true, "R", ""},
        {cAttspec::REQUIRED, nullptr, "flag", constant("IMPLIED"), true, "I", ""},
        {0, nullptr, "flag", constant("FIXED"), false, "I", type_error + "niltype"},
        {0, nullptr, "flag", num(1), false, "I", type_error + "int"},
        {0, nullptr, "default", num(4), true, "TD", ""},
        {0, &cat::type_string(), "default", num(4), false, "TI", type_error + "int"},
        {0, nullptr, "default", cat::nil(), true, "I", ""},
        {0, nullptr, "type", str("int"), true, "TI", ""},
        {0, nullptr, "type", str("no_type"), false, "I", " Error in setting BAD type: no_type"},
        {0, nullptr, "type", cRef<cObj>(cat::type_double()), true, "TI", ""},
        {0, nullptr, "default", cat::bad(), false, "I", " Error in setting BAD attribute"},
        {0, nullptr, "width", num(1), false, "I", type_error + "int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.want);
        cRef<cObj> s = spec(c.flags, c.type);
        ErrorLog log;
        EXPECT_EQ(s->setattr(str(c.key), c.value), c.ok);
        EXPECT_EQ(flags(static_cast<cAttspec&>(*s)), c.want);
        if (c.report.empty())
            EXPECT_EQ(log.size(), 0u);
        else
            EXPECT_EQ(log.last(), "Setattr in object type 'attspec', key '" + std::string(c.key) +
                                      "': " + c.report);
    }

    cRef<cObj> d = spec_default(num(1));
    EXPECT_TRUE(d->setattr(str("flag"), constant("FIXED")));
    EXPECT_EQ(flags(static_cast<cAttspec&>(*d)), "FD");
    ErrorLog log;
    EXPECT_FALSE(d->setattr(str("type"), str("string")));
    EXPECT_EQ(log.last(), "Setattr in object type 'attspec', key 'type': " + type_error + "string");
    EXPECT_FALSE(d->setattr(num(1), num(2)));
    EXPECT_EQ(log.last(), "Setattr in object type 'attspec', key '1': " + type_error + "int");
    EXPECT_EQ(log.last_code(), 0x40020000u);
}

// The fixed type is held by plain pointer: a type that no registry keeps is refused.
TEST(AttspecMethods, SetattrRefusesATypeOutsideTheRegistry) {
    cRef<cObj> s = spec(0);
    cRef<cObj> anonymous = cat::typetype_choice().newobj();
    ASSERT_TRUE(anonymous && anonymous->is_type());
    const std::string shown = cat::as_text(anonymous);
    ErrorLog log;
    EXPECT_FALSE(s->setattr(str("type"), anonymous));
    EXPECT_EQ(log.last(), "Setattr in object type 'attspec', key 'type':  Error in setting BAD "
                          "type: " + shown);
    // Gives up the test's reference to the type. The specification must not have kept a pointer to
    // it after the refusal.
    anonymous = nullptr;
    EXPECT_EQ(flags(static_cast<cAttspec&>(*s)), "I");
    EXPECT_EQ((*s / "type").get(), cat::nil().get());

    // Once registered under its name, the same kind of type is taken.
    cRef<cObj> named = cat::typetype_choice().newobj();
    auto& type = static_cast<cTypeObj&>(*named);
    type.set_name("AttspecKinds");
    ASSERT_TRUE(cat::set_type(type, false));
    EXPECT_TRUE(s->setattr(str("type"), named));
    EXPECT_EQ((*s / "type").get(), named.get());
    cat::typemap().datamap().delitem("AttspecKinds");
}

// ---------------------------------------------------------------------------------------------
// Attspecs on a map

TEST(MapSpecs, GetattrOfMissingValues) {
    cRef<cObj> m = map();
    cRef<cObj> five = num(5);
    // set_attspec also creates an entry with the value nil for its key, as the dump below shows.
    // These nil entries are what counts as a missing value.
    as_map(m).set_attspec("r", spec(cAttspec::REQUIRED));
    as_map(m).set_attspec("i", spec(0));
    as_map(m).set_attspec("d", spec_default(five));
    as_map(m).datamap().mapitem("plain", num(1));
    EXPECT_EQ(dump(m), "{r=#nil, i=#nil, d=#nil, plain=1}");

    ErrorLog log;
    // Reading a nil entry depends on its specification: REQUIRED reports an error and gives bad,
    // IMPLIED gives nil silently, and DEFAULT gives the default object itself. A key without an
    // entry gives badfind and no report, which keeps the log at one.
    EXPECT_EQ((*m / "r").get(), cat::bad().get());
    EXPECT_EQ(log.last(), "REQUIRED attribute, key 'r' in object type 'map'  is missed");
    EXPECT_EQ(log.last_code(), 0x40040000u);
    EXPECT_EQ((*m / "i").get(), cat::nil().get());
    EXPECT_EQ((*m / "d").get(), five.get());
    EXPECT_EQ((*m / "absent").get(), cat::badfind().get());
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(as_map(m).attspec(str("plain")), cAttspec::nilspec());
    EXPECT_EQ(as_map(map()).attspec(str("r")), cAttspec::nilspec());
    {
        // While this log accepts errors, the same read goes on and ends in badfind instead of bad.
        ErrorLog accept(true);
        EXPECT_EQ((*m / "r").get(), cat::badfind().get());
    }
}

TEST(MapSpecs, SetattrChecks) {
    cRef<cObj> m = map();
    cRef<cObj> five = num(5);
    cRef<cObj> fixed = str("f");
    as_map(m).set_attspec("d", spec_default(five));
    as_map(m).set_attspec("f", spec_default(fixed, cAttspec::FIXREF));
    as_map(m).set_attspec("t", spec(cAttspec::REQUIRED, &cat::type_int()));
    as_map(m).setattr(str("d"), num(1));
    as_map(m).datamap().mapitem("f", fixed);

    ErrorLog log;
    EXPECT_TRUE(m->setattr(str("d"), cRef<cObj>()));
    EXPECT_EQ(as_map(m).datamap().getitem("d").get(), five.get());
    // A specified key whose entry is gone: the default replaces only.
    as_map(m).set_attspec("gone", spec_default(five));
    // set_attspec made an entry, so it is removed to leave the specification alone. The null
    // reference then fails without a report, which is why the log ends with three entries, not
    // four.
    as_map(m).datamap().delitem("gone");
    EXPECT_FALSE(m->setattr(str("gone"), cRef<cObj>()));

    // FIXREF compares identity, not content: the same object is accepted, another string with
    // equal text is refused.
    EXPECT_TRUE(m->setattr(str("f"), fixed));
    EXPECT_FALSE(m->setattr(str("f"), str("f")));
    EXPECT_EQ(log.last(), "FIXED REF attribute, key 'f' in object type 'map");
    EXPECT_EQ(as_map(m).datamap().getitem("f").get(), fixed.get());

    EXPECT_FALSE(m->setattr(str("t"), str("x")));
    EXPECT_EQ(log.last(), "FIXED TYPE attribute, key 't' in object type 'map");
    EXPECT_FALSE(m->setattr(str("t"), cRef<cObj>()));
    EXPECT_EQ(log.last(), "REQUIRED attribute, key 't' in object type 'map'  is missed");
    EXPECT_TRUE(m->setattr(str("t"), num(3)));
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(dump(m), "{d=5, f=f, t=3}");
}

// ---------------------------------------------------------------------------------------------
// Attribute-set types and attribute sets

// An attribute-set type with a REQUIRED "a" and a "b" defaulting to 5.
class SetType {
public:
    // The specifications are set on the type before a set is created, since newobj fills the set
    // from them. Without FIXREF, b receives a copy of its default.
    explicit SetType(const char* name) : type_(new cTypeObj(&cat::typetype_attlist(), name, nullptr)) {
        EXPECT_TRUE(type_->setattr(str("a"), cRef<cObj>(spec(cAttspec::REQUIRED))));
        EXPECT_TRUE(type_->setattr(str("b"), cRef<cObj>(spec_default(five))));
    }
    cTypeObj& operator*() const { return *type_; }
    cTypeObj* operator->() const { return type_.get(); }

    cRef<cObj> five = num(5);

private:
    cRef<cTypeObj> type_;
};

TEST(AttrSets, CreateFillsAndFreezesTheKeys) {
    SetType t("abset");
    EXPECT_EQ(t->type_ptr(), &cat::typetype_attlist());
    cRef<cObj> specs = t->tmember("attspec");
    EXPECT_EQ(as_map(specs).entrytype(), &cat::type_attspec());
    EXPECT_EQ(dump(specs).substr(0, 3), "{a=");
    EXPECT_FALSE(t->setattr(str("c"), num(1)));  // only attspecs

    cRef<cObj> s = t->newobj();
    ASSERT_NE(dynamic_cast<cMapObj*>(s.get()), nullptr);
    EXPECT_EQ(s->type_ptr(), &*t);
    // A new set already has the specified keys: a is REQUIRED without a value and stays nil, b
    // holds a copy of the default 5.
    EXPECT_EQ(entries(s), "{a=#nil, b=5}");
    cRef<cObj> b = as_map(s).datamap().getitem("b");
    EXPECT_NE(b.get(), t.five.get());
    EXPECT_TRUE(s->flags_of(cObjBase::f_constkeys));

    // Creation does not demand REQUIRED values; validate does, and fails until a is set.
    EXPECT_FALSE(cTomAttrset::validate(*s));
    EXPECT_TRUE(s->setattr(str("a"), str("x")));
    EXPECT_TRUE(cTomAttrset::validate(*s));
    EXPECT_EQ(s->call("validate").get(), cat::nil().get());

    ErrorLog log;
    EXPECT_FALSE(s->setattr(str("c"), num(1)));
    EXPECT_EQ(log.last(), "Setattr in object type 'abset', key 'c':   Flag of const key set offended");
    EXPECT_EQ(entries(s), "{a=x, b=5}");

    EXPECT_EQ(cTomAttrset::newobj(cRef<cObj>(cat::type_map())).get(), cat::bad().get());
}

TEST(AttrSets, AssignValidatesAndCopies) {
    SetType t("abset_assign");
    SetType other("abset_other");
    cRef<cObj> dst = t->newobj();
    cRef<cObj> src = t->newobj();
    cRef<cObj> b_before = as_map(dst).datamap().getitem("b");

    ErrorLog log;
    EXPECT_FALSE(dst->assign(*src));
    EXPECT_EQ(log.last(), "VALIDATE ERROR in method 'assign'");
    EXPECT_EQ(log.last_code(), 0x41000000u);

    src->setattr(str("a"), str("x"));
    src->setattr(str("b"), num(7));
    EXPECT_TRUE(dst->assign(*src));
    EXPECT_EQ(entries(dst), "{a=x, b=7}");
    // a was nil in dst and receives a new copy, while the existing b object is kept and its value
    // changed from 5 to 7, so references such as b_before stay current.
    EXPECT_NE(as_map(dst).datamap().getitem("a").get(), as_map(src).datamap().getitem("a").get());
    EXPECT_EQ(as_map(dst).datamap().getitem("b").get(), b_before.get());

    // Both types have the same keys, but assign goes by type identity. foreign also lacks a, and
    // the report shows that the type is checked first.
    cRef<cObj> foreign = other->newobj();
    EXPECT_FALSE(dst->assign(*foreign));
    EXPECT_EQ(log.last(), "Method 'assign' called from other type: abset_other");
}

TEST(AttrSets, FixrefDefaultsStayShared) {
    cRef<cTypeObj> t(new cTypeObj(&cat::typetype_attlist(), "fixset", nullptr));
    cRef<cObj> def = str("d");
    t->setattr(str("k"), cRef<cObj>(spec_default(def, cAttspec::FIXREF)));
    cRef<cObj> s = t->newobj();
    // FIXREF puts the default object itself into the set instead of a copy. With no REQUIRED key
    // the set is valid at once.
    EXPECT_EQ(as_map(s).datamap().getitem("k").get(), def.get());
    EXPECT_TRUE(cTomAttrset::validate(*s));
}

TEST(AttrSets, TypeAssignTakesAttspecs) {
    SetType t("abset_types");
    cRef<cObj> n = num(0);
    struct Count {
        static bool add(cObj& target) {
            ++static_cast<cObjD<int>&>(target).value();
            return true;
        }
    };
    // Counts the type's changed signal. n must read 1 after the assign, so the whole replacement
    // raises it once, not once per key.
    cObjSlot slot(*n, &Count::add, *t->force_changed_signal());
    cRef<cObj> c = spec(0);
    cRef<cObj> src = map_of({{"c", c}, {"x", num(1)}});
    EXPECT_TRUE(t->assign(*src));
    EXPECT_EQ(dump(t->tmember("attspec")).substr(0, 3), "{c=");
    EXPECT_EQ(as_map(t->tmember("attspec")).size(), 1);
    EXPECT_EQ((*t / "c").get(), c.get());
    EXPECT_TRUE(cat::is_equal(n, 1));
    // Assigned to itself it keeps its attspecs.
    EXPECT_TRUE(t->assign(*t));
    EXPECT_EQ(as_map(t->tmember("attspec")).size(), 1);
    cIterObj it = t->begin();
    EXPECT_EQ(it.key_as_string(), "c");
}

}  // namespace
