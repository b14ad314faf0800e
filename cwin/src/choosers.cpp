/*
 * Asks the user for files or a folder through the cwin choosers and keeps the answer in the dialog
 * object. A file dialog takes its starting name from a bound attribute or from its own buffer, and
 * after a confirmed choice writes the first name back to both. The folder dialog passes each
 * folder reported while browsing to sig_folder, so listeners can follow the selection before it is
 * confirmed.
 */
#include "cwin/choosers.h"

#include <QWidget>

#include "core/cvop.h"
#include "cwin/dialog.h"
#include "cwin/modal.h"

cwFileDialog::cwFileDialog(bool open, const char* defext, const char* filter, QWidget* parent)
    : open_(open), defext_(defext ? defext : ""), filter_(filter ? filter : ""),
      parent_(parent) {}

// A name of bufsize characters or more is dropped and the buffer keeps its previous content.
void cwFileDialog::initialfile(const char* name) {
    const std::string n = name ? name : "";
    if (n.size() < bufsize)
        buf_ = n;
}

bool cwFileDialog::domodal() {
    std::string* target = nullptr;
    if (fileattr_.is_defined()) {
        cRef<cObj> v = fileattr_.getattr();
        // A value that is not a string is replaced by a new string object, so the choice has a
        // place to go.
        if (!cat::value_of<std::string>(v)) {
            fileattr_ = cat::make_valobj("");
            v = fileattr_.getattr();
        }
        target = cat::value_of<std::string>(v);
        if (target && !target->empty() && target->size() < bufsize)
            buf_ = *target;
    }
    cwin::cFileRequest r;
    r.open = open_;
    r.mustexist = (flags_ & OFN_FILEMUSTEXIST) != 0;
    r.title = title_;
    r.initialdir = initialdir_;
    r.initialfile = buf_;
    r.defext = defext_;
    r.filter = filter_;
    std::vector<std::string> chosen;
    if (flags_ & OFN_ALLOWMULTISELECT) {
        if (!cwin::choose_files(r, chosen, parent_))
            return false;
    } else {
        chosen.emplace_back();
        if (!cwin::choose_file(r, chosen.front(), parent_))
            return false;
    }
    files_ = chosen;
    // Of several chosen files only the first reaches the buffer and the attribute, cut to bufsize
    // - 1 characters; files_ keeps them all in full.
    buf_ = chosen.front().substr(0, bufsize - 1);
    if (!fileattr_.is_defined())
        return true;
    cRef<cObj> v = fileattr_.getattr();
    if (std::string* s = cat::value_of<std::string>(v))
        *s = buf_;
    else if (v && !v->is_void())
        v->convert(*cat::make_valobj(buf_));
    return true;
}

cwDirectoryDialog::cwDirectoryDialog(QWidget* pwindow, const char* caption, const char* text,
                                     unsigned flags)
    : caption_(caption && *caption ? caption : "Verzeichnis wählen"), text_(text ? text : ""),
      flags_(flags), pwindow_(pwindow) {}

void cwDirectoryDialog::initialdir(const char* dir) {
    initialdir_ = dir ? dir : "";
    const std::size_t n = initialdir_.size();
    // "C:\" keeps its backslash, since "C:" alone means the current directory of that drive;
    // "C:\tmp\" becomes "C:\tmp".
    const bool drive_root = n == 3 && initialdir_[1] == ':';
    if (n > 1 && !drive_root && (initialdir_.back() == '/' || initialdir_.back() == '\\'))
        initialdir_.pop_back();
}

bool cwDirectoryDialog::execute() {
    QWidget* owner = pwindow_;
    const bool chosen = cwin::choose_folder(
        caption_, initialdir_, folder_,
        [this](const std::string& dir) { sig_folder.emit(dir.c_str()); },
        [owner](QWidget* browser) {
            if (!owner)
                return;
            const QRect g = browser->frameGeometry();
            cRect r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
            place_aside(r, owner, 0, 2);
            browser->move(r.left, r.top);
        },
        pwindow_);
    if (chosen)
        return true;
    // Listeners may have followed the browsing, so a cancel sends them back to the initial folder.
    if (!initialdir_.empty())
        sig_folder.emit(initialdir_.c_str());
    return false;
}
