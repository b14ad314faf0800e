// The real message box and file chooser (no answer queue): whose window the box belongs to,
// and the filter texts the chooser offers.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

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
