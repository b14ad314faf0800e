/*
 * Builds a property sheet for associating code elements with text units: their search order and
 * rank, the reaction to missing or differing units, and the automatic generation of text units.
 * Each page edits a data object of its own as the user works, and that object's apply() runs only
 * when the page is applied with save set. The menu handler at the end assembles the pages and
 * records a modeless sheet in open_alloc_sheet(), which its update method reads.
 */
#include "dialogs/alloc_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cwin/menuhandler.h"
#include "cwin/plaintext.h"
#include "dialogs/dlgenable.h"
#include "dialogs/dlgutil.h"

namespace {

enum { id_order = 1128, id_rank = 1129, id_pos_up = 1130, id_pos_down = 1045,
       id_rank_up = 1043, id_rank_down = 1046 };

QPushButton* page_button(QWidget* parent, int id, const char* text) {
    auto* b = new QPushButton(text, parent);
    cwin::set_ctrl_id(b, id);
    return b;
}

}  // namespace

// ---- Algorithm ----

gDiaAllocA::gDiaAllocA() : cwDiapage(168, "Algorithm") {}

// The lists are created before refill() runs because it works on them. Both show the same
// placements row by row, element text on the left, rank on the right.
void gDiaAllocA::OnInitDialog() {
    QWidget* w = window();
    auto* grid = new QGridLayout(w);
    grid->addWidget(cwin::plain_label("Search order per code element", w), 0, 0);
    grid->addWidget(cwin::plain_label("Rank", w), 0, 1);
    lists_[0] = dlg_list(w, id_order);
    lists_[1] = dlg_list(w, id_rank);
    lists_[0]->setMinimumWidth(390);
    lists_[1]->setMinimumWidth(110);
    grid->addWidget(lists_[0], 1, 0);
    grid->addWidget(lists_[1], 1, 1);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    const struct {
        const char* group;
        int up, down;
    } groups[] = {{"Change position within rank", id_pos_up, id_pos_down},
                  {"Change rank", id_rank_up, id_rank_down}};
    for (const auto& g : groups) {
        auto* box = new QGroupBox(g.group, w);
        auto* bl = new QVBoxLayout(box);
        for (int id : {g.up, g.down}) {
            QPushButton* b = page_button(box, id, id == g.up ? "Up" : "Down");
            // Passing w as context ties the connection to the page window, so no click reaches the
            // lambda once that window is destroyed.
            QObject::connect(b, &QPushButton::clicked, w, [this, id] { button(id); });
            bl->addWidget(b);
        }
        buttons->addWidget(box);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 2);
    // A row change in either list ends in select(), which sets both lists to the same row. Qt
    // reports -1 when no row is current; the range test drops that.
    for (QListWidget* l : lists_)
        QObject::connect(l, &QListWidget::currentRowChanged, w, [this](int row) {
            const std::vector<int>& shown = data_.shown();
            if (row >= 0 && row < static_cast<int>(shown.size()))
                select(shown[row]);
        });
    data_.sort_placements();
    refill();
}

void gDiaAllocA::refill() {
    for (int i = 0; i < 2; ++i) {
        // Without the blocker, a row change signalled during the rebuild would call select() and
        // could overwrite selected_ before it is restored below.
        const QSignalBlocker block(lists_[i]);
        lists_[i]->clear();
        for (int p : data_.shown())
            lists_[i]->addItem(QString::fromStdString(i == 0 ? choice_text(p)
                                                             : data_.rank_text(p)));
    }
    select(selected_);
}

// The selection is kept as a placement, not as a row, so it survives reordering. With shown() =
// {4, 7, 2}, select(7) picks row 1; once shown() is {7, 4, 2}, the same call picks row 0. A
// placement that is not shown gives row -1.
void gDiaAllocA::select(int placement) {
    selected_ = placement;
    int row = -1;
    const std::vector<int>& shown = data_.shown();
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == placement)
            row = static_cast<int>(i);
    for (QListWidget* l : lists_)
        if (l)
            dlg_select_row(l, row);
}

// Moves the selected placement, with true for up and false for down. A refused move neither
// rebuilds the lists nor marks the page modified.
void gDiaAllocA::button(int id) {
    bool done = false;
    switch (id) {
    case id_pos_up: done = data_.move_in_rank(selected_, true); break;
    case id_pos_down: done = data_.move_in_rank(selected_, false); break;
    case id_rank_up: done = data_.change_rank(selected_, true); break;
    case id_rank_down: done = data_.change_rank(selected_, false); break;
    default: break;
    }
    if (!done)
        return;
    refill();
    SetModified(true);
}

bool gDiaAllocA::apply(bool save) {
    if (save)
        data_.apply();
    return true;
}

// ---- Options ----

gDiaAllocB::gDiaAllocB()
    : cwDiapage(169, "Options"),
      warn_(data.miss_warn, &changed_),
      output_(data.miss_output, &changed_),
      err_(data.diffattr_err, &changed_),
      code_(data.diffattr_code, &changed_),
      retain_(code_, 0),
      adopt_(code_, 1),
      modified_slot_(this, &gDiaAllocB::on_change) {
    // The four bound values all received changed_, so this single connection serves the whole
    // page.
    changed_.connect(modified_slot_);
}

void gDiaAllocB::OnInitDialog() {
    QWidget* w = window();
    auto* outer = new QVBoxLayout(w);
    auto check = [](QWidget* parent, QLayout* l, int id, const char* text, cwCheckbox& c) {
        auto* b = new QCheckBox(text, parent);
        cwin::set_ctrl_id(b, id);
        l->addWidget(b);
        c.attach(b);
    };
    auto* missing = new QGroupBox("Text units without code element", w);
    auto* ml = new QVBoxLayout(missing);
    check(missing, ml, 1064, "emit warning message", warn_);
    check(missing, ml, 1054, "admit unit to the documentation nevertheless", output_);
    outer->addWidget(missing);
    auto* diff = new QGroupBox("Differing attribute values", w);
    auto* dl = new QVBoxLayout(diff);
    // Both radio buttons have diff as parent, which makes Qt treat them as mutually exclusive.
    // They share code_, where retain_ stands for 0 and adopt_ for 1.
    auto radio = [diff, dl](int id, const char* text, cwRadioButton& r) {
        auto* b = new QRadioButton(text, diff);
        cwin::set_ctrl_id(b, id);
        dl->addWidget(b);
        r.attach(b);
    };
    radio(1134, "retain value of text unit", retain_);
    radio(1133, "adopt value of code element", adopt_);
    check(diff, dl, 1154, "emit error message", err_);
    outer->addWidget(diff);
    outer->addStretch(1);
}

bool gDiaAllocB::apply(bool save) {
    if (save)
        data.apply();
    return true;
}

// ---- Code without Text ----

namespace {

const struct {
    AllocCodeBox box;
    int id;
    const char* text;
} code_boxes[] = {
    {ac_class, 1146, "class"},       {ac_function, 1149, "function"},
    {ac_member, 1154, "member"},     {ac_method, 1147, "method"},
    {ac_event, 1148, "event"},       {ac_property, 1150, "property"},
    {ac_type, 1151, "type"},         {ac_var, 1152, "var"},
    {ac_unit, 1153, "unit"},         {ac_private, 1172, "also for privates"},
    {ac_static, 1173, "also for statics (var, function)"},
    {ac_extern, 1174, "also for extern declarations (var)"},
};

}  // namespace

gDiaAllocC::gDiaAllocC() : cwDiapage(178, "Code without Text") {}

void gDiaAllocC::OnInitDialog() {
    QWidget* w = window();
    auto* outer = new QVBoxLayout(w);
    auto* types = new QGroupBox("Automatically generate text unit for unit types:", w);
    auto* grid = new QGridLayout(types);
    int n = 0;
    for (const auto& b : code_boxes) {
        // The order of the enum matters here: values from ac_private on are placed below the group
        // instead of inside it.
        const bool extra = b.box >= ac_private;
        auto* box = new QCheckBox(b.text, extra ? w : types);
        cwin::set_ctrl_id(box, b.id);
        box->setChecked(data.box[b.box] != 0);
        if (extra) {
            outer->addWidget(box);
        } else {
            // Three boxes fill a row: the fifth one has n = 4 and lands in row 1, column 1.
            grid->addWidget(box, n / 3, n % 3);
            ++n;
        }
        // The group enters the layout once its ninth box is done, at index 0 and thus above the
        // extra boxes. With fewer than nine such entries it would not be added at all.
        if (!extra && n == 9)
            outer->insertWidget(0, types);
        const AllocCodeBox which = b.box;
        // Qt emits clicked for user action but not for setChecked(), so filling the page does not
        // mark it modified. The data is written first because update_enables() reads it.
        QObject::connect(box, &QCheckBox::clicked, w, [this, which](bool on) {
            data.box[which] = on ? 1 : 0;
            SetModified(true);
            update_enables();
        });
    }
    outer->addStretch(1);
    update_enables();
}

// Changes only whether the three extra boxes can be used; their ticks and their entries in
// data.box stay as they are.
void gDiaAllocC::update_enables() {
    QWidget* w = window();
    if (!w)
        return;
    const std::pair<int, bool> states[] = {{1172, data.private_enabled()},
                                           {1173, data.static_enabled()},
                                           {1174, data.extern_enabled()}};
    for (const auto& [id, on] : states)
        if (QWidget* b = cwin::find_ctrl(w, id))
            b->setEnabled(on);
}

bool gDiaAllocC::apply(bool save) {
    if (save)
        data.apply();
    return true;
}

// ---- the sheet ----

cGuardedRef<cwDiasheet>& open_alloc_sheet() {
    static cGuardedRef<cwDiasheet> open;
    return open;
}

namespace {

class gAnaAlloc : public cMenuHandlerBase {
public:
    int OnCommand() override {
        const bool modal = dlg_menu_param(GetParameters(), 0) != 0;
        cRef<cwDiasheet> sheet(new cwDiasheet(modal, 14, nullptr));
        sheet->addpage(cRef<cwDiapage>(new gDiaAllocA()));
        sheet->addpage(cRef<cwDiapage>(new gDiaAllocC()));
        sheet->addpage(cRef<cwDiapage>(new gDiaAllocB()));
        sheet->set_title("Association of Code Elements And Text Units");
        // Recorded before execute(), so that OnUpdateCommand() can already see the sheet. A modal
        // sheet is not recorded here.
        if (!modal)
            open_alloc_sheet() = sheet.get();
        sheet->execute();
        if (!modal && sheet->frame())
            dlg_disable_during_runs(sheet->frame());
        return 1;
    }
    int OnUpdateCommand() override {
        return gAnaAlloc_enabled(static_cast<bool>(open_alloc_sheet()));
    }
};

cStdNew<cMenuHandlerBase, gAnaAlloc> new_gAnaAlloc("gAnaAlloc");

}  // namespace
