/*
 * Ties cwCtrl objects to existing Qt widgets without subclassing the widgets. attach() stores the
 * control's address in a widget property and adds a hook that forwards events to filter_event.
 * Either side may go first: detach() silences and deletes the hook, while a dying hook reports
 * through window_gone().
 */
#include "cwin/ctrl.h"

#include <QEvent>
#include <QVariant>

namespace {
const char* const id_property = "cw_ctrl_id";
const char* const ctrl_property = "cw_ctrl";
}  // namespace

// Stands between the widget and its control: a child of the widget, so it goes with it.
class cwCtrlHook : public QObject {
public:
    cwCtrlHook(QWidget* w, cwCtrl* ctrl) : QObject(w), ctrl_(ctrl) { w->installEventFilter(this); }
    ~cwCtrlHook() override {
        if (ctrl_)
            ctrl_->window_gone();
    }
    bool eventFilter(QObject*, QEvent* e) override { return ctrl_ && ctrl_->filter_event(e); }
    void release() { ctrl_ = nullptr; }

private:
    cwCtrl* ctrl_;
};

void cwin::set_ctrl_id(QWidget* w, int id) {
    if (w)
        w->setProperty(id_property, id);
}

int cwin::ctrl_id(const QWidget* w) {
    return w ? w->property(id_property).toInt() : 0;
}

QWidget* cwin::find_ctrl(const QWidget* root, int id) {
    // Widgets without an id read as 0, so a search for 0 would match any of them. The root itself
    // is not searched.
    if (!root || id == 0)
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (ctrl_id(w) == id)
            return w;
    return nullptr;
}

cwCtrl::~cwCtrl() { detach(); }

void cwCtrl::attach(QWidget* w) {
    detach();
    if (!w)
        return;
    wnd_ = w;
    w->setProperty(ctrl_property, QVariant::fromValue(static_cast<void*>(this)));
    hook_ = new cwCtrlHook(w, this);
    // Comes last because overrides use the window and the hook.
    PreSubclassWindow();
}

void cwCtrl::detach() {
    if (auto* h = static_cast<cwCtrlHook*>(hook_.data())) {
        // Without the release, the hook's destructor would call window_gone() and so
        // PostNcDestroy() for a widget that still exists.
        h->release();
        delete h;
    }
    if (wnd_)
        wnd_->setProperty(ctrl_property, QVariant());
    wnd_ = nullptr;
    hook_ = nullptr;
}

void cwCtrl::window_gone() {
    wnd_ = nullptr;
    hook_ = nullptr;
    PostNcDestroy();
}

cwCtrl* cwCtrl::of(const QWidget* w) {
    return w ? static_cast<cwCtrl*>(w->property(ctrl_property).value<void*>()) : nullptr;
}
