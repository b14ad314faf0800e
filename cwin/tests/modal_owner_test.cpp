// The real message box and file chooser (no answer queue): whose window the box belongs to,
// and the filter texts the chooser offers.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "cwin/modal.h"

namespace {

TEST(MessageBox, BelongsToTheDialogThatAsks) {
    QDialog dialog;
    QWidget* owner = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        // The box's own loop runs this once it shows.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                owner = box->parentWidget();
                box->done(QMessageBox::No);
            }
        });
        cwin::message_box("Delete?", cwin::MB_YESNO | cwin::MB_ICONQUESTION);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(owner, &dialog);
}

// The box of a refused output folder offers the way on and Cancel, by their own words.
TEST(MessageBox, ChooseAnotherFolderOrCancel) {
    for (const bool choose : {true, false}) {
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* b : box->buttons())
                texts << b->text().remove(QLatin1Char('&'));
            if (const char* shot = std::getenv("QL_BOX_SHOT"); shot && choose)
                box->grab().save(shot);
            if (choose)
                box->defaultButton()->click();
            else
                box->button(QMessageBox::Cancel)->click();
        });
        const int answer = cwin::message_box("Folder '/x' holds files that were not written by "
                                             "Quillory.",
                                             cwin::MB_CHOOSEFOLDERCANCEL | cwin::MB_ICONEXCLAMATION);
        EXPECT_EQ(answer, choose ? cwin::IDYES : cwin::IDCANCEL);
        texts.sort();
        EXPECT_EQ(texts, (QStringList{"Cancel", QString::fromUtf8("Choose another folder…")}));
    }
}

TEST(FileChooser, EachPatternIsOfferedOnce) {
    QStringList offered;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            offered = d->nameFilters();
            d->reject();
        }
    });
    cwin::cFileRequest request;
    request.title = "Choose";
    request.filter = "Quillory Script (*.qlk)|*.qlk|C/C++ Files (*.c;*.h)|*.c;*.h|"
                     "Text Files|*.txt|All Files (*.*)|*.*||";
    std::string chosen;
    EXPECT_FALSE(cwin::choose_file(request, chosen));
    EXPECT_EQ(offered, (QStringList{"Quillory Script (*.qlk)", "C/C++ Files (*.c *.h)",
                                    "Text Files (*.txt)", "All Files (*)"}));
}

}  // namespace
