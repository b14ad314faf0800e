// Controls of the window framework are plain objects attached to a Qt widget that the dialog
// owns: attaching hooks the widget's events and notifications, and the control forgets the
// widget when it is destroyed. Dialogs find their widgets by control id.
#pragma once

#include <QPointer>
#include <QWidget>

class QEvent;

namespace cwin {

// Notification codes of edit and button controls.
enum : int { EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300, BN_CLICKED = 0 };
// Ids of the standard buttons beyond IDOK and IDCANCEL.
enum : int { IDHELP = 9, ID_APPLY_NOW = 12321 };

// The id a dialog template would give the widget; 0 when it has none.
void set_ctrl_id(QWidget* w, int id);
int ctrl_id(const QWidget* w);
// The first widget below `root` with that id; null when none.
QWidget* find_ctrl(const QWidget* root, int id);

}  // namespace cwin

class cwCtrl {
public:
    cwCtrl() = default;
    virtual ~cwCtrl();
    cwCtrl(const cwCtrl&) = delete;
    cwCtrl& operator=(const cwCtrl&) = delete;

    // Attaches the control to `w` (one widget at a time); runs PreSubclassWindow.
    void attach(QWidget* w);
    void detach();
    QWidget* window() const { return wnd_.data(); }
    bool has_window() const { return !wnd_.isNull(); }

    // The control attached to `w`; null when none.
    static cwCtrl* of(const QWidget* w);
    // True for a validating edit field in its error state.
    virtual bool in_error_state() const { return false; }

protected:
    virtual void PreSubclassWindow() {}
    // The widget is gone.
    virtual void PostNcDestroy() {}
    // Events of the widget before it sees them; true eats the event.
    virtual bool filter_event(QEvent*) { return false; }
    // The context of the control's connections: they end with the attachment.
    QObject* hook() const { return hook_.data(); }

private:
    friend class cwCtrlHook;
    void window_gone();
    QPointer<QWidget> wnd_;
    QPointer<QObject> hook_;
};
