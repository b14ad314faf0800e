/*
 * Checks the string list as a value type of the object system: found by name, created empty,
 * written, read, compared and assigned through cObj. A cObjD holds a list of its own, while a
 * cObjDR refers to a list elsewhere, so assigning to it changes the caller's variable. Reads and
 * assignments that do not fit must leave the old value as it was.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "baslen/gstrlist.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/ctype.h"
#include "core/cvop.h"

namespace {

gStrList sample() {
    gStrList l;
    l.push_back(gString("a"));
    l.push_back(gString("b\"c"));
    l.push_back(gString("back\\slash"));
    return l;
}

TEST(GStrListType, RegisteredUnderItsName) {
    cTypeObj& t = gstrlist_type();
    EXPECT_EQ("gstrlist", t.name());
    // Addresses are compared, since there must be one type object however it is reached.
    EXPECT_EQ(&t, &cat::find_type("gstrlist"));
    EXPECT_EQ(&t, &gstrlist_type());
    cRef<cObj> fresh = t.newobj();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(&t, fresh->type_ptr());
    EXPECT_TRUE(cat::value_of<gStrList>(fresh)->empty());
}

TEST(GStrListType, WriteAndReadBack) {
    cRef<cObj> value(new cObjD<gStrList>(sample()));
    std::ostringstream os;
    ASSERT_TRUE(value->write(os));
    EXPECT_EQ(" \"a\" \"b\\\"c\" \"back\\\\slash\" ", os.str());

    cRef<cObj> back = gstrlist_type().newobj();
    std::istringstream is(os.str());
    ASSERT_TRUE(back->read(is));
    EXPECT_EQ(sample(), *cat::value_of<gStrList>(back));
    EXPECT_TRUE(value->equal(*back));

    std::ostringstream typed;
    ASSERT_TRUE(value->writeobj(typed));
    // writeobj puts the type's name and brackets around the text that write gives.
    EXPECT_EQ("gstrlist( \"a\" \"b\\\"c\" \"back\\\\slash\" )", typed.str());

    std::istringstream broken(" \"a\" \"open");
    cRef<cObj> untouched(new cObjD<gStrList>(sample()));
    EXPECT_FALSE(untouched->read(broken));
    // The first entry could be read before the unclosed one failed, but the value must not be left
    // half replaced.
    EXPECT_EQ(sample(), *cat::value_of<gStrList>(untouched));
}

TEST(GStrListType, AssignSharesEntriesAndRefusesOtherTypes) {
    cRef<cObj> source(new cObjD<gStrList>(sample()));
    gStrList target;
    cObjDR<gStrList> ref(target);
    EXPECT_TRUE(ref.assign(*source));
    EXPECT_EQ(sample(), target);
    EXPECT_EQ(cat::value_of<gStrList>(source)->front(), target.front());

    gStrList keep = sample();
    cObjDR<gStrList> keep_ref(keep);
    // A string object is refused, also by equal below. For nil only the unchanged list is checked,
    // not the return value.
    EXPECT_FALSE(keep_ref.assign(*cat::make_valobj("text")));
    keep_ref.assign(*cat::nil());
    EXPECT_EQ(sample(), keep);
    EXPECT_FALSE(source->equal(*cat::make_valobj("text")));
}

TEST(GStrListType, SettingReadThroughReference) {
    cRef<cObj> settings(new cMapObj());
    (*settings)["exts"] = cRef<cObj>(new cObjD<gStrList>(sample()));
    gStrList got;
    cObjDR<gStrList> ref(got);
    // The list in the map reaches got through the reference object.
    EXPECT_TRUE(ref.assign(*(*settings)["exts"].getattr()));
    EXPECT_EQ(sample(), got);
    gStrList unchanged = sample();
    cObjDR<gStrList> missing(unchanged);
    // The key was never set, so the variable keeps what it held before, which makes it usable as a
    // default.
    missing.assign(*(*settings)["nothing"].getattr());
    EXPECT_EQ(sample(), unchanged);
}

}  // namespace
