/*
 * Two dialogs that edit a value of the caller. cwTxtDialog takes one line of text and lets
 * sig_check judge it before the caller's string is written. cwAttrDialog edits the written form of
 * an object: obj2txt() turns obj_ into text_, show_text() puts that in the editor, and parse()
 * goes the other way through the scanner and sig_scanvalidate. OnOK() is where the caller's string
 * or object is replaced.
 */
#include "cwin/textdlg.h"

#include <iostream>
#include <sstream>

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/cattrfile.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/geometry.h"
#include "cwin/modal.h"
#include "cwin/plaintext.h"

// ---- cwTxtDialog ----

cwTxtDialog::cwTxtDialog(std::string& result, const std::string& title,
                         const std::string& subtitle, int id, QWidget* parent)
    : QDialog(parent), update_slot(this, &cwTxtDialog::do_update), result_(&result) {
    setWindowTitle(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QString::fromUtf8(subtitle), this);
    cwin::set_ctrl_id(group, 112);
    auto* inner = new QVBoxLayout(group);
    edit_ = new QLineEdit(QString::fromUtf8(result), group);
    cwin::set_ctrl_id(edit_, 111);
    inner->addWidget(edit_);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cwin::set_ctrl_id(ok, cwin::IDOK);
    cwin::set_ctrl_id(cancel, cwin::IDCANCEL);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    cwin::set_ctrl_id(this, id);
}

// Unhooks the slot before the members go, so that a late signal can't call do_update() on a
// half-destroyed dialog.
cwTxtDialog::~cwTxtDialog() { update_slot.disconnect(); }

void cwTxtDialog::do_update(const char* s) { edit_->setText(QString::fromUtf8(s ? s : "")); }

void cwTxtDialog::accept() {
    std::string entry = edit_->text().toStdString();
    cErr err;
    sig_check.emit(entry, err);
    // A handled error means the checker may have rewritten entry, so the field shows its version.
    // This is independent of the code: handled with code 0 shows the new text and still accepts,
    // while a non-zero code brings a box and keeps the dialog open with *result_ untouched.
    if (err.handled())
        edit_->setText(QString::fromUtf8(entry));
    if (err.code() != 0) {
        edit_->setFocus();
        cwin::message_box(err.as_string().c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
        return;
    }
    *result_ = entry;
    QDialog::accept();
}

// ---- cwAttrDialog ----

cPersistentMap& cwAttrDialog::settings() {
    static cPersistentMap map("cwAttrDialog.ini", false);
    return map;
}

// Edits a copy in text_; the caller's string must outlive the dialog, since OnOK() writes back
// through text_target_.
cwAttrDialog::cwAttrDialog(std::string& text, bool modal, const char* title,
                           const char* subtitle, QWidget* parent)
    : cwDialog(113, modal, parent), title_(title ? title : "Attribute editieren"),
      subtitle_(subtitle ? subtitle : "Attributsequenz oder Containerobjekt eingeben"),
      text_(text), text_target_(&text), comments_box_(parse_comments_, nullptr) {
    init();
}

cwAttrDialog::cwAttrDialog(cRef<cObj>& obj, bool modal, const char* title,
                           const char* subtitle, QWidget* parent)
    : cwDialog(113, modal, parent), title_(title ? title : "Attribute editieren"),
      subtitle_(subtitle ? subtitle : "Attributsequenz oder Containerobjekt eingeben"),
      obj_(obj), obj_target_(&obj), comments_box_(parse_comments_, nullptr) {
    init();
    obj2txt();
}

cwAttrDialog::~cwAttrDialog() = default;

void cwAttrDialog::init() {
    cMapObj& s = settings().busmap();
    set_posattr(s["winpos"]);
    cAttr pc = s["parse_comments"];
    // An entry that holds no int, such as one not stored yet, becomes 1; the dereference below
    // relies on it.
    if (!cat::value_of<int>(pc.getattr()))
        pc = cat::make_valobj(1);
    parse_comments_ = *cat::value_of<int>(pc.getattr());
    errslot_.init(cwin::MB_ICONSTOP);
    apply_button_.signal().connect(apply_slot_);
}

void cwAttrDialog::OnInitDialog() {
    setWindowTitle(QString::fromUtf8(title_));
    auto* layout = new QVBoxLayout(this);
    auto* label = cwin::plain_label(QString::fromUtf8(subtitle_), this);
    cwin::set_ctrl_id(label, 112);
    layout->addWidget(label);
    auto* edit = new QPlainTextEdit(this);
    cwin::set_ctrl_id(edit, 111);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setMinimumSize(460, 220);
    editor_ = edit;
    layout->addWidget(edit);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    add_button(row, cwin::IDOK, "&OK", true);
    add_button(row, cwin::IDCANCEL, "&Cancel");
    layout->addLayout(row);
    ddx_control(cwin::ID_APPLY_NOW, apply_button_);
    ddx_control(0, comments_box_);
    show_text();
    edit->setFocus();
}

void cwAttrDialog::show_text() {
    // There is no editor until OnInitDialog() has run; until then the text just waits in text_.
    if (editor_)
        editor_->setPlainText(QString::fromUtf8(text_));
}

void cwAttrDialog::obj2txt() {
    if (obj_ && !obj_->is_void()) {
        std::ostringstream os;
        obj_->writeobj(os);
        // Qt's editors take LF line ends as they are.
        text_ = os.str();
    } else {
        text_.clear();
    }
}

bool cwAttrDialog::parse() {
    if (editor_)
        text_ = editor_->toPlainText().toStdString();
    // init() clears the errors of the last run and lets boxes appear again after an earlier
    // Cancel.
    errslot_.init(cwin::MB_OKCANCEL | cwin::MB_ICONSTOP);
    std::istringstream is(text_);
    cRef<cObj> result = cat::nil();
    unsigned position = 0;
    {
        cAttrScan scan(is, false);
        scan.return_com(parse_comments_ != 0);
        scan.sig_error().connect(errslot_);
        cat::scan_container(is, result, true);
        position = scan.position();
        scan.sig_error().disconnect(errslot_);
    }
    std::cout << "output des scanner\n==================\n";
    if (result)
        result->writeobj(std::cout);
    std::cout << std::endl;
    if (errslot_.bad()) {
        if (editor_) {
            QTextCursor c = editor_->textCursor();
            // characterCount() includes the final paragraph mark, so the last valid position is
            // one less: for "ab" it is 3, and the cursor goes to 2 at most.
            c.setPosition(std::min<int>(position, editor_->document()->characterCount() - 1));
            editor_->setTextCursor(c);
            editor_->ensureCursorVisible();
            editor_->setFocus();
        }
        return false;
    }
    // Set before the validator runs, so that it judges the new object. A refusal doesn't bring the
    // former obj_ back, but the caller's own reference is still untouched.
    obj_ = result;
    cErr err;
    sig_scanvalidate.emit(obj_, err);
    if (err.code() == 0)
        return true;
    // handled() says that the listener has dealt with the message; the input is refused all the
    // same.
    if (!err.handled())
        cwin::message_box(err.as_string().c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
    if (editor_)
        editor_->setFocus();
    return false;
}

void cwAttrDialog::do_apply() {
    parse();
    obj2txt();
    show_text();
}

// Unlike do_apply() it doesn't read the editor first, so text typed but not parsed is replaced.
void cwAttrDialog::rewrite() {
    obj2txt();
    show_text();
}

void cwAttrDialog::OnOK() {
    if (!parse())
        return;
    cAttr pc = settings().busmap()["parse_comments"];
    int* stored = cat::value_of<int>(pc.getattr());
    const bool flag_changed = !stored || *stored != parse_comments_;
    if (flag_changed) {
        pc = cat::make_valobj(parse_comments_);
        pc.getattr()->changed();
    }
    if (text_target_) {
        obj2txt();
        *text_target_ = text_;
    } else if (obj_target_) {
        cRef<cObj>& target = *obj_target_;
        // Retyping the same content leaves the caller's reference on its old object, unless the
        // comment flag changed, in which case the newly parsed one is taken.
        if (flag_changed || !target || !obj_ || !target->equal(*obj_)) {
            if (target.get() != obj_.get())
                target = obj_;
            std::cout << "Object changed in cwAttrDialog" << std::endl;
        }
    }
    sig_apply.emit();
    // Asked after sig_apply, so a child in an error state by then keeps this dialog open, though
    // the target is already written.
    if (!child_in_error_state())
        shut(1);
}
