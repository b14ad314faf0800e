/*
 * Asks the user for one file name, through Qt's file dialog or, while a cFileAnswers object lives,
 * from the answers queued in it. These objects form a stack linked through one file-wide pointer,
 * and choose_file turns to the innermost, so no dialog appears while one exists. A cancel and an
 * empty selection both come back as an empty optional.
 */
#include "shell/filechooser.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QStringList>

#include "cwin/window.h"

namespace {
cFileAnswers* innermost = nullptr;

// "Text (*.x)|*.x|All (*.*)|*.*||" as Qt's ";;"-separated name filters.
QString qt_filter(const std::string& filter) {
    // Takes text and pattern in pairs and keeps the text, whose brackets already hold the pattern
    // for Qt: "Text (*.x)|*.x||" yields "Text (*.x)". The empty text at the closing bar ends the
    // list.
    QStringList names;
    std::size_t pos = 0;
    while (pos < filter.size()) {
        std::size_t bar = filter.find('|', pos);
        if (bar == std::string::npos || bar == pos)
            break;
        names << QString::fromUtf8(filter.substr(pos, bar - pos));
        std::size_t next = filter.find('|', bar + 1);
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }
    return names.join(QStringLiteral(";;"));
}
}  // namespace

cFileAnswers::cFileAnswers() : outer_(innermost) { innermost = this; }
// Objects must end in the reverse order of their making, or innermost would be left pointing at a
// destroyed one.
cFileAnswers::~cFileAnswers() { innermost = outer_; }
cFileAnswers* cFileAnswers::current() { return innermost; }

std::optional<std::string> cFileAnswers::answer(const cFileChoice& choice) {
    // Recorded even when no answer is left; running out of answers counts as a cancel.
    shown_.push_back(choice);
    if (answers_.empty())
        return std::nullopt;
    std::optional<std::string> a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<std::string> choose_file(const cFileChoice& choice) {
    if (cFileAnswers* q = cFileAnswers::current())
        return q->answer(choice);
    QFileDialog dialog(cwin::main_window(), QString::fromUtf8(choice.title),
                       QString::fromUtf8(choice.start_folder), qt_filter(choice.filter));
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromUtf8(choice.default_ext));
    if (!choice.initial_name.empty())
        dialog.selectFile(QString::fromUtf8(choice.initial_name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}
