/*
 * Keeps the program's main window in a QPointer, null again once the window is destroyed, and a
 * Shift state that overrides the keyboard unless negative.
 */
#include "cwin/window.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>

namespace {
QPointer<QMainWindow> main_wnd;
int shift_state = -1;
}  // namespace

QMainWindow* cwin::main_window() { return main_wnd.data(); }

void cwin::set_main_window(QMainWindow* window) { main_wnd = window; }

bool cwin::shift_down() {
    if (shift_state >= 0)
        return shift_state != 0;
    return qGuiApp && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

void cwin::set_shift_state(int state) { shift_state = state; }
