/*
 * Checks the file and folder choosers without a user. Where a dialog is run, its answer is queued
 * in cModalAnswers beforehand, and shown() afterwards tells what the chooser was asked to offer.
 * The other tests look at how initial names, flags and folders are stored.
 */
#include "cwin/choosers.h"

#include <gtest/gtest.h>

#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/modal.h"

namespace {

// By the end of a cancelled run the bound integer 12 has become an empty string. The second run
// starts from the path written into the attribute in between and replaces it with the chosen one.
TEST(FileDialog, AttributeIsRetypedOfferedAndWritten) {
    cRef<cMapObj> m(new cMapObj);
    (*m)["file"] = cat::make_valobj(12);
    cwFileDialog dlg(true, "qlp", "Projects|*.qlp||", nullptr);
    dlg.set_fileattr((*m)["file"]);
    cwin::cModalAnswers answers;
    answers.push(cwin::IDCANCEL);
    EXPECT_FALSE(dlg.domodal());
    EXPECT_EQ("", cat::as_string(*m / "file"));
    ASSERT_TRUE(cat::value_of<std::string>(*m / "file"));

    *cat::value_of<std::string>(*m / "file") = "/tmp/old.qlp";
    answers.push(cwin::IDOK, std::string("/tmp/chosen.qlp"));
    EXPECT_TRUE(dlg.domodal());
    EXPECT_EQ("/tmp/chosen.qlp", cat::as_string(*m / "file"));
    ASSERT_EQ(2u, answers.shown().size());
    EXPECT_EQ("/tmp/old.qlp", answers.shown()[1].value);
}

// With multiple selection the chooser offers several files and hands them back in its order;
// a bound attribute takes the first.
TEST(FileDialog, MultipleSelectionGivesEveryChosenFile) {
    cRef<cMapObj> m(new cMapObj);
    (*m)["file"] = cat::make_valobj("");
    cwFileDialog dlg(true, nullptr, "All|*.*||", nullptr);
    dlg.setflag(OFN_ALLOWMULTISELECT);
    dlg.set_fileattr((*m)["file"]);
    cwin::cModalAnswers answers;
    // Not in alphabetical order, so that sorted results would fail the test.
    answers.push_files(cwin::IDOK, {"/src/b.c", "/src/a.c", "/src/c.h"});
    ASSERT_TRUE(dlg.domodal());
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("files", answers.shown()[0].kind);
    EXPECT_EQ((std::vector<std::string>{"/src/b.c", "/src/a.c", "/src/c.h"}), dlg.files());
    EXPECT_EQ("/src/b.c", cat::as_string(*m / "file"));

    std::vector<std::string> paths;
    answers.push(cwin::IDCANCEL);
    EXPECT_FALSE(cwin::choose_files(cwin::cFileRequest{}, paths));
    EXPECT_TRUE(paths.empty());
}

TEST(FileDialog, OverlongInitialNameIsIgnored) {
    cwFileDialog dlg(false, nullptr, nullptr, nullptr);
    dlg.initialfile("a.txt");
    // The long name is refused whole, not cut short, and the earlier one stays.
    dlg.initialfile(std::string(2048, 'x').c_str());
    EXPECT_EQ("a.txt", dlg.buf());
    dlg.flags(0);
    // OFN_EXPLORER stays on even when the flags are set to 0.
    EXPECT_EQ(unsigned(OFN_EXPLORER), dlg.flags());
}

TEST(DirectoryDialog, InitialFolderLosesOneTrailingSeparator) {
    struct Case {
        const char* in;
        const char* want;
    };
    // A root keeps its separator, as it would no longer name the root without it; "/a//" becomes
    // "/a/", since one is taken, not both.
    const Case cases[] = {
        {"/", "/"}, {"/home/u/", "/home/u"}, {"/a//", "/a/"}, {"C:\\", "C:\\"},
        {"C:\\dir\\", "C:\\dir"}, {"", ""},
    };
    cwDirectoryDialog dlg(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ("Verzeichnis wählen", dlg.title());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // One dialog serves all cases, so the final empty folder must also replace the one before.
        dlg.initialdir(c.in);
        EXPECT_STREQ(c.want, dlg.initialdir());
    }
}

TEST(DirectoryDialog, CancelGivesTheInitialFolderBack) {
    cwDirectoryDialog dlg(nullptr, "Pick", nullptr, 0);
    dlg.initialdir("/srv/docs/");
    std::string heard;
    cFunctionSlot1<const char*, std::function<void(const char*)>> listen(
        [&heard](const char* f) { heard = f; });
    dlg.sig_folder.connect(listen);
    cwin::cModalAnswers answers;
    answers.push(cwin::IDCANCEL);
    EXPECT_FALSE(dlg.execute());
    // Cancel still fires sig_folder, with the initial folder as stored, without its trailing
    // slash.
    EXPECT_EQ("/srv/docs", heard);
    answers.push(cwin::IDOK, std::string("/srv/out"));
    EXPECT_TRUE(dlg.execute());
    EXPECT_EQ("/srv/out", dlg.folder());
    ASSERT_EQ(2u, answers.shown().size());
    EXPECT_EQ("folder", answers.shown()[0].kind);
    EXPECT_EQ("Pick", answers.shown()[0].text);
}

}  // namespace
