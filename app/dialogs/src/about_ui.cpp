/*
 * Builds the about dialog in code and hooks it into the shell. A static initializer hands
 * run_about_dialog to set_about_box, and each run creates a fresh dialog whose OnInitDialog lays
 * out the picture, the texts, the links and the OK button. Addresses and control ids come from
 * about_links() by position: 0 for the picture, 1 for the Qt link, 2 for the guide. Reordering
 * that list therefore changes what each control opens.
 */
#include "dialogs/about_ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "cfgui.h"
#include "cwin/plaintext.h"
#include "shell/qapp.h"

using cfgui::with_id;

namespace {

QLabel* link_label(QWidget* parent, const gAboutLink& link) {
    return with_id(cwin::link_label(QString::fromUtf8(link.text),
                                    QString::fromStdString(link.address), parent),
                   link.id);
}

}  // namespace

gAboutDialog::gAboutDialog(QWidget* parent)
    : cwDialog(100, true, parent),
      product_(about_links()[0].address.c_str()),
      platform_(about_links()[1].address.c_str()),
      maker_(about_links()[2].address.c_str()) {}

gAboutDialog::~gAboutDialog() { cfgui::silence(this); }

void gAboutDialog::OnInitDialog() {
    const std::vector<gAboutLink> links = about_links();
    auto* outer = new QHBoxLayout(this);
    auto* picture = with_id(new QLabel(this), links[0].id);
    picture->setPixmap(QApplication::style()
                           ->standardIcon(QStyle::SP_FileDialogDetailedView)
                           .pixmap(48, 48));
    cwin::set_tip(picture, QString::fromStdString(links[0].address));
    outer->addWidget(picture, 0, Qt::AlignTop);
    product_.attach(picture);

    auto* text = new QVBoxLayout;
    text->addWidget(cwin::plain_label(QString::fromUtf8(about_title()), this));
    text->addWidget(cwin::plain_label(QStringLiteral("Documentation for C/C++ and Pascal programs"),
                               this));
    text->addWidget(link_label(this, links[2]));
    text->addSpacing(8);
    text->addWidget(cwin::plain_label(QStringLiteral("Window system: Qt ") +
                                   QString::fromUtf8(qVersion()),
                               this));
    text->addWidget(link_label(this, links[1]));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    add_button(row, cwin::IDOK, "OK", true);
    text->addLayout(row);
    outer->addLayout(text, 1);
    // These lookups go by the ids that link_label gave the labels, so they have to follow the
    // lines that create them.
    maker_.attach(cwin::find_ctrl(this, links[2].id));
    platform_.attach(cwin::find_ctrl(this, links[1].id));
    // Whatever caption the template holds, the title names the version.
    set_title(about_title().c_str());
}

void run_about_dialog() {
    gAboutDialog dialog(nullptr);
    dialog.execute();
}

namespace {
// The comma operator discards what set_about_box returns and yields true, so initialising this
// constant is what performs the registration.
const bool about_installed = (set_about_box(&run_about_dialog), true);
}  // namespace
