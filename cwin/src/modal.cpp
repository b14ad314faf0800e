#include "cwin/modal.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "cwin/window.h"

namespace {
cwin::cModalAnswers* innermost = nullptr;
}  // namespace

namespace cwin {

cModalAnswers::cModalAnswers() : outer_(innermost) { innermost = this; }

cModalAnswers::~cModalAnswers() { innermost = outer_; }

void cModalAnswers::push(int button, std::optional<std::string> text) {
    answers_.push_back({button, std::move(text)});
}

cModalAnswers* cModalAnswers::current() { return innermost; }

int cModalAnswers::answer(const cModalShown& what, std::optional<std::string>* text) {
    shown_.push_back(what);
    if (answers_.empty())
        return what.kind == "parameter" ? 0 : IDCANCEL;
    Answer a = answers_.front();
    answers_.pop_front();
    if (text)
        *text = a.text;
    return a.button;
}

int message_box(const char* text, unsigned type) {
    const std::string t = text ? text : "";
    if (cModalAnswers* q = cModalAnswers::current())
        return q->answer({"message", t, type, {}});
    if (!qApp)
        return IDCANCEL;
    QMessageBox box(main_window());
    box.setWindowTitle(QApplication::applicationName());
    box.setText(QString::fromUtf8(t));
    switch (type & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        QMessageBox::StandardButton qt;
        int id;
    };
    std::vector<Button> buttons;
    switch (type & 0x0F) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO},
                   {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.qt;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().qt);
    const int pressed = box.exec();
    for (const Button& b : buttons)
        if (pressed == b.qt)
            return b.id;
    return IDCANCEL;
}

int parameter_dialog(const std::string& prompt, std::string& value) {
    if (cModalAnswers* q = cModalAnswers::current()) {
        std::optional<std::string> text;
        int button = q->answer({"parameter", prompt, 0, value}, &text);
        if (button != 0 && text)
            value = *text;
        return button;
    }
    if (!qApp)
        return 0;
    QDialog dialog(main_window());
    dialog.setWindowTitle(QString::fromUtf8("Menu-Parameter eingeben"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromUtf8(prompt), &dialog));
    layout->addWidget(new QLabel(QStringLiteral("Enter parameters"), &dialog));
    auto* edit = new QLineEdit(QString::fromUtf8(value), &dialog);
    layout->addWidget(edit);
    auto* box = new QDialogButtonBox(&dialog);
    int result = 0;
    const struct {
        const char* text;
        int answer;
    } buttons[] = {{"&OK", 1}, {"&Cancel", 0}, {"&Set + Execute", 2}, {"&Execute Only", 3}};
    for (const auto& b : buttons) {
        QPushButton* button = box->addButton(QString::fromUtf8(b.text),
                                             QDialogButtonBox::ActionRole);
        if (b.answer == 1)
            button->setDefault(true);
        const int answer = b.answer;
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &result, answer] {
            result = answer;
            answer ? dialog.accept() : dialog.reject();
        });
    }
    layout->addWidget(box);
    if (dialog.exec() != QDialog::Accepted || result == 0)
        return 0;
    value = edit->text().toStdString();
    return result;
}

}  // namespace cwin
