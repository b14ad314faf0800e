/*
 * Ties a container and an iterator over it to a list box or combo box; the iterator's position is
 * the selection. A change signal from the container refills the window through list2win, and one
 * from the selection moves the mark through sel2win. In the other direction a user's choice runs
 * from the Qt signal through onselchange to take_selection, which moves the iterator and tells the
 * other listeners. The filling_ flag keeps changes made by the program from being taken for the
 * user's. Radio buttons work in a similar way around one shared int and its signal.
 */
#include "cwin/listctrl.h"

#include <algorithm>
#include <cstdio>

#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

#include "core/cattr.h"
#include "core/cmap.h"
#include "core/ctype.h"
#include "core/cvop.h"
#include "cwin/modal.h"

namespace {
std::string key_text(const cIterObj& it) { return it.key_as_string(); }
}  // namespace

// ---- cwIterObjCtrl ----

cwIterObjCtrl::cwIterObjCtrl()
    : list_slot_(this, &cwIterObjCtrl::list2win), sel_slot_(this, &cwIterObjCtrl::sel2win),
      textfunc_(&key_text) {}

cwIterObjCtrl::~cwIterObjCtrl() { unbind(); }

// The slots let go before the references are dropped, since the signals may belong to the very
// objects released here.
void cwIterObjCtrl::unbind() {
    list_slot_.disconnect();
    sel_slot_.disconnect();
    listsig_ = nullptr;
    selsig_ = nullptr;
    obj_ = nullptr;
    iterobj_ = nullptr;
}

void cwIterObjCtrl::textfunc(textfunc_t f) { textfunc_ = f ? f : &key_text; }

void cwIterObjCtrl::set_sig_selchanged(cSignal* sig) {
    // Leaves the former signal first, so that the control follows one selection signal at a time.
    // A null sig leaves it with none.
    sel_slot_.disconnect();
    selsig_ = sig;
    if (sig)
        sig->connect(sel_slot_);
}

void cwIterObjCtrl::set_container(cRef<cObj> container, cSignal* selsig) {
    list_slot_.disconnect();
    listsig_ = nullptr;
    obj_ = nullptr;
    iterobj_ = nullptr;
    if (container) {
        obj_ = container;
        cRef<cObj> it = container->iterobj();
        auto* iter = dynamic_cast<cIterObj*>(it.get());
        // iterobj_ must not be null here, because its changed signal may be asked for next. A
        // container that offers no usable iterator gets an empty one.
        iterobj_ = iter && !cat::is_void(it) ? cRef<cIterObj>(*iter) : cRef<cIterObj>(new cIterObj);
        set_sig_selchanged(selsig ? selsig : iterobj_->force_changed_signal());
        listsig_ = obj_->force_changed_signal();
        listsig_->connect(list_slot_);
    }
    list2win();
}

void cwIterObjCtrl::set_choiceval(cRef<cChoiceVal> value, cSignal* selsig) {
    list_slot_.disconnect();
    listsig_ = nullptr;
    obj_ = nullptr;
    iterobj_ = nullptr;
    if (value) {
        // Brought up to date before its choices are fetched. The value itself serves as the
        // iterator and its choices as the container, which may be null; then there is no list
        // signal to follow.
        value->update();
        iterobj_ = value;
        obj_ = value->choices();
        set_sig_selchanged(selsig ? selsig : value->force_changed_signal());
        if (obj_) {
            listsig_ = obj_->force_changed_signal();
            listsig_->connect(list_slot_);
        }
    }
    list2win();
}

// Without a bound signal the caller gets a static one, so the result can be connected to without a
// test. listchanged does not emit that one.
cSignal& cwIterObjCtrl::sig_listchanged() {
    static cSignal none;
    return listsig_ ? *listsig_ : none;
}

cSignal& cwIterObjCtrl::sig_selchanged() {
    static cSignal none;
    return selsig_ ? *selsig_ : none;
}

void cwIterObjCtrl::listchanged() {
    if (listsig_)
        listsig_->emit();
}

void cwIterObjCtrl::selchanged() {
    if (selsig_)
        selsig_->emit();
}

void cwIterObjCtrl::announce_selection() {
    if (!selsig_)
        return;
    // The window already shows the new selection, so the own slot is held off while the others are
    // told. The block lasts as long as this reference, to the end of the method.
    cRef<cShared> blocked = sel_slot_.block();
    selsig_->emit();
}

template <class Box>
void cwIterObjCtrl::fill_box(Box* box) {
    {
        // The old value is put back instead of false, so that a call nested in another fill does
        // not end the outer guard early.
        const bool was = filling_;
        filling_ = true;
        box->clear();
        if (cRef<cObj> o = obj()) {
            int i = 0;
            // Walks with an iterator of its own; the bound one carries the selection and must not
            // move.
            for (cIterObj it = o->begin(); it.valid(); ++it)
                box->insertItem(i++, QString::fromUtf8(textfunc()(it)));
        }
        filling_ = was;
    }
    cRef<cIterObj> it = iterobj();
    // sel2win updates the bound iterator against the refilled container, which can leave it on
    // another key, for instance after the selected entry went away. Comparing the keys before and
    // after finds this, and only then is the selection announced.
    cRef<cObj> before = it ? it->key() : cRef<cObj>();
    sel2win();
    cRef<cObj> after = it ? it->key() : cRef<cObj>();
    if (!same_key(before, after))
        selchanged();
}

int cwIterObjCtrl::current_pos() const {
    cRef<cIterObj> it = iterobj();
    if (!it)
        return -1;
    it->update();
    return it->pos();
}

bool cwIterObjCtrl::take_selection(int index) {
    cRef<cIterObj> it = iterobj();
    // An index equal to the current position is no change and sends no signal, which also stops
    // echoes from the window.
    if (!it || index == it->pos())
        return false;
    it->setpos(index < 0 ? -1 : index);
    announce_selection();
    return true;
}

std::string cwIterObjCtrl::list_text() const {
    if (!obj_ || !iterobj_ || !iterobj_->valid())
        return std::string();
    return textfunc_(*iterobj_);
}

// Two null keys are equal and a null differs from a key; otherwise the type of a decides.
bool cwIterObjCtrl::same_key(const cRef<cObj>& a, const cRef<cObj>& b) {
    if (a && b)
        return a->type().hasheq(a, b);
    return static_cast<bool>(a) == static_cast<bool>(b);
}

// Deletes the entry the iterator stands on; index only says where the selection goes afterwards. A
// caller that means another entry moves the iterator first, as ctrl_mapitem does.
bool cwIterObjCtrl::ctrl_delitem(int index) {
    if (!obj_ || !iterobj_)
        return false;
    if (index < 0)
        index = iterobj_->pos();
    if (index < 0 || !iterobj_->valid())
        return false;
    // Taken before the removal, so n - 2 is the last position afterwards. With three entries and
    // index 2 the selection lands on 1; with a single entry it becomes -1, no selection.
    const int n = iterobj_->size();
    cRef<cObj> key = iterobj_->key();
    (*obj_)[key] = cRef<cObj>();
    iterobj_->update();
    iterobj_->setpos(std::min(index, n - 2));
    listchanged();
    return true;
}

bool cwIterObjCtrl::ctrl_mapitem(const cRef<cObj>& key, cRef<cObj> value) {
    if (!obj_)
        return false;
    (*obj_)[key] = value;
    listchanged();
    return true;
}

bool cwIterObjCtrl::ctrl_mapitem(const cRef<cObj>& oldkey, const cRef<cObj>& newkey,
                                 cRef<cObj> value) {
    if (!obj_ || !iterobj_)
        return false;
    // A changed key means a rename: the old entry is deleted and the value stored under the new
    // key. With equal keys the value is simply replaced.
    if (!same_key(oldkey, newkey)) {
        // The old key is searched with a copy, so the selection stays where it is if the key is
        // not found.
        cIterObj copy(*iterobj_, false);
        if (oldkey && copy.setkey(oldkey)) {
            iterobj_->setpos(copy.pos());
            ctrl_delitem(copy.pos());
        }
    }
    return ctrl_mapitem(newkey, value);
}

bool cwIterObjCtrl::ctrl_moveitem(bool up) {
    if (!obj_ || !iterobj_ || !iterobj_->valid())
        return false;
    const int pos = iterobj_->pos();
    const int n = iterobj_->size();
    if ((up && pos == 0) || (!up && pos >= n - 1))
        return false;
    cAttrNode* node = iterobj_->node();
    cIterObj other(*iterobj_, false);
    other.setpos(up ? pos - 1 : pos + 1);
    cAttrNode* neighbour = other.node();
    if (!node || !neighbour)
        return false;
    if (obj_->is_vector()) {
        // Positions are the keys of a list: the values change places.
        std::swap(node->valref_(), neighbour->valref_());
        // The iterator follows the value to its new position, so the same entry stays selected.
        iterobj_->setpos(other.pos());
    } else if (up) {
        // In other containers the node itself moves. Going down is done by putting the neighbour
        // before the node, so both directions need only insert_before.
        node->insert_before(neighbour);
    } else {
        neighbour->insert_before(node);
    }
    listchanged();
    return true;
}

// ---- cwListbox ----

cwListbox::cwListbox(bool notify, bool multisel)
    : scan_validate_slot(this, &cwListbox::do_scan_validate), notify_(notify),
      multisel_(multisel) {}

cwListbox::~cwListbox() = default;

void cwListbox::PreSubclassWindow() {
    auto* box = qobject_cast<QListWidget*>(window());
    if (!box)
        return;
    box->setSelectionMode(multisel_ ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    // currentRowChanged also fires when the program fills the box or sets the row, hence the
    // filling_ test. With notify_ off onselchange is not reached, and the click does not move the
    // iterator.
    QObject::connect(box, &QListWidget::currentRowChanged, hook(), [this](int) {
        if (!filling_ && notify_ && onselchange())
            sig_user_selchange.emit();
    });
    list2win();
}

void cwListbox::PostNcDestroy() {
    list_slot_.disconnect();
    sel_slot_.disconnect();
}

void cwListbox::list2win() {
    if (auto* box = qobject_cast<QListWidget*>(window()))
        fill_box(box);
}

void cwListbox::sel2win() {
    auto* box = qobject_cast<QListWidget*>(window());
    // A box with multiple selection has no single position to show, so the iterator and the window
    // are not kept in step there.
    if (!box || multisel_)
        return;
    const bool was = filling_;
    filling_ = true;
    const int pos = current_pos();
    box->setCurrentRow(pos);
    if (pos < 0)
        box->clearSelection();
    filling_ = was;
}

bool cwListbox::onselchange() {
    if (multisel_)
        return false;
    auto* box = qobject_cast<QListWidget*>(window());
    return box && take_selection(box->currentRow());
}

// The second button is the default, so a hasty Enter answers No. A long entry text is cut to the
// buffer by snprintf, which affects the question only.
bool cwListbox::deldialog() {
    const std::string text = list_text();
    char buf[512];
    std::snprintf(buf, sizeof buf, "Löschen von Eintrag '%s'?", text.c_str());
    if (cwin::message_box(buf, cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2) ==
        cwin::IDYES)
        return ctrl_delitem(-1);
    return false;
}

// Checks a newly entered map entry before it is added. Values other than maps pass unchecked; for
// a map the first key must not be void and must not yet exist in the bound container. Without a
// container the second test is skipped.
void cwListbox::do_scan_validate(cRef<cObj>& scanned, cErr& err) {
    if (!scanned || scanned->type_ptr() != &cat::type_map())
        return;
    cIterObj first = scanned->begin();
    cRef<cObj> key = first.valid() ? first.key() : cRef<cObj>();
    if (cat::is_void(key)) {
        err.set(1, "Wrong input");
        return;
    }
    cRef<cObj> container = obj();
    if (!container)
        return;
    cRef<cObj> found = container->getattr(key);
    if (found && !found->is_bad()) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "Der Key '%s' existiert bereits",
                      cat::as_string(key).c_str());
        err.set(1, buf);
    }
}

// ---- cwCombobox ----

cwCombobox::cwCombobox(bool notify) : notify_(notify) {}

cwCombobox::~cwCombobox() = default;

void cwCombobox::PreSubclassWindow() {
    auto* box = qobject_cast<QComboBox*>(window());
    if (!box)
        return;
    // Unlike currentRowChanged, activated is sent for a choice by the user, even if the same entry
    // is picked again; take_selection filters out that case.
    QObject::connect(box, &QComboBox::activated, hook(), [this](int) {
        if (!filling_ && notify_ && onselchange())
            sig_user_selchange.emit();
    });
    list2win();
}

void cwCombobox::PostNcDestroy() {
    list_slot_.disconnect();
    sel_slot_.disconnect();
}

void cwCombobox::list2win() {
    if (auto* box = qobject_cast<QComboBox*>(window()))
        fill_box(box);
}

void cwCombobox::sel2win() {
    auto* box = qobject_cast<QComboBox*>(window());
    if (!box)
        return;
    const bool was = filling_;
    filling_ = true;
    box->setCurrentIndex(current_pos());
    filling_ = was;
}

bool cwCombobox::onselchange() {
    auto* box = qobject_cast<QComboBox*>(window());
    return box && take_selection(box->currentIndex());
}

// ---- Radio groups ----

cwRadio::cwRadio(int& value, cSignal* sig) : value_(&value), valchanged_(sig ? sig : &own_) {}

cwRadio::cwRadio(const cAttr& bound) : value_(&own_value_), valchanged_(&own_) {
    cAttr attr(bound);
    cRef<cObj> before = attr.getattr();
    cRef<cObj> v = attr.force_type(cat::type_int());
    if (int* i = cat::value_of<int>(v)) {
        // A different object means that force_type had to make the int, so the group starts from
        // 0. An int that was already there keeps its value.
        if (before.get() != v.get())
            *i = 0;
        // Holds the object, because value_ points into it.
        obj_ = v;
        value_ = i;
        valchanged_ = v->force_changed_signal();
    }
}

cwRadio::~cwRadio() = default;

// Holds the group by reference and listens to its signal, so the group must outlive its buttons.
cwRadioButton::cwRadioButton(cwRadio& group, int value)
    : group_(group), value_(value), update_slot_(this, &cwRadioButton::do_updatedisplay) {
    group_.valchanged().connect(update_slot_);
}

cwRadioButton::~cwRadioButton() { update_slot_.disconnect(); }

void cwRadioButton::do_updatedisplay() {
    if (auto* b = qobject_cast<QAbstractButton*>(window()))
        b->setChecked(group_.value() == value_);
}

void cwRadioButton::DDX(bool save) {
    auto* b = qobject_cast<QAbstractButton*>(window());
    if (!b)
        return;
    // When saving, an unchecked button leaves the group alone; otherwise the last button visited
    // would overwrite the value of the checked one.
    if (!save)
        do_updatedisplay();
    else if (b->isChecked())
        group_.set_value(value_);
}

void cwRadioButton::PreSubclassWindow() {
    auto* b = qobject_cast<QAbstractButton*>(window());
    if (!b)
        return;
    // The group decides the check marks.
    b->setAutoExclusive(false);
    QObject::connect(b, &QAbstractButton::clicked, hook(), [this] { clicked(); });
    do_updatedisplay();
}

void cwRadioButton::clicked() {
    auto* b = qobject_cast<QAbstractButton*>(window());
    if (!b)
        return;
    b->setChecked(true);  // a click never unchecks a radio button
    const int before = group_.value();
    group_.set_value(value_);
    if (group_.value() != before) {
        // This button is already marked. The signal is for the others, which compare the group's
        // value with their own and clear their marks.
        cRef<cShared> blocked = update_slot_.block();
        group_.valchanged().emit();
    }
}
