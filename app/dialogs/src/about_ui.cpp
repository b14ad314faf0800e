#include "dialogs/about_ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "cfgui.h"
#include "shell/qapp.h"

using cfgui::with_id;

namespace {

QLabel* link_label(QWidget* parent, const gAboutLink& link) {
    auto* l = with_id(new QLabel(parent), link.id);
    l->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                   .arg(QString::fromStdString(link.address),
                        QString::fromUtf8(link.text).toHtmlEscaped()));
    l->setTextFormat(Qt::RichText);
    l->setOpenExternalLinks(false);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setToolTip(QString::fromStdString(link.address));
    return l;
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
    picture->setToolTip(QString::fromStdString(links[0].address));
    outer->addWidget(picture, 0, Qt::AlignTop);
    product_.attach(picture);

    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(QString::fromUtf8(about_title()), this));
    text->addWidget(new QLabel(QStringLiteral("Documentation for C/C++ and Pascal programs"),
                               this));
    text->addWidget(link_label(this, links[2]));
    text->addSpacing(8);
    text->addWidget(new QLabel(QStringLiteral("Window system: Qt ") +
                                   QString::fromUtf8(qVersion()),
                               this));
    text->addWidget(link_label(this, links[1]));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    add_button(row, cwin::IDOK, "OK", true);
    text->addLayout(row);
    outer->addLayout(text, 1);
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
const bool about_installed = (set_about_box(&run_about_dialog), true);
}  // namespace
