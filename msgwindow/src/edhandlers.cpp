// The editor's menu handlers, registered by class name for the menu files.
#include <QMdiArea>

#include "baslen/errtag.h"
#include "baslen/qapp.h"
#include "core/cvop.h"
#include "cwin/mainframe.h"
#include "cwin/menuhandler.h"
#include "cwin/modal.h"
#include "cwin/window.h"
#include "msgwindow/editor.h"

namespace {

// "*.c;*.h" of the project's extension list "c; h" (the analysis's setting `key`), else of
// `fallback`.
std::string project_masks(const char* key, const char* fallback) {
    std::string list;
    const cRef<cObj> ana = Qapp::options / "ana";
    if (!ana || cat::is_bad(ana) || !cat::convert_value(*ana / key, list))
        list = fallback;
    std::string masks;
    std::string ext;
    for (const char c : list + ";") {
        if (c != ';' && c != ',' && c != ' ' && c != '\t' && c != '|') {
            ext += c;
            continue;
        }
        if (ext.empty())
            continue;
        masks += (masks.empty() ? "*." : ";*.") + (ext.front() == '.' ? ext.substr(1) : ext);
        ext.clear();
    }
    return masks;
}

// The project's sources and scripts first: the files a user of a project opens.
std::string open_filter() {
    const std::string cpp = project_masks("cpp_ext", "c; cpp; cxx; h; hpp; hxx");
    const std::string pas = project_masks("pas_ext", "p; pas");
    const std::string all = cpp + (cpp.empty() || pas.empty() ? "" : ";") + pas + ";*.qlk";
    std::string filter = "Project Files (" + all + ")|" + all + "|";
    if (!cpp.empty())
        filter += "C/C++ Files (" + cpp + ")|" + cpp + "|";
    if (!pas.empty())
        filter += "Pascal Files (" + pas + ")|" + pas + "|";
    return filter + "Scripts (*.qlk)|*.qlk|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
}

cwEditDocu* edit_doc(cDocT<cwEditData>* doc) { return dynamic_cast<cwEditDocu*>(doc); }

class edNew : public cMenuHandlerBase {
public:
    int OnCommand() override {
        if (auto* doc = dynamic_cast<cwEditDocu*>(ed_template()->OpenDocumentFile(nullptr))) {
            doc->set_data(cRef<cwEditData>(new cwEditData));
            doc->SetTitle("Text" + std::to_string(++count_));
        }
        return 1;
    }

private:
    // New documents are named as the template's document name says: "Text1", "Text2", ...
    static inline int count_ = 0;
};

class edOpen : public cMenuHandlerBase {
public:
    int OnCommand() override {
        std::string folder = GetParameters();
        folder.erase(0, folder.find_first_not_of(' ') == std::string::npos
                            ? folder.size()
                            : folder.find_first_not_of(' '));
        // Without a folder of its own the chooser starts in the project's.
        if (folder.empty())
            folder = Qapp::project_dir();
        std::string name;
        if (ed_file_dialog(false, "Open File", open_filter(), name, folder))
            open_file(name.c_str());
        return 1;
    }
    // Only the first of its chain opens, so that a file is never opened twice.
    int OnDropFile(const char* file, const cPoint&) override {
        cHandlerList* chain = list();
        if (!chain)
            return 0;
        for (cHandler* h = chain->begin(); h != chain->end(); h = h->next())
            if (dynamic_cast<edOpen*>(h)) {
                if (h != this)
                    return 0;
                break;
            }
        if (!cwEditData::testfile(file))
            return 0;
        return open_file(file) ? 1 : 0;
    }
};

class edSave : public cMenuHandlerT<cwEditData> {
public:
    int OnCommand() override {
        cwEditDocu* d = edit_doc(doc());
        if (!d)
            return 1;
        const std::string path = d->GetPathName();
        if (readonly_error(path.c_str(), "Cannot write\nFile '%s' is read-only"))
            return 1;
        if (!d->OnSaveDocument(path.c_str()) && d->write_failed())
            cwin::message_box(d->write_error(path).c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
        return 1;
    }
};

class edSaveAs : public cMenuHandlerT<cwEditData> {
public:
    int OnCommand() override {
        cwEditDocu* d = edit_doc(doc());
        if (!d)
            return 1;
        std::string name = d->GetPathName();
        if (!d->saveasdialog(name))
            return 1;
        if (readonly_error(name.c_str(), "Cannot write\nFile '%s' is read-only"))
            return 1;
        if (!d->OnSaveDocument(name.c_str()) && d->write_failed())
            cwin::message_box(d->write_error(name).c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
        return 1;
    }
};

class edNewView : public cMenuHandlerT<cwEditData> {
public:
    int OnCommand() override {
        cDocT<cwEditData>* d = doc();
        auto* main = dynamic_cast<cMainFrame*>(cwin::main_window());
        if (!d || !main)
            return 1;
        auto* view = new cwEditView(d);
        view->OnUpdate();
        auto* frame = new cwEditFrame(ed_template(), view);
        main->mdiArea()->addSubWindow(frame);
        for (cViewBase* v : d->views())
            if (v->frame())
                v->frame()->OnUpdateFrameTitle(true);
        frame->show();
        main->mdiArea()->setActiveSubWindow(frame);
        return 1;
    }
};

class edOk : public cMenuHandlerT<cwEditData> {
public:
    int OnCommand() override {
        if (auto* v = dynamic_cast<cwEditView*>(view()))
            v->docommand(1);
        return 1;
    }
};

class edCancel : public cMenuHandlerT<cwEditData> {
public:
    int OnCommand() override {
        if (auto* v = dynamic_cast<cwEditView*>(view()))
            v->docommand(2);
        return 1;
    }
};

// Asks for every document with edits before it goes; a cancel stops there.
class edCloseAll : public cMenuHandlerBase {
public:
    int OnCommand() override {
        for (cMdiTemplate* t : {ed_template(), ed_template_sb()}) {
            const std::list<cDoc*> docs = t->documents();
            for (cDoc* d : docs) {
                bool ok = true;
                d->startsave.emit(ok);
                if (!ok || !d->SaveModified())
                    return 1;
                d->setmodified_title(false);
                for (cViewBase* v : d->views())
                    if (v->frame())
                        v->frame()->deleteLater();
            }
        }
        return 1;
    }
    int OnUpdateCommand() override {
        return ed_template()->documents().empty() && ed_template_sb()->documents().empty() ? 0 : 1;
    }
};

class edErrBase : public cMenuHandlerBase {
public:
    int OnUpdateCommand() override { return Msg::cur_errtaglist().empty() ? 0 : 1; }
};

class edNextErr : public edErrBase {
public:
    int OnCommand() override {
        Msg::cur_errtaglist().goto_inputkey(gErrTagList::key_f4);
        return 1;
    }
};

class edPrevErr : public edErrBase {
public:
    int OnCommand() override {
        Msg::cur_errtaglist().goto_inputkey(-gErrTagList::key_f4);
        return 1;
    }
};

class edFirstErr : public edErrBase {
public:
    int OnCommand() override {
        Msg::cur_errtaglist().set_begin();
        return 1;
    }
};

cStdNew<cMenuHandlerBase, edNew> new_edNew("edNew");
cStdNew<cMenuHandlerBase, edOpen> new_edOpen("edOpen");
cStdNew<cMenuHandlerBase, edSave> new_edSave("edSave");
cStdNew<cMenuHandlerBase, edSaveAs> new_edSaveAs("edSaveAs");
cStdNew<cMenuHandlerBase, edNewView> new_edNewView("edNewView");
cStdNew<cMenuHandlerBase, edOk> new_edOk("edOk");
cStdNew<cMenuHandlerBase, edCancel> new_edCancel("edCancel");
cStdNew<cMenuHandlerBase, edCloseAll> new_edCloseAll("edCloseAll");
cStdNew<cMenuHandlerBase, edNextErr> new_edNextErr("edNextErr");
cStdNew<cMenuHandlerBase, edPrevErr> new_edPrevErr("edPrevErr");
cStdNew<cMenuHandlerBase, edFirstErr> new_edFirstErr("edFirstErr");

}  // namespace
