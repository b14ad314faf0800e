/*
 * Tests the options tree that set_project_defaults builds in the global Qapp::options. One test
 * compares the whole tree with a golden dump; the others look at value types, at paths that depend
 * on the program folder, and at repeated calls.
 */
#include "project/defaults.h"

#include <gtest/gtest.h>

#include "projtest.h"

namespace {

using projtest::dump;

class Defaults : public projtest::ProjectTest {};

TEST_F(Defaults, TreeEqualsTheGoldenTable) {
    set_project_defaults();
    EXPECT_EQ(dump(cRef<cObj>(Qapp::options)), projtest::golden("defaults.txt"));
}

TEST_F(Defaults, ValueTypes) {
    set_project_defaults();
    cRef<cObj> order = Qapp::options.getattrp("ana/alloc/order");
    ASSERT_TRUE(order);
    // Comparing addresses checks for the same type object, which a comparison of printed values
    // could not show.
    EXPECT_EQ(&order->type(), &cat::type_vector());
    EXPECT_EQ(&(*order / 7)->type(), &cat::type_int());
    cRef<cObj> text = Qapp::options.getattrp("attr/UNITTYPE/valpre/text");
    ASSERT_TRUE(text);
    EXPECT_EQ(&text->type(), &gstrlist_type());
    EXPECT_EQ(cat::value_of<gStrList>(text)->size(), 1u);
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("rtf/indexsep")), "\\:");
}

TEST_F(Defaults, FollowTheProgramFolder) {
    set_program_folder("/usr/lib/ql");
    set_project_defaults();
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("htm/helpers_dir")), "/usr/lib/ql/htm_helpers");
    // set_program_folder appends ini for the settings folder, so this path lies below ini while
    // the helpers folder does not.
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("hlp/hpj")), "/usr/lib/ql/ini/hlp.hpj");
    EXPECT_EQ(default_htm_qlt_path(), "/usr/lib/ql/ini/htm.qlt");
}

TEST_F(Defaults, ReplaceThePreviousProjectInTheSameTree) {
    set_project_defaults();
    const std::string once = dump(cRef<cObj>(Qapp::options));
    Qapp::options["atc_title"] = cat::make_valobj("Old");
    Qapp::options.submap("cppmacros")["M"] = cat::make_valobj(1);
    Qapp::options.submap("ana")["tab_width"] = cat::make_valobj(8);
    const cMapObj* before = &Qapp::options;
    set_project_defaults();
    set_project_defaults();
    EXPECT_EQ(&Qapp::options, before);
    // The title, the macro and the tab width set above must be gone, and the second call in a row
    // must add nothing.
    EXPECT_EQ(dump(cRef<cObj>(Qapp::options)), once);
    // Reading a missing key makes nothing.
    EXPECT_TRUE(cat::is_void(Qapp::options / "nothere"));
    EXPECT_TRUE(cat::is_void(*(Qapp::options / "ana") / "nothere"));
    EXPECT_EQ(dump(cRef<cObj>(Qapp::options)), once);
}

}  // namespace
