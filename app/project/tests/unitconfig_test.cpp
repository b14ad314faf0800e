#include "project/unitconfig.h"

#include <gtest/gtest.h>

#include "ana/names.h"
#include "projtest.h"

namespace {

using projtest::dump;

class UnitConfig : public projtest::ProjectTest {};

const char* const default_table =
    "class/@description: int 110\n"
    "class/@declaration: int 11\n"
    "class/@heritage: int 11\n"
    "function/@description: int 110\n"
    "function/@declaration: int 11\n"
    "function/@parameter: int 0\n"
    "function/@return: int 0\n"
    "member/@description: int 110\n"
    "member/@declaration: int 11\n"
    "method/@description: int 110\n"
    "method/@declaration: int 11\n"
    "method/@parameter: int 0\n"
    "method/@return: int 0\n"
    "event/@description: int 110\n"
    "event/@declaration: int 11\n"
    "property/@description: int 110\n"
    "property/@declaration: int 11\n"
    "type/@description: int 110\n"
    "type/@declaration: int 11\n"
    "var/@description: int 110\n"
    "var/@declaration: int 11\n"
    "unit/@description: int 110\n"
    "unit/@declaration: int 11\n";

TEST_F(UnitConfig, NewProjectGetsTheDefaultTable) {
    EXPECT_EQ(dump(Qapp::options / "unitconfig"), default_table);
    EXPECT_TRUE((Qapp::options.submap("ana") / "srcpat_unit")->is_map());
    EXPECT_EQ(Qapp::options.submap("ana").submap("srcpat_subentry").size(), 7);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UnitConfig, FurtherUnitTypesGetTheLastRow) {
    Qapp::options["unitconfig"] = cRef<cObj>();
    Qapp::options.getattrp("attr/UNITTYPE/valpre")->setattr(cat::make_valobj("macro"),
                                                           cat::make_valobj("m"));
    init_unitconfig();
    EXPECT_EQ(dump(*(Qapp::options / "unitconfig") / "macro"),
              "@description: int 110\n@declaration: int 11\n");
}

TEST_F(UnitConfig, PresentTablesKeepTheirContents) {
    Qapp::options["unitconfig"] = cRef<cObj>(new cMapObj());
    cMapObj& ana = Qapp::options.submap("ana");
    ana.submap("srcpat_subentry").clear();
    ana["srcpat_unit"] = cat::make_valobj("not a map");
    init_unitconfig();
    EXPECT_EQ(dump(Qapp::options / "unitconfig"), ": map {}\n");
    EXPECT_EQ(ana.submap("srcpat_subentry").size(), 0);
    EXPECT_EQ(ana.submap("srcpat_unit").size(), 10);
    EXPECT_FALSE(project_modified());
}

TEST_F(UnitConfig, UndefinedSubentriesAreRemovedWithAMessage) {
    cMapObj& cls = Qapp::options.submap("unitconfig").submap("class");
    cls["@author"] = cat::make_valobj(0);
    cls["@since"] = cat::make_valobj(1);
    Qapp::options.submap("unitconfig")["broken"] = cat::make_valobj(3);
    EXPECT_FALSE(check_unitconfig());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "Configuration of unittype class has a subentry @author \nthat does not exist! "
              "\nIt is deleted now.");
    EXPECT_EQ(boxes[0].icon, shell::Icon::stop);
    EXPECT_EQ(boxes[0].buttons, shell::Buttons::ok);
    EXPECT_NE(boxes[1].text.find("subentry @since "), std::string::npos);
    EXPECT_EQ(dump(*(Qapp::options / "unitconfig") / "class"),
              "@description: int 110\n@declaration: int 11\n@heritage: int 11\n");
    EXPECT_TRUE(project_modified());
    boxes.clear();
    EXPECT_TRUE(check_unitconfig());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UnitConfig, FlagDigitsAsReadersTakeThem) {
    struct Case { int code; bool required, automatic, verbatim; };
    for (const Case& c : {Case{11, false, true, true}, Case{110, true, true, false},
                          Case{0, false, false, false}, Case{111, true, true, true}}) {
        EXPECT_EQ(unitconfig_fill_out(c.code), c.required) << c.code;
        EXPECT_EQ(unitconfig_automatic(c.code), c.automatic) << c.code;
        EXPECT_EQ(unitconfig_verbatim(c.code), c.verbatim) << c.code;
    }
}

}  // namespace
