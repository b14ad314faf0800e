/*
 * Controls that sit on Qt widgets and turn user input into signals, value changes or opened links.
 * Button and checkbox connect to the widget's clicks in PreSubclassWindow with hook() as context
 * object, so the connection ends when that object is destroyed. Static text and link watch mouse
 * events in filter_event and return false, which lets the widget handle the event as well. The
 * error slot keeps the latest error it was given and shows those not yet handled.
 */
#include "cwin/controls.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "platform/freemem.h"

namespace {

// Red is in the low byte and blue in the third: 0xB40000 gives QColor(0, 0, 180).
QColor qcolor(unsigned long c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void paint_background(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without this the widget need not paint its Window colour, and the palette change could stay
    // invisible.
    w->setAutoFillBackground(true);
}

}  // namespace

// ---- cwButton ----

cwButton::cwButton(cSignal* sig) : signal_(sig ? sig : &own_) {}

void cwButton::PreSubclassWindow() {
    if (auto* b = qobject_cast<QAbstractButton*>(window()))
        QObject::connect(b, &QAbstractButton::clicked, hook(), [this] { signal_->emit(); });
}

// ---- cwCheckbox ----

cwCheckbox::cwCheckbox(int& value, cSignal* valchanged)
    : ivalue_(&value), valchanged_(valchanged), update_slot_(this, &cwCheckbox::do_valupdate) {
    if (valchanged_)
        valchanged_->connect(update_slot_);
}

cwCheckbox::cwCheckbox(const cAttr& bound) : update_slot_(this, &cwCheckbox::do_valupdate) {
    cAttr attr(bound);
    cRef<cObj> v = attr.getattr();
    // A missing value, or one that is neither bool nor int, gives way to a new int object holding
    // 0.
    if (!v || (v->type_ptr() != &cat::type_bool() && v->type_ptr() != &cat::type_int())) {
        attr = cat::make_valobj(0);
        v = attr.getattr();
    }
    obj_ = v;
    if (obj_ && !obj_->is_void()) {
        valchanged_ = obj_->force_changed_signal();
        valchanged_->connect(update_slot_);
    }
}

cwCheckbox::~cwCheckbox() { update_slot_.disconnect(); }

cSignal& cwCheckbox::valchanged() {
    static cSignal none;
    return valchanged_ ? *valchanged_ : none;
}

int cwCheckbox::value() const {
    if (ivalue_)
        return *ivalue_;
    int v = 0;
    if (obj_)
        cat::convert_value(obj_, v);
    return v;
}

// With save false the value goes to the box, with save true the box goes to the value and the
// change is announced.
void cwCheckbox::DDX(bool save) {
    auto* b = qobject_cast<QAbstractButton*>(window());
    if (!b)
        return;
    if (!save) {
        b->setChecked(value() != 0);
        return;
    }
    const int checked = b->isChecked() ? 1 : 0;
    if (ivalue_) {
        *ivalue_ = checked;
    } else if (obj_) {
        // An int is written in place; another type, such as bool, takes the number through
        // convert().
        if (int* i = cat::value_of<int>(obj_))
            *i = checked;
        else if (!obj_->is_void())
            obj_->convert(*cat::make_valobj(checked));
    }
    if (valchanged_) {
        // The box is itself connected to this signal; its slot is blocked here so that its own
        // change does not come back to it.
        cRef<cShared> blocked = update_slot_.block();
        valchanged_->emit();
    }
}

void cwCheckbox::PreSubclassWindow() {
    // setChecked() does not emit clicked, so loading the box is not taken for a change by the
    // user.
    DDX(false);
    if (auto* b = qobject_cast<QAbstractButton*>(window()))
        QObject::connect(b, &QAbstractButton::clicked, hook(), [this] { DDX(true); });
}

// ---- cwStaticCtrl ----

cwStaticCtrl::cwStaticCtrl(unsigned long colour, int flags) : colour_(colour), flags_(flags) {}

void cwStaticCtrl::set_color(unsigned long colour) {
    colour_ = colour;
    if (QWidget* w = window()) {
        paint_background(w, qcolor(colour_));
        w->update();
    }
}

void cwStaticCtrl::PreSubclassWindow() { paint_background(window(), qcolor(colour_)); }

bool cwStaticCtrl::filter_event(QEvent* e) {
    // Bit 1 of flags_ enables the single click, bit 2 the double click. With both set, a double
    // click emits 1 for its first press and then 2.
    if (e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && (flags_ & 1))
        clicked.emit(1);
    else if (e->type() == QEvent::MouseButtonDblClick &&
             static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && (flags_ & 2))
        clicked.emit(2);
    return false;
}

// ---- cwLinkCtrl ----

cwLinkCtrl::cwLinkCtrl(const char* target) : target_(target ? target : "") {}

// Returned by reference so that callers can install another function; an empty one makes clicks on
// links do nothing.
std::function<void(const std::string&)>& cwLinkCtrl::opener() {
    static std::function<void(const std::string&)> open = [](const std::string& target) {
        platform::start_child(
            [&] { QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromUtf8(target))); });
    };
    return open;
}

void cwLinkCtrl::PreSubclassWindow() {
    QWidget* w = window();
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 180));
    w->setPalette(p);
    w->setCursor(Qt::PointingHandCursor);
}

bool cwLinkCtrl::filter_event(QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && opener())
        opener()(target_);
    return false;
}

// ---- cwErrSlot ----

cwErrSlot::cwErrSlot() : cSlot1<cwErrSlot, cErr&>(this, &cwErrSlot::deliver) {}

cwErrSlot::cwErrSlot(const cSignal1<cErr&>& sig) : cwErrSlot() { sig.connect(*this); }

cwErrSlot::~cwErrSlot() { disconnect(); }

void cwErrSlot::init(unsigned boxtype) {
    err_.clear();
    bad_ = false;
    cancelled_ = false;
    boxtype_ = boxtype;
}

// bad_ stays set until init(), even if later errors carry code 0. Once the user answers Cancel,
// further errors are still recorded but no longer shown.
void cwErrSlot::do_errslot(cErr& e) {
    err_.set_code(e.code());
    err_.set_handled(e.handled());
    err_.set_string(e.as_string());
    if (e.code() != 0)
        bad_ = true;
    if (!e.handled() && !cancelled_) {
        if (cwin::message_box(e.as_string().c_str(), boxtype_) == cwin::IDCANCEL)
            cancelled_ = true;
    }
}
