// Every text the program gives Qt to show goes through here, so that Qt never reads it as rich
// text: a file name, a title or a message may quote markup, which Qt would draw as markup, and
// an <img> in it makes Qt load the file it names. Labels get the plain format, tips (a widget's,
// an action's, an item's) come escaped, message boxes show all their texts plain.
// Window titles, buttons, line edits, list items' text, group titles and the status bar's
// message are shown as plain text by Qt itself and take the text as it is.
#pragma once

#include <QString>
#include <QVariant>

class QAction;
class QFormLayout;
class QLabel;
class QMessageBox;
class QWidget;

namespace cwin {

// A label showing `text` as it is.
QLabel* plain_label(const QString& text, QWidget* parent = nullptr);
// Sets the label's text and makes it plain, whatever it was made as.
void set_plain_text(QLabel* label, const QString& text);
// A form's row under a plain label.
void add_plain_row(QFormLayout* form, const QString& label, QWidget* field);

// The one kind of rich label: a link to one of the program's own addresses, `text` and the
// address escaped; its tip is the address.
QLabel* link_label(const QString& text, const QString& address, QWidget* parent = nullptr);

// What Qt shows as a tip (and as What's This) exactly as `text` reads; empty stays empty.
QString plain_tip(const QString& text);
void set_tip(QWidget* w, const QString& text);
// The action's tip; an empty `text` takes the action's own text, which Qt would otherwise
// show as its tool button's tip as it is.
void set_tip(QAction* a, const QString& text = {});
void set_whats_this(QAction* a, const QString& text);

// An item's data in `role`: the tip roles (a view's tip, What's This) escaped, the others,
// which a view draws as plain text, as they are. A model's data() answers through it.
QVariant plain_item_data(const QString& text, int role);

// The box's text, and its informative text when given, shown as plain text.
void set_box_text(QMessageBox& box, const QString& text, const QString& informative = {});

}  // namespace cwin
