// Choosing an item of the main window's menu bar as the user does: the popup's enabled tests
// run first. Shared by the shell's tests and the program they drive from outside.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace shelltest {

// An item's text without '&' and without what follows a tab.
inline QString plain(QString text) {
    text.remove('&');
    return text.section('\t', 0, 0).trimmed();
}

// The menu bar's item of "Popup|Item" (texts without '&'); null when there is none.
inline QAction* menu_item(QMainWindow* frame, const QString& path) {
    const QString popup = path.section('|', 0, 0), leaf = path.section('|', 1);
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && plain(top->text()) == popup)
            for (QAction* a : top->menu()->actions())
                if (plain(a->text()) == leaf)
                    return a;
    return nullptr;
}

// Whether the menu offers the item when it opens (its enabled tests run), without choosing it.
inline bool menu_offers(QMainWindow* frame, const QString& path) {
    QAction* a = menu_item(frame, path);
    if (!a)
        return false;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(a))
            Q_EMIT top->menu()->aboutToShow();
    return a->isEnabled();
}

inline bool choose_menu_item(QMainWindow* frame, const QString& path) {
    if (!menu_offers(frame, path))
        return false;
    menu_item(frame, path)->trigger();
    return true;
}

}  // namespace shelltest
