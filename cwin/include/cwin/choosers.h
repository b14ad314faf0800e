// The file chooser, which may take its initial name from an attribute and write the chosen
// path back into it, and the folder chooser with its browsing signal.
#pragma once

#include <string>
#include <vector>

#include "core/cattr.h"
#include "core/csignal.h"

class QWidget;

enum : unsigned {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_EXPLORER = 0x80000,
};

class cwFileDialog {
public:
    static constexpr std::size_t bufsize = 2048;

    // `filter`: "Text|*.a;*.b|...||".
    cwFileDialog(bool open, const char* defext, const char* filter, QWidget* parent);

    unsigned flags() const { return flags_; }
    void flags(unsigned f) { flags_ = f | OFN_EXPLORER; }
    void setflag(unsigned f) { flags_ |= f; }
    void unsetflag(unsigned f) { flags_ &= ~f; }
    void set_title(const char* title) { title_ = title ? title : ""; }
    void initialdir(const char* dir) { initialdir_ = dir ? dir : ""; }
    // A name of bufsize characters or more is ignored.
    void initialfile(const char* name);
    void set_fileattr(const cAttr& attr) { fileattr_.set(attr); }
    const std::string& buf() const { return buf_; }
    // After OK: every chosen path (several with OFN_ALLOWMULTISELECT), in the chooser's order.
    const std::vector<std::string>& files() const { return files_; }

    // Runs the chooser; true on OK. With an attribute set, its value (made a string first)
    // is the initial name and the chosen path is stored into it.
    bool domodal();

private:
    bool open_;
    std::string defext_;
    std::string filter_;
    QWidget* parent_;
    unsigned flags_ = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    std::string title_;
    std::string initialdir_;
    std::string buf_;
    std::vector<std::string> files_;
    cAttr fileattr_;
};

class cwDirectoryDialog {
public:
    cwDirectoryDialog(QWidget* pwindow, const char* caption, const char* text, unsigned flags);

    // One trailing separator goes, except from a root.
    void initialdir(const char* dir);
    const char* initialdir() const { return initialdir_.c_str(); }
    const std::string& title() const { return caption_; }
    const std::string& text() const { return text_; }
    QWidget* pwindow() const { return pwindow_; }
    const std::string& folder() const { return folder_; }
    unsigned flags() const { return flags_; }

    // True when a folder was chosen. On Cancel sig_folder gets the initial folder back.
    bool execute();

    // Each folder the user browses to, and the initial one on Cancel.
    cSignal1<const char*> sig_folder;

private:
    std::string caption_;
    std::string text_;
    std::string initialdir_;
    unsigned flags_;
    std::string folder_;
    QWidget* pwindow_;
};
