/*
 * Builds the toolbars of the main window in two steps. load_toolbar() makes a hidden QToolBar and
 * files its button list in toolBarList with no button valid yet. dock_toolbars(), run at sig_init,
 * drops the buttons still invalid then, throws away bars with none left, and gives the rest
 * actions that pass their id to the trigger function.
 */
#include "cwin/toolbar.h"

#include <QAction>
#include <QMainWindow>
#include <QStyle>
#include <QToolBar>

#include "core/csignal.h"
#include "cwin/mainframe.h"
#include "cwin/plaintext.h"
#include "cwin/window.h"

cToolBarList toolBarList;

int cSymbToolBar::LoadToolBar(std::vector<cToolButton> buttons) {
    buttons_ = std::move(buttons);
    std::size_t count = 0;
    for (const cToolButton& b : buttons_)
        count += !b.separator;
    // One flag for each real button, none for separators: for A, separator, B there are two, and B
    // has index 1.
    valid_.assign(count, false);
    return 1;
}

// Tells whether a button is left. With A, separator, B, separator, C and only B invalid, it keeps
// A, separator, C: a separator that would follow another is left out.
bool cSymbToolBar::fCancelInvalid() {
    if (!is_toolbar())
        return true;
    std::vector<cToolButton> kept;
    std::size_t n = 0;
    bool any = false;
    for (const cToolButton& b : buttons_) {
        if (b.separator) {
            if (kept.empty() || !kept.back().separator)
                kept.push_back(b);
            continue;
        }
        if (n < valid_.size() && valid_[n]) {
            kept.push_back(b);
            any = true;
        }
        ++n;
    }
    buttons_ = std::move(kept);
    // The kept buttons are all marked valid, so calling this again removes nothing; the flags are
    // then cut to the number of buttons without separators.
    valid_.assign(buttons_.size(), true);
    std::size_t count = 0;
    for (const cToolButton& b : buttons_)
        count += !b.separator;
    valid_.resize(count);
    return any;
}

cToolBarList::~cToolBarList() {
    for (cSymbToolBar* b : bars_)
        delete b;
}

void cToolBarList::Add(cSymbToolBar* bar, const char* name) {
    bar->name = name ? name : "";
    bars_.push_back(bar);
}

// Searches from the back, so the latest bar added under a name wins; an empty name that matches
// none gives the first bar.
cSymbToolBar* cToolBarList::GetToolBar(const char* name) const {
    const std::string n = name ? name : "";
    for (auto it = bars_.rbegin(); it != bars_.rend(); ++it)
        if ((*it)->name == n)
            return *it;
    return n.empty() && !bars_.empty() ? bars_.front() : nullptr;
}

void cToolBarList::Remove(cSymbToolBar* bar) {
    bars_.remove(bar);
    delete bar;
}

void load_toolbar(QMainWindow* frame, std::vector<cToolButton> buttons, const char* title,
                  const char* name) {
    if (!frame)
        return;
    auto* qbar = new QToolBar(QString::fromUtf8(title ? title : ""), frame);
    qbar->setObjectName(QString::fromUtf8(name ? name : ""));
    qbar->hide();
    auto* bar = new cSymbToolBar(qbar);
    bar->LoadToolBar(std::move(buttons));
    toolBarList.Add(bar, name);
}

void dock_toolbars(QMainWindow* frame, void (*trigger)(QMainWindow*, int)) {
    if (!frame || frame->isMinimized())
        return;
    for (auto it = toolBarList.bars().begin(); it != toolBarList.bars().end();) {
        cSymbToolBar* bar = *it;
        if (!bar->fCancelInvalid()) {
            // Out of the list before it is deleted, or the list's destructor would delete it a
            // second time.
            it = toolBarList.bars().erase(it);
            if (QToolBar* q = bar->ControlBar())
                q->deleteLater();
            delete bar;
            continue;
        }
        if (QToolBar* q = bar->ControlBar()) {
            // Docking may run again, and the buttons would otherwise be added twice.
            q->clear();
            for (const cToolButton& b : bar->buttons()) {
                if (b.separator) {
                    q->addSeparator();
                    continue;
                }
                // Icons are the style's standard pixmaps, chosen by the button's image.
                QIcon icon = frame->style()->standardIcon(static_cast<QStyle::StandardPixmap>(
                    b.image >= 0 ? b.image : int(QStyle::SP_FileIcon)));
                QAction* a = q->addAction(icon, QString::fromUtf8(b.text));
                a->setStatusTip(QString::fromUtf8(b.text));
                cwin::set_tip(a);
                const int id = b.id;
                QObject::connect(a, &QAction::triggered, frame,
                                 [frame, trigger, id] { trigger(frame, id); });
            }
            q->setAllowedAreas(Qt::AllToolBarAreas);
            frame->addToolBar(Qt::TopToolBarArea, q);
            q->show();
        }
        ++it;
    }
}

void dock_toolbars() { dock_toolbars(cwin::main_window(), &cMainFrame::trigger); }

namespace {
// The cast picks the overload without parameters.
cFunctionSlot<> dock_at_init(static_cast<void (*)()>(&dock_toolbars), sig_init);
}  // namespace
