#include "core/cattrfile.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "core/cstd.h"
#include "testsupport.h"

namespace {

std::string text_of(const cObj& o) {
    std::ostringstream os;
    o.writeobj(os);
    return os.str();
}

TEST(AttrFile, Scratch) {
    cRef<cObj> o;
    const char* in =
        "// Platform Orvanta(R), Attributes version 2.0\n// x\n\n"
        "{\n  a= 1; \n  b= {\n      x= 0x1F; \n      y= 7u; \n  }; \n  c= #cRef(/b); \n"
        "  v= [1, 2, 2, ]; \n  s= <1, 2, 2, >; \n  f= 1.50000f; \n  d= 2.5; \n  t= #true; \n"
        "  str= \"q\\\"b\\\\s\\'\"; // note\n}";
    EXPECT_EQ(0, cObj::readobj(in, o));
    ASSERT_TRUE(o);
    std::fprintf(stderr, "%s\n", text_of(*o).c_str());
}

}  // namespace
