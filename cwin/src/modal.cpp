#include "cwin/modal.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "cwin/plaintext.h"
#include "cwin/window.h"

namespace {
cwin::cModalAnswers* innermost = nullptr;

// Clears the box flag on every way out.
struct BoxGuard {
    BoxGuard() { cwin::box_open = true; }
    ~BoxGuard() { cwin::box_open = false; }
    BoxGuard(const BoxGuard&) = delete;
    BoxGuard& operator=(const BoxGuard&) = delete;
};

// "Text|*.a;*.b|All|*.*||" in Qt's form "Text (*.a *.b);;All (*)".
QString qt_filter(const std::string& filter) {
    QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // A text that names its patterns already, "Scripts (*.qlk)", would show them twice.
        QString text = parts[i];
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open > 0 && text.trimmed().endsWith(QLatin1Char(')')))
            text = text.left(open).trimmed();
        out << text + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

// The dialog behind cGetText and parameter_dialog.
int text_dialog(const std::string& title, const std::string& prompt, std::string& value,
                bool simple) {
    QDialog dialog(cwin::main_window());
    dialog.setWindowTitle(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(QString::fromUtf8(prompt), &dialog);
    auto* inner = new QVBoxLayout(group);
    auto* edit = new QLineEdit(QString::fromUtf8(value), group);
    inner->addWidget(edit);
    layout->addWidget(group);
    auto* box = new QDialogButtonBox(&dialog);
    int result = 0;
    struct Button {
        const char* text;
        int answer;
    };
    const Button full[] = {{"&OK", 1}, {"&Set + Execute", 2}, {"&Execute Only", 3}, {"&Cancel", 0}};
    const Button shortform[] = {{"&OK", 1}, {"&Cancel", 0}};
    const Button* begin = simple ? shortform : full;
    const Button* end = simple ? shortform + 2 : full + 4;
    for (const Button* b = begin; b != end; ++b) {
        QPushButton* button = box->addButton(QString::fromUtf8(b->text),
                                             QDialogButtonBox::ActionRole);
        if (b->answer == 1)
            button->setDefault(true);
        const int answer = b->answer;
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &result, answer] {
            result = answer;
            answer ? dialog.accept() : dialog.reject();
        });
    }
    layout->addWidget(box);
    edit->setFocus();
    edit->setCursorPosition(0);
    edit->deselect();
    if (dialog.exec() != QDialog::Accepted || result == 0)
        return 0;
    value = edit->text().toStdString();
    return result;
}

}  // namespace

namespace cwin {

bool box_open = false;

cModalAnswers::cModalAnswers() : outer_(innermost) { innermost = this; }

cModalAnswers::~cModalAnswers() { innermost = outer_; }

void cModalAnswers::push(int button, std::optional<std::string> text) {
    answers_.push_back({button, std::move(text), {}});
}

void cModalAnswers::push_files(int button, std::vector<std::string> files) {
    answers_.push_back({button, std::nullopt, std::move(files)});
}

cModalAnswers* cModalAnswers::current() { return innermost; }

int cModalAnswers::answer(const cModalShown& what, std::optional<std::string>* text,
                          std::vector<std::string>* files) {
    shown_.push_back(what);
    if (answers_.empty())
        return what.kind == "parameter" || what.kind == "text" ? 0 : IDCANCEL;
    Answer a = answers_.front();
    answers_.pop_front();
    if (text)
        *text = a.text;
    if (files) {
        *files = a.files;
        if (files->empty() && a.text)
            files->push_back(*a.text);
    }
    return a.button;
}

int message_box(const char* text, unsigned type) {
    if (box_open)
        return 0;
    BoxGuard guard;
    const std::string t = text ? text : "";
    if (cModalAnswers* q = cModalAnswers::current())
        return q->answer({"message", t, type, {}});
    if (!qApp)
        return IDCANCEL;
    // The box belongs to the window that asks: the dialog in front, else the main window.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (!owner)
        owner = main_window();
    QMessageBox box(owner);
    box.setWindowTitle(QApplication::applicationName());
    cwin::set_box_text(box, QString::fromUtf8(t));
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
    if ((type & 0x0F) == MB_CHOOSEFOLDERCANCEL) {
        QPushButton* choose =
            box.addButton(QString::fromUtf8("Choose another folder…"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(choose);
        box.exec();
        return box.clickedButton() == choose ? IDYES : IDCANCEL;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.qt;
    box.setStandardButtons(set);
    std::size_t preferred = 0;
    if ((type & MB_DEFBUTTON3) && buttons.size() > 2)
        preferred = 2;
    else if ((type & MB_DEFBUTTON2) && buttons.size() > 1)
        preferred = 1;
    box.setDefaultButton(buttons[preferred].qt);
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
    return text_dialog("Menu-Parameter eingeben", prompt, value, false);
}

int cGetText(const std::string& title, const std::string& prompt, std::string& text,
             bool simple) {
    if (cModalAnswers* q = cModalAnswers::current()) {
        std::optional<std::string> answer;
        int button = q->answer({"text", title + "|" + prompt, simple ? 1u : 0u, text}, &answer);
        if (button != 0 && answer)
            text = *answer;
        return button;
    }
    if (!qApp)
        return 0;
    return text_dialog(title, prompt, text, simple);
}

namespace {

// The files chosen in a file dialog of request's texts; empty when it was cancelled or no
// window can be shown.
QStringList file_dialog(const cFileRequest& request, QWidget* parent,
                        QFileDialog::AcceptMode accept, QFileDialog::FileMode mode) {
    if (!qApp)
        return {};
    QFileDialog dialog(parent ? parent : main_window(), QString::fromUtf8(request.title),
                       QString::fromUtf8(request.initialdir), qt_filter(request.filter));
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (!request.defext.empty())
        dialog.setDefaultSuffix(QString::fromUtf8(request.defext));
    if (!request.initialfile.empty())
        dialog.selectFile(QString::fromUtf8(request.initialfile));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

}  // namespace

bool choose_file(const cFileRequest& request, std::string& path, QWidget* parent) {
    if (cModalAnswers* q = cModalAnswers::current()) {
        std::optional<std::string> answer;
        const int button = q->answer(
            {"file", request.title, request.open ? 1u : 0u, request.initialfile,
             request.initialdir, request.filter},
            &answer);
        if (button != IDOK || !answer)
            return false;
        path = *answer;
        return true;
    }
    // Save As names new files as well; Open takes only existing ones when asked to.
    const QStringList files = file_dialog(
        request, parent, request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave,
        request.open && request.mustexist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (files.isEmpty())
        return false;
    path = files.front().toStdString();
    return true;
}

bool choose_files(const cFileRequest& request, std::vector<std::string>& paths,
                  QWidget* parent) {
    if (cModalAnswers* q = cModalAnswers::current()) {
        std::vector<std::string> answer;
        const int button = q->answer({"files", request.title, 1u, request.initialfile,
                                      request.initialdir, request.filter},
                                     nullptr, &answer);
        if (button != IDOK || answer.empty())
            return false;
        paths = answer;
        return true;
    }
    // Qt selects several files only among existing ones.
    const QStringList files =
        file_dialog(request, parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
    if (files.isEmpty())
        return false;
    paths.clear();
    for (const QString& f : files)
        paths.push_back(f.toStdString());
    return true;
}

bool print_dialog(const std::string& title, const std::function<void(QPrinter&)>& print,
                  QWidget* parent) {
    if (cModalAnswers* q = cModalAnswers::current()) {
        std::optional<std::string> file;
        const int button = q->answer({"print", title, 0, {}}, &file);
        if (button != IDOK)
            return false;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file.value_or(std::string())));
        printer.setDocName(QString::fromUtf8(title));
        print(printer);
        return true;
    }
    if (!qApp)
        return false;
    QPrinter printer;
    printer.setDocName(QString::fromUtf8(title));
    QPrintDialog dialog(&printer, parent ? parent : main_window());
    dialog.setWindowTitle(QString::fromUtf8(title));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(printer);
    return true;
}

bool choose_folder(const std::string& caption, const std::string& initialdir,
                   std::string& folder,
                   const std::function<void(const std::string&)>& browsing,
                   const std::function<void(QWidget*)>& placed, QWidget* parent) {
    if (cModalAnswers* q = cModalAnswers::current()) {
        std::optional<std::string> answer;
        const int button = q->answer({"folder", caption, 0, initialdir}, &answer);
        if (button != IDOK || !answer)
            return false;
        folder = *answer;
        return true;
    }
    if (!qApp)
        return false;
    QFileDialog dialog(parent ? parent : main_window(), QString::fromUtf8(caption),
                       QString::fromUtf8(initialdir));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (browsing)
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                         [&browsing](const QString& dir) { browsing(dir.toStdString()); });
    if (placed)
        placed(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    folder = dialog.selectedFiles().front().toStdString();
    return true;
}

}  // namespace cwin
