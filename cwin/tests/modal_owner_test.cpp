// The real message box and file chooser (no answer queue): whose window the box belongs to,
// and the filter texts the chooser offers.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "cwin/modal.h"
#include "qttest.h"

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

// A message shows as it reads: markup in what it quotes (a name, a line of a source) is text,
// and an image it names is never loaded from its file.
TEST(MessageBox, ShowsItsTextAsPlainText) {
    QTemporaryDir dir;
    const QString image = dir.filePath("tall.png");
    ASSERT_TRUE(QImage(8, 400, QImage::Format_RGB32).save(image));
    const std::string text = "Cannot read <img src=\"" + image.toStdString() + "\">";
    int height = -1;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            height = label->sizeHint().height();
            shown = label->text();
        }
        box->done(QMessageBox::Ok);
    });
    cwin::message_box(text.c_str(), cwin::MB_OK);
    EXPECT_EQ(shown.toStdString(), text);
    EXPECT_GT(height, 0);
    EXPECT_LT(height, 200);
}

// Enter answers the default button: a question whose Yes destroys something names the safe
// answer as its default, and Enter then keeps everything.
TEST(MessageBox, EnterAnswersTheDefaultButton) {
    struct Case {
        unsigned type;
        int enter;
        const char* shot;
    };
    const char* const newer = "Save modified document? \n/home/me/note.txt\n\nAnother program "
                              "changed the file since it was read: Yes writes this text over "
                              "the newer file.";
    const char* const run = "An analysis is running. Stop it and exit?";
    const struct {
        Case c;
        const char* text;
    } table[] = {
        {{cwin::MB_YESNO, cwin::IDYES, nullptr}, run},
        {{cwin::MB_YESNO | cwin::MB_DEFBUTTON2, cwin::IDNO, "box_default_no.png"}, run},
        {{cwin::MB_YESNOCANCEL, cwin::IDYES, nullptr}, newer},
        {{cwin::MB_YESNOCANCEL | cwin::MB_DEFBUTTON2, cwin::IDNO, nullptr}, newer},
        {{cwin::MB_YESNOCANCEL | cwin::MB_DEFBUTTON3, cwin::IDCANCEL, "box_default_cancel.png"},
         newer},
    };
    for (const auto& [c, text] : table) {
        SCOPED_TRACE(c.type);
        // clang before 16 lets no lambda name a structured binding.
        const char* const shot = c.shot;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            if (shot) {
                EXPECT_TRUE(qttest::save_screenshot(box, shot));
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start();
        const int answer = cwin::message_box(text, c.type | cwin::MB_ICONQUESTION);
        EXPECT_EQ(answer, c.enter);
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
