// Pictures of every dialog of the source patterns, target formats, help map files, program
// options and About, for a reader to look at.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTabWidget>

#include "cfguitest.h"
#include "dialogs/about_ui.h"
#include "dialogs/helpmap_ui.h"
#include "dialogs/keywords_ui.h"
#include "dialogs/progopts_ui.h"
#include "dialogs/srcpat_ui.h"
#include "dialogs/targetfmt_ui.h"

namespace {

using cfguitest::flush;
using cfguitest::save_picture;
using cfguitest::with_modal;

// Gives the dialogs a project file in the test's own temporary folder.
class ScreensTest : public cfgtest::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        set_project_file(gPathstring(dir.file("p.qlp").c_str()));
    }
};

// Saves one picture for each tab, numbered from 1, as in "srcpat_1.png". The sheet must have been
// executed, since the frame is needed. Events are processed after each switch so that the new page
// is laid out before it is saved.
void save_sheet(cwDiasheet& sheet, const char* stem) {
    QDialog* frame = sheet.frame();
    ASSERT_NE(nullptr, frame);
    frame->resize(640, 520);
    QCoreApplication::processEvents();
    for (int i = 0; i < sheet.tabs()->count(); ++i) {
        sheet.tabs()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        save_picture(frame, (std::string(stem) + "_" + std::to_string(i + 1) + ".png").c_str());
    }
}

TEST_F(ScreensTest, EveryDialog) {
    {
        // Built as modeless, so execute returns at once and the tabs can be pictured from here.
        // Cancel closes the sheet, and the flush carries out its deferred deletion before the next
        // one opens.
        cRef<cwDiasheet> sheet(new gSrcpatSheet(false));
        sheet->execute();
        save_sheet(*sheet, "srcpat");
        sheet->do_sheetcommand(cwin::IDCANCEL);
        flush();
    }
    {
        cRef<cwDiasheet> sheet(new gTargetSheet(false));
        sheet->execute();
        save_sheet(*sheet, "targetfmt");
        sheet->do_sheetcommand(cwin::IDCANCEL);
        flush();
    }
    struct Modal {
        const char* file;
        std::function<void()> run;
    };
    // Declared outside the table because the first entry holds a reference to it.
    gKwdDialog kwd;
    kwd.caption = "Change Keyword for @comment";
    kwd.keyword = "See also";
    kwd.separators = ":";
    const Modal modals[] = {
        {"keyword.png", [&kwd] { run_kwd_dialog(kwd); }},
        {"helpmap.png", [] { gDiaHM d; d.execute(); }},
        {"progopts.png", [] { gDiaExtraOptWnd d; d.execute(); }},
        {"about.png", [] { run_about_dialog(); }},
    };
    for (const Modal& m : modals) {
        SCOPED_TRACE(m.file);
        // The run call blocks in the dialog's own event loop, so the action is queued beforehand.
        // Its final reject ends that loop; without it the test would hang.
        with_modal(
            [&m](QWidget* w) {
                QCoreApplication::processEvents();
                save_picture(w, m.file);
                static_cast<QDialog*>(w)->reject();
            },
            m.run);
    }
    flush();
}

}  // namespace
