// Objects that other objects refer to must outlive every use through those references.
#include <gtest/gtest.h>

#include <string>

#include "core/cattr.h"
#include "core/citer.h"
#include "core/cobj.h"
#include "core/cstd.h"
#include "core/ctype.h"

namespace {

int read(const char* text) {
    cRef<cObj> o;
    return cObj::readobj(text, o);
}

class ChoiceLifetime : public testing::Test {
protected:
    void TearDown() override { cat::typemap().datamap().delitem("K"); }
};

// A value of K kept in K's own choice list: replacing the list frees the value while the
// value follows the change.
TEST_F(ChoiceLifetime, ValueInsideItsOwnListSurvivesTheListsReplacement) {
    EXPECT_EQ(0, read("{ K = choice({h=1;}); }"));
    EXPECT_EQ(0, read("{ K = choice({a = K(h);}); }"));
    EXPECT_EQ(0, read("{ K = choice({b=1;}); }"));
    cRef<cObj> list = cat::find_type("K").tmember("choices");
    ASSERT_TRUE(list);
    EXPECT_EQ("b", cat::as_string(list->begin().key()));
}

}  // namespace
