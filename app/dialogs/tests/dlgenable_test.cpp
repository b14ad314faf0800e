#include "dialogs/dlgenable.h"

#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

class EnableTest : public DialogTest {};

// Every command that writes the project settings is off during either run; those with a
// modeless window are off while it exists; all but Title need a project.
TEST_F(EnableTest, Table) {
    struct Case {
        bool project, ana, output, open;
        const char* on;  // the enabled commands, in the order below
    };
    const Case cases[] = {
        {false, false, false, false, "Title"},
        {true, false, false, false, "Script Outdir Src Attr Alloc Anaopt Msg Pre Title"},
        {true, false, false, true, "Script Outdir Msg Title"},
        {true, true, false, false, ""},
        {true, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        load_project(nullptr);
        if (c.project)
            set_project_file("/p/manual.qlp");
        Qapp::ana_active = c.ana;
        Qapp::output_active = c.output;
        std::string on;
        auto add = [&](bool e, const char* name) {
            if (e)
                on += (on.empty() ? "" : " ") + std::string(name);
        };
        add(gOpenQLK_enabled(), "Script");
        add(gDefOutdir_enabled(), "Outdir");
        add(gDefSrc_enabled(c.open), "Src");
        add(gDefAttr_enabled(c.open), "Attr");
        add(gAnaAlloc_enabled(c.open), "Alloc");
        add(gAnaopt_enabled(c.open), "Anaopt");
        add(gMsgOptions_enabled(), "Msg");
        add(gAnaPre_enabled(c.open), "Pre");
        add(fDefTitle_enabled(), "Title");
        EXPECT_EQ(c.on, on);
    }
    Qapp::ana_active = false;
    Qapp::output_active = false;
}

}  // namespace
