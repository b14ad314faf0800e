/*
 * Builds the four-page Source Patterns sheet in Qt over the models in gSrcpatSheetModel. Widget
 * signals call the models; for Definition and Subentries the model answers through on_changed and
 * the page refills its widgets, while Properties refreshes after its own actions and through the
 * follow callback of Definition. The sheet makes the model before the pages and clears the pages
 * first, since they hold references into it. gAnaSrcpat opens the sheet from the menu and records
 * a modeless one, so that the command is disabled while that sheet is open.
 */
#include "dialogs/srcpat_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "baslen/qapp.h"
#include "cfgui.h"
#include "cwin/modal.h"
#include "cwin/plaintext.h"
#include "dialogs/keywords_ui.h"

using cfgui::qs;
using cfgui::ss;
using cfgui::with_id;

namespace {

// Insert and Delete in a name list.
class KeyFilter : public QObject {
public:
    // The parent owns the filter, as with any QObject; passing the watched list makes both go
    // together.
    KeyFilter(QObject* parent, std::function<void()> insert, std::function<void()> remove)
        : QObject(parent), insert_(std::move(insert)), remove_(std::move(remove)) {}

protected:
    // Returning true ends the handling of the key, so the list itself does not see Insert or
    // Delete; other events take the usual way through the base class.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Insert) {
                insert_();
                return true;
            }
            if (key == Qt::Key_Delete) {
                remove_();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> insert_;
    std::function<void()> remove_;
};

QPushButton* button(QWidget* parent, int id, const char* text) {
    return with_id(new QPushButton(QString::fromUtf8(text), parent), id);
}

QListWidget* list(QWidget* parent, int id) { return with_id(new QListWidget(parent), id); }

// The page's model tells the sheet about its modified mark and its wish to come forward.
void wire(gPageModel& model, cwDiapage* page) {
    // Both callbacks hold the bare page pointer, so the model must not call them once the page is
    // gone.
    model.on_modified = [page] { page->SetModified(true); };
    model.on_goto_page = [page] {
        if (page->sheet())
            page->sheet()->goto_page(page, 0);
    };
}

// Gives the position of the first match, or -1, which Qt's lists and combo boxes also use for no
// current row. The result can therefore be passed on unchecked: in {a, b}, b gives 1 and c gives
// -1.
int row_of(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Page "Definition".
class gSpPage1Wnd : public cwDiapage {
public:
    explicit gSpPage1Wnd(gSpPage1& m) : cwDiapage(174, "Definition  "), m_(m) { wire(m_, this); }
    // The model outlives the page, and its callback captures this; it is dropped before the
    // widgets go.
    ~gSpPage1Wnd() override {
        m_.on_changed = nullptr;
        cfgui::silence(window());
    }

    // Runs after every refresh: the Properties page shows the same pattern.
    std::function<void()> follow;

protected:
    // Both groups are built before the callback is set and refresh() runs, because refresh() fills
    // the widgets that group() creates.
    void OnInitDialog() override {
        QWidget* w = window();
        auto* outer = new QVBoxLayout(w);
        outer->addWidget(group(w, true, "Source patterns for text units"));
        outer->addWidget(group(w, false, "Subentries of text units"));
        m_.on_changed = [this] { refresh(); };
        refresh();
    }

private:
    // The widgets of one half of the page, null until group() has made them. keywords and
    // separators are two columns of one table: equal row numbers belong to the same entry.
    struct Group {
        QListWidget* names = nullptr;
        QLabel* label = nullptr;
        QListWidget* keywords = nullptr;
        QListWidget* separators = nullptr;
        QPushButton* kwd_new = nullptr;
        QPushButton* kwd_edit = nullptr;
        QPushButton* kwd_delete = nullptr;
    };

    // Builds the upper half for patterns or the lower one for subentries. The two differ in
    // control ids, label text and the model methods called, and the handlers capture the flag by
    // value because they run long after this call has returned.
    QGroupBox* group(QWidget* w, bool pattern, const char* title) {
        Group& g = pattern ? pg_ : sg_;
        auto* box = new QGroupBox(QString::fromUtf8(title), w);
        auto* grid = new QGridLayout(box);
        grid->addWidget(cwin::plain_label(QStringLiteral("Name"), box), 0, 0);
        g.names = list(box, pattern ? 1139 : 1143);
        grid->addWidget(g.names, 1, 0, 2, 1);
        auto* name_buttons = new QHBoxLayout;
        QPushButton* add = button(box, pattern ? 1140 : 1144, "New");
        QPushButton* del = button(box, pattern ? 1141 : 1145, "Delete");
        name_buttons->addWidget(add);
        name_buttons->addWidget(del);
        grid->addLayout(name_buttons, 3, 0);
        // It names a pattern of the project, which a project file may spell as markup.
        g.label = with_id(cwin::plain_label(pattern ? QStringLiteral("Keywords of '@property'")
                                                    : QStringLiteral("Keywords of '@description'"),
                                            box),
                          pattern ? 1142 : 1146);
        grid->addWidget(g.label, 0, 1, 1, 2);
        g.keywords = list(box, pattern ? 1055 : 1057);
        g.separators = list(box, pattern ? 1056 : 1060);
        g.separators->setMaximumWidth(70);
        grid->addWidget(g.keywords, 1, 1, 2, 1);
        grid->addWidget(g.separators, 1, 2, 2, 1);
        auto* kwd_buttons = new QHBoxLayout;
        g.kwd_new = button(box, pattern ? 1043 : 1044, "New");
        g.kwd_edit = button(box, pattern ? 1058 : 1061, "Edit");
        g.kwd_delete = button(box, pattern ? 1059 : 1062, "Delete");
        kwd_buttons->addWidget(g.kwd_new);
        kwd_buttons->addWidget(g.kwd_edit);
        kwd_buttons->addWidget(g.kwd_delete);
        grid->addLayout(kwd_buttons, 3, 1, 1, 2);
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(1, 3);

        QObject::connect(add, &QPushButton::clicked, box,
                         [this, pattern] { pattern ? m_.new_pattern() : m_.new_subentry(); });
        QObject::connect(del, &QPushButton::clicked, box, [this, pattern] {
            pattern ? m_.delete_pattern() : m_.delete_subentry();
        });
        // Insert and Delete call the same model methods as the New and Delete buttons, so keyboard
        // and mouse cannot drift apart.
        g.names->installEventFilter(new KeyFilter(
            g.names, [this, pattern] { pattern ? m_.new_pattern() : m_.new_subentry(); },
            [this, pattern] { pattern ? m_.delete_pattern() : m_.delete_subentry(); }));
        // The list shows names in the model's order, so the row is an index into a freshly fetched
        // vector. Row -1, which Qt reports when nothing is current, becomes an empty name.
        QObject::connect(g.names, &QListWidget::currentRowChanged, box, [this, pattern](int row) {
            const std::vector<std::string> names =
                pattern ? m_.pattern_names() : m_.subentry_names();
            const std::string name =
                row >= 0 && row < static_cast<int>(names.size()) ? names[row] : "";
            pattern ? m_.select_pattern(name) : m_.select_subentry(name);
        });
        // Either column may be clicked; the row goes to the model, and refresh() gives both
        // columns the row the model holds.
        for (QListWidget* l : {g.keywords, g.separators}) {
            QObject::connect(l, &QListWidget::currentRowChanged, box,
                             [this, pattern](int row) { m_.select_keyword(pattern, row); });
            // The column that was double-clicked decides which field is asked for the focus. It is
            // set before edit_keyword(), which starts the editing.
            const int focus = l == g.keywords ? kKwdKeywordField : kKwdSeparatorsField;
            QObject::connect(l, &QListWidget::itemDoubleClicked, box, [this, pattern, focus] {
                m_.set_focus_field(pattern, focus);
                m_.edit_keyword(pattern);
            });
        }
        QObject::connect(g.kwd_new, &QPushButton::clicked, box,
                         [this, pattern] { m_.new_keyword(pattern); });
        QObject::connect(g.kwd_edit, &QPushButton::clicked, box,
                         [this, pattern] { m_.edit_keyword(pattern); });
        QObject::connect(g.kwd_delete, &QPushButton::clicked, box,
                         [this, pattern] { m_.delete_keyword(pattern); });
        return box;
    }

    // Refills both halves from the model after a change. No state is kept in the widgets, so
    // selection, labels and button states are read anew as well.
    void refresh() {
        for (bool pattern : {true, false}) {
            Group& g = pattern ? pg_ : sg_;
            if (!g.names)
                continue;
            const std::vector<std::string> names =
                pattern ? m_.pattern_names() : m_.subentry_names();
            cfgui::fill(g.names, names,
                        row_of(names, pattern ? m_.selected_pattern() : m_.selected_subentry()));
            std::vector<std::string> kwds;
            std::vector<std::string> seps;
            // Splitting the rows into two vectors in one loop keeps keyword and separators at the
            // same index in both lists.
            for (const gSpPage1::KwdRow& r : m_.keywords(pattern)) {
                kwds.push_back(r.keyword);
                seps.push_back(r.separators);
            }
            const int row = m_.selected_keyword(pattern);
            cfgui::fill(g.keywords, kwds, row);
            cfgui::fill(g.separators, seps, row);
            cwin::set_plain_text(g.label, qs(pattern ? m_.pattern_label() : m_.subentry_label()));
            // New is open to subentries in any state, while for patterns the model decides; Edit
            // and Delete follow the model in both halves.
            g.kwd_new->setEnabled(!pattern || m_.pattern_kwd_new_enabled());
            g.kwd_edit->setEnabled(m_.kwd_edit_enabled(pattern));
            g.kwd_delete->setEnabled(m_.kwd_edit_enabled(pattern));
        }
        // Runs last, when this page already shows the new selection; it is empty until the sheet
        // sets it.
        if (follow)
            follow();
    }

    gSpPage1& m_;
    Group pg_;
    Group sg_;
};

// Page "Properties".
class gSpPage2Wnd : public cwDiapage {
public:
    // The callback is set here, before any widget exists; refresh() has to cope with being called
    // that early.
    gSpPage2Wnd(gSpPage2& m, gSpPage1& definition)
        : cwDiapage(143, "Properties"), m_(m), def_(definition) {
        wire(m_, this);
        m_.on_attributes_changed = [this] { refresh(); };
    }
    ~gSpPage2Wnd() override {
        m_.on_attributes_changed = nullptr;
        cfgui::silence(window());
    }

    // The Definition page's selection or the attribute definitions changed.
    void refresh() {
        // combo_ is the first widget made in OnInitDialog(), so a null pointer means that there is
        // nothing to fill yet.
        if (!combo_)
            return;
        // While this is set, the combo box handler returns at once, so that filling the widgets is
        // not taken for a choice by the user.
        updating_ = true;
        const std::vector<std::string> names = def_.pattern_names();
        {
            const QSignalBlocker block(combo_);
            combo_->clear();
            for (const std::string& n : names)
                combo_->addItem(qs(n));
            combo_->setCurrentIndex(row_of(names, def_.selected_pattern()));
        }
        // A value outside 0 to 2 has no radio button and is shown as the first, "none"; 5, for
        // example, checks button 0. The model's value is not changed by this.
        radios_[m_.idspec() < 0 || m_.idspec() > 2 ? 0 : m_.idspec()]->setChecked(true);
        exists_->setChecked(m_.sl_exists());
        max_lines_->setText(QString::number(m_.max_lines()));
        separator_->setText(qs(m_.separator()));
        std::vector<std::string> attrs;
        std::vector<std::string> values;
        for (const gSpPage2::Assignment& a : m_.assignments()) {
            attrs.push_back(a.attribute);
            values.push_back(a.value);
        }
        // Keeps the current row if it still exists, otherwise takes the last. After the last of
        // four assignments is removed, row 3 is not below size 3 and becomes 2; an empty list
        // gives -1.
        cfgui::fill(assigned_, attrs, assigned_->currentRow() < int(attrs.size())
                                          ? assigned_->currentRow()
                                          : int(attrs.size()) - 1);
        // Reads the row back from the first list after it was filled, so that attribute and value
        // stay on one line.
        cfgui::fill(assigned_values_, values, assigned_->currentRow());
        const std::vector<std::string> defined = m_.defined_attributes();
        const int a = defined_->currentRow();
        // Here a row that no longer exists means no selection, not the last entry as in the list
        // of assignments.
        cfgui::fill(defined_, defined, a >= 0 && a < int(defined.size()) ? a : -1);
        // The value list depends on the current item of defined_, so it can be filled only after
        // that list.
        show_values();
        enable();
        updating_ = false;
    }

protected:
    // Creates the widgets, connects them, and calls refresh() last, when the lists and fields it
    // touches exist.
    void OnInitDialog() override {
        QWidget* w = window();
        auto* outer = new QVBoxLayout(w);
        auto* top = new QHBoxLayout;
        top->addWidget(cwin::plain_label(QStringLiteral("Source pattern"), w));
        combo_ = with_id(new QComboBox(w), 1063);
        top->addWidget(combo_, 1);
        outer->addLayout(top);

        auto* middle = new QHBoxLayout;
        auto* ident = new QGroupBox(QStringLiteral("Identifier"), w);
        auto* ident_layout = new QVBoxLayout(ident);
        // The position in this table is the number that click_idspec() gets and that refresh()
        // uses as index into radios_. The control ids follow another order, so reordering the rows
        // would change the meaning of the choice.
        const struct {
            int id;
            const char* text;
        } kinds[] = {{1049, "none"}, {1047, "unqualified"}, {1048, "complex"}};
        for (int k = 0; k < 3; ++k) {
            radios_[k] = with_id(new QRadioButton(QString::fromUtf8(kinds[k].text), ident),
                                 kinds[k].id);
            ident_layout->addWidget(radios_[k]);
            // Qt emits clicked for user actions but not for setChecked(), so refresh() can check a
            // button without reaching the model.
            QObject::connect(radios_[k], &QRadioButton::clicked, ident, [this, k] {
                m_.click_idspec(k);
                enable();
            });
        }
        middle->addWidget(ident);
        auto* subject = new QGroupBox(QStringLiteral("Subject line"), w);
        auto* subject_layout = new QGridLayout(subject);
        exists_ = with_id(new QCheckBox(QStringLiteral("exists"), subject), 1135);
        subject_layout->addWidget(exists_, 0, 0, 1, 2);
        subject_layout->addWidget(
            cwin::plain_label(QStringLiteral("maximum length (lines)"), subject), 1, 0);
        max_lines_ = with_id(new QLineEdit(subject), 1053);
        max_lines_->setMaximumWidth(60);
        subject_layout->addWidget(max_lines_, 1, 1);
        middle->addWidget(subject, 1);
        outer->addLayout(middle);
        outer->addWidget(
            cwin::plain_label(QStringLiteral("Separator between identifier and subject line"), w));
        separator_ = with_id(new QLineEdit(w), kSpSeparatorField);
        outer->addWidget(separator_);

        auto* assigned = new QGroupBox(QStringLiteral("Assigned attributes"), w);
        auto* grid = new QGridLayout(assigned);
        assigned_ = list(assigned, 1099);
        assigned_values_ = list(assigned, 1105);
        defined_ = list(assigned, 1137);
        values_ = list(assigned, 1138);
        grid->addWidget(assigned_, 0, 0, 2, 1);
        grid->addWidget(assigned_values_, 0, 1, 2, 1);
        QPushButton* to_left = button(assigned, 1042, "<--");
        QPushButton* to_right = button(assigned, 1057, "-->");
        grid->addWidget(to_left, 0, 2);
        grid->addWidget(to_right, 1, 2);
        grid->addWidget(defined_, 0, 3, 2, 1);
        grid->addWidget(values_, 0, 4, 2, 1);
        grid->setRowStretch(0, 1);
        grid->setRowStretch(1, 1);
        outer->addWidget(assigned, 1);

        QObject::connect(combo_, &QComboBox::currentIndexChanged, w, [this](int i) {
            if (updating_)
                return;
            // The names are fetched again, since the combo index counts in the model's current
            // order. If the index is out of range or choose_pattern() returns false, refresh()
            // puts the box back on the pattern that is really selected.
            const std::vector<std::string> names = def_.pattern_names();
            if (i < 0 || i >= int(names.size()) || !m_.choose_pattern(names[i]))
                refresh();
        });
        // The line count is read back because the model may hold another value after the switch,
        // and the fields that can be edited may differ too.
        QObject::connect(exists_, &QCheckBox::clicked, w, [this](bool on) {
            m_.set_sl_exists(on);
            max_lines_->setText(QString::number(m_.max_lines()));
            enable();
        });
        // textEdited reports typing but not setText(), so refilling the field in refresh() is not
        // sent back as an edit.
        QObject::connect(max_lines_, &QLineEdit::textEdited, w,
                         [this](const QString& t) { m_.set_max_lines_text(ss(t)); });
        QObject::connect(separator_, &QLineEdit::textEdited, w,
                         [this](const QString& t) { m_.set_separator(ss(t)); });
        // Selecting in either list moves both to the same row. The two blockers keep
        // setCurrentRow() from calling this handler again for the other list.
        for (QListWidget* l : {assigned_, assigned_values_})
            QObject::connect(l, &QListWidget::currentRowChanged, w, [this](int row) {
                const QSignalBlocker a(assigned_);
                const QSignalBlocker b(assigned_values_);
                assigned_->setCurrentRow(row);
                assigned_values_->setCurrentRow(row);
            });
        QObject::connect(defined_, &QListWidget::currentRowChanged, w, [this] { show_values(); });
        QObject::connect(to_left, &QPushButton::clicked, w, [this] {
            // An assignment needs an attribute and a value; with either list lacking a current
            // item the button does nothing.
            if (!defined_->currentItem() || !values_->currentItem())
                return;
            m_.assign(ss(defined_->currentItem()->text()), ss(values_->currentItem()->text()));
            refresh();
        });
        QObject::connect(to_right, &QPushButton::clicked, w, [this] {
            m_.remove_assignment(assigned_->currentRow());
            refresh();
        });
        refresh();
    }

private:
    // Lists the values of the attribute selected in defined_, or nothing when none is selected.
    // The previous row number is passed on as the wanted selection.
    void show_values() {
        const QListWidgetItem* a = defined_->currentItem();
        cfgui::fill(values_, a ? m_.attribute_values(ss(a->text())) : std::vector<std::string>(),
                    values_->currentRow());
    }

    // Sets enabled states and nothing else, so the click handlers can call it without refilling
    // lists or overwriting text in the fields.
    void enable() {
        const gSpPage2::Enabled e = m_.enabled();
        max_lines_->setEnabled(e.max_lines);
        separator_->setEnabled(e.separator);
        exists_->setEnabled(e.exists);
        for (QRadioButton* r : radios_)
            r->setEnabled(e.idspec);
        assigned_->setEnabled(e.assigned);
        assigned_values_->setEnabled(e.assigned);
    }

    gSpPage2& m_;
    gSpPage1& def_;
    bool updating_ = false;
    QComboBox* combo_ = nullptr;
    QRadioButton* radios_[3] = {};
    QCheckBox* exists_ = nullptr;
    QLineEdit* max_lines_ = nullptr;
    QLineEdit* separator_ = nullptr;
    QListWidget* assigned_ = nullptr;
    QListWidget* assigned_values_ = nullptr;
    QListWidget* defined_ = nullptr;
    QListWidget* values_ = nullptr;
};

// Page "Subentries".
class gSpPage3Wnd : public cwDiapage {
public:
    explicit gSpPage3Wnd(gSpPage3& m) : cwDiapage(175, "Subentries"), m_(m) { wire(m_, this); }
    // As on the Definition page, the model must not call back into a page that is being destroyed.
    ~gSpPage3Wnd() override {
        m_.on_changed = nullptr;
        cfgui::silence(window());
    }

protected:
    void OnInitDialog() override {
        QWidget* w = window();
        auto* outer = new QVBoxLayout(w);
        auto* top = new QHBoxLayout;
        top->addWidget(cwin::plain_label(QStringLiteral("Unit type"), w));
        types_ = with_id(new QComboBox(w), 1147);
        top->addWidget(types_, 1);
        outer->addLayout(top);
        auto* body = new QHBoxLayout;
        group_ = with_id(new QGroupBox(QStringLiteral("Subentries of ..."), w), 1152);
        auto* grid = new QGridLayout(group_);
        // The order here is the order of col[] in refresh(): the subentry name first, then the
        // three flags. Both have to be changed together.
        const struct {
            int id;
            const char* label;
        } columns[] = {{1148, "Permitted"}, {1150, "Fill out"}, {1151, "Automatic"},
                       {1047, "Verbatim"}};
        for (int c = 0; c < 4; ++c) {
            grid->addWidget(cwin::plain_label(QString::fromUtf8(columns[c].label), group_), 0, c);
            cols_[c] = list(group_, columns[c].id);
            grid->addWidget(cols_[c], 1, c);
            // The four lists are columns of one table. A click on row 2 of any of them calls
            // select_row(2), which reports a change, and refresh() then passes row 2 to all four.
            QObject::connect(cols_[c], &QListWidget::currentRowChanged, w,
                             [this](int row) { m_.select_row(row); });
        }
        grid->setColumnStretch(0, 3);
        for (int c = 1; c < 4; ++c)
            grid->setColumnStretch(c, 2);
        QPushButton* remove = button(group_, 1057, "&Remove");
        grid->addWidget(remove, 2, 0);
        body->addWidget(group_, 3);
        auto* right = new QVBoxLayout;
        QPushButton* add = button(w, 1042, "&Add");
        right->addWidget(add);
        right->addWidget(cwin::plain_label(QStringLiteral("Subentries"), w));
        defined_ = list(w, 1149);
        right->addWidget(defined_);
        body->addLayout(right, 1);
        outer->addLayout(body);

        // The toggles act on the model's selected row, not on the item that was hit; the row
        // change that comes with the click has set it before. The name column has no double-click
        // action.
        QObject::connect(cols_[1], &QListWidget::itemDoubleClicked, w,
                         [this] { m_.toggle_required(); });
        QObject::connect(cols_[2], &QListWidget::itemDoubleClicked, w,
                         [this] { m_.toggle_automatic(); });
        QObject::connect(cols_[3], &QListWidget::itemDoubleClicked, w,
                         [this] { m_.toggle_verbatim(); });
        // Index -1, sent when the box has no current entry, is ignored, so the model keeps its
        // unit type.
        QObject::connect(types_, &QComboBox::currentIndexChanged, w, [this](int i) {
            const std::vector<std::string> types = m_.unit_types();
            if (i >= 0 && i < int(types.size()))
                m_.select_unit_type(types[i]);
        });
        QObject::connect(defined_, &QListWidget::currentRowChanged, w, [this](int row) {
            const std::vector<std::string> names = m_.defined_subentries();
            m_.select_subentry(row >= 0 && row < int(names.size()) ? names[row] : "");
        });
        QObject::connect(add, &QPushButton::clicked, w, [this] { m_.add(); });
        QObject::connect(remove, &QPushButton::clicked, w, [this] { m_.remove(); });
        // Set only now, when the widgets exist; the call that follows shows what the model did
        // before the page was opened.
        m_.on_changed = [this] { refresh(); };
        refresh();
    }

private:
    void refresh() {
        if (!types_)
            return;
        const std::vector<std::string> types = m_.unit_types();
        {
            // Adding the first item to an empty combo box makes it current. Without the blocker
            // that signal would select the first unit type in the model, losing the user's choice,
            // and call refresh() again from within itself.
            const QSignalBlocker block(types_);
            types_->clear();
            for (const std::string& t : types)
                types_->addItem(qs(t));
            types_->setCurrentIndex(row_of(types, m_.unit_type()));
        }
        group_->setTitle(qs(m_.group_caption()));
        // One pass over the rows fills four vectors of equal length, so a single row number fits
        // every column.
        std::vector<std::string> col[4];
        for (const gSpPage3::Row& r : m_.rows()) {
            col[0].push_back(r.name);
            col[1].push_back(r.fill_out);
            col[2].push_back(r.automatic);
            col[3].push_back(r.verbatim);
        }
        for (int c = 0; c < 4; ++c)
            cfgui::fill(cols_[c], col[c], m_.selected_row());
        const std::vector<std::string> defined = m_.defined_subentries();
        cfgui::fill(defined_, defined, row_of(defined, m_.selected_subentry()));
    }

    gSpPage3& m_;
    QComboBox* types_ = nullptr;
    QGroupBox* group_ = nullptr;
    QListWidget* cols_[4] = {};
    QListWidget* defined_ = nullptr;
};

// Page "Javadoc/Doc++".
class gSpPageSpecialWnd : public cwDiapage {
public:
    explicit gSpPageSpecialWnd(gSpPageSpecial& m) : cwDiapage(206, "Javadoc/Doc++"), m_(m) {
        wire(m_, this);
    }
    ~gSpPageSpecialWnd() override { cfgui::silence(window()); }

protected:
    // The check boxes take their state from the model once, here. There is no on_changed callback
    // on this page, as the clicks are what sets the flags while it is open.
    void OnInitDialog() override {
        QWidget* w = window();
        auto* outer = new QVBoxLayout(w);
        auto* units = new QGroupBox(QStringLiteral("Text units"), w);
        auto* units_layout = new QVBoxLayout(units);
        auto* star = with_id(
            new QCheckBox(
                QStringLiteral("Recognize comments starting with /** or (** as source pattern "
                               "'spt_2star'"),
                units),
            1054);
        auto* slash = with_id(
            new QCheckBox(
                QStringLiteral(
                    "Recognize comments starting with /// as source pattern 'spt_3slash'"),
                units),
            1064);
        // Done before the handlers are connected, so showing the stored flags cannot mark the page
        // as modified.
        star->setChecked(m_.flag_2star());
        slash->setChecked(m_.flag_3slash());
        units_layout->addWidget(star);
        units_layout->addWidget(slash);
        outer->addWidget(units);
        QObject::connect(star, &QCheckBox::clicked, w, [this](bool on) { m_.set_2star(on); });
        QObject::connect(slash, &QCheckBox::clicked, w, [this](bool on) { m_.set_3slash(on); });
        outer->addWidget(set_group(w, "Javadoc subentries", gSpPageSpecial::Set::javadoc, 1043,
                                   1173));
        outer->addWidget(
            set_group(w, "Doc++ subentries", gSpPageSpecial::Set::docpp, 1044, 1174));
        outer->addStretch(1);
    }

    // Both directions go to the model: false loads the flags from the options, true stores them
    // and updates the patterns.
    bool apply(bool save) override { return m_.apply(save); }

private:
    // plus and minus are the control ids of the two buttons. set is captured by value, so one
    // function serves both groups.
    QGroupBox* set_group(QWidget* w, const char* title, gSpPageSpecial::Set set, int plus,
                         int minus) {
        auto* box = new QGroupBox(QString::fromUtf8(title), w);
        auto* grid = new QGridLayout(box);
        QPushButton* add = button(box, plus, "+");
        QPushButton* remove = button(box, minus, "-");
        add->setMaximumWidth(40);
        remove->setMaximumWidth(40);
        grid->addWidget(add, 0, 0);
        grid->addWidget(cwin::plain_label(QStringLiteral("Add to recognized subentries"), box), 0,
                        1);
        grid->addWidget(remove, 1, 0);
        grid->addWidget(
            cwin::plain_label(QStringLiteral("Remove from recognized subentries"), box), 1, 1);
        grid->setColumnStretch(1, 1);
        // The model passes the change on to the Definition and Subentries models, whose callbacks
        // redraw those pages.
        QObject::connect(add, &QPushButton::clicked, box, [this, set] { m_.add_set(set); });
        QObject::connect(remove, &QPushButton::clicked, box, [this, set] { m_.remove_set(set); });
        return box;
    }

    gSpPageSpecial& m_;
};

}  // namespace

// Asks again until the check accepts the text or the user cancels. The text is kept between
// rounds, so a refused entry can be corrected, and the check gets it by reference and may alter
// it. Callers should use the text only after true.
bool run_text_dialog(const std::string& caption, const std::string& label, std::string& text,
                     const std::function<bool(std::string&)>& check) {
    for (;;) {
        // The short prompt has OK and Cancel only.
        if (cwin::cGetText(caption, label, text, true) != cwin::IDOK)
            return false;
        // An empty check function accepts whatever was entered; calling it without this test would
        // throw.
        if (!check || check(text))
            return true;
    }
}

// The model is made in the initializer list because the pages constructed below take references to
// its parts.
gSrcpatSheet::gSrcpatSheet(bool modal)
    : cwDiasheet(modal, 14, nullptr), model_(std::make_unique<gSrcpatSheetModel>()) {
    gSrcpatSheetModel& m = *model_;
    // The model gets its dialogs as functions, so it can ask for input without knowing the
    // widgets.
    m.definition.run_text_dialog = &run_text_dialog;
    m.definition.run_kwd_dialog = &run_kwd_dialog;

    // Adds storing to the page. With save false there is nothing to load, as the model read its
    // data when it was constructed, so the call just succeeds.
    struct Definition : gSpPage1Wnd {
        Definition(gSpPage1& d) : gSpPage1Wnd(d), d_(d) {}
        bool apply(bool save) override { return !save || d_.apply(); }
        gSpPage1& d_;
    };
    struct Subentries : gSpPage3Wnd {
        Subentries(gSpPage3& s) : gSpPage3Wnd(s), s_(s) {}
        bool apply(bool save) override { return !save || s_.apply(); }
        gSpPage3& s_;
    };
    auto* definition = new Definition(m.definition);
    auto* properties = new gSpPage2Wnd(m.properties, m.definition);
    // The pattern chosen on either page is the one both show.
    definition->follow = [properties] { properties->refresh(); };
    // The order matters twice: OnInitDialog() takes index 1 for Properties, and the Javadoc/Doc++
    // page has to be applied after Definition, because it stores the patterns once more with its
    // own two added or removed.
    addpage(cRef<cwDiapage>(definition));
    addpage(cRef<cwDiapage>(properties));
    addpage(cRef<cwDiapage>(new Subentries(m.subentries)));
    addpage(cRef<cwDiapage>(new gSpPageSpecialWnd(m.special)));
    set_title("Source Patterns");
}

// The pages go before the model they show.
gSrcpatSheet::~gSrcpatSheet() { pages().clear(); }

// The base class goes first, since the tabs are used right after it.
void gSrcpatSheet::OnInitDialog() {
    cwDiasheet::OnInitDialog();
    // Leaving page "Properties" needs a separator it accepts.
    QTabWidget* t = tabs();
    shown_page_ = t->currentIndex();
    // currentChanged arrives when the tab has already switched, so leaving cannot be prevented,
    // only undone.
    QObject::connect(t, &QTabWidget::currentChanged, t, [this, t](int index) {
        // Going from 1 to 2 with a refused separator ends back on 1. kill_active() is asked last,
        // so it runs only when Properties is really being left.
        if (shown_page_ == 1 && index != 1 && !model_->properties.kill_active()) {
            // Keeps the way back from calling this handler again; shown_page_ still holds 1 and
            // needs no update.
            const QSignalBlocker block(t);
            t->setCurrentIndex(1);
            return;
        }
        shown_page_ = index;
    });
    // The menu check stops the sheet from being opened during a run; this covers a sheet that is
    // already open when a run starts.
    cfgui::disable_during_runs(frame());
}

// Holds the modeless sheet for OnUpdateCommand(). Being a static inside a function, it is
// constructed on first use, whichever caller comes first.
cGuardedRef<cwDiasheet>& srcpat_sheet_guard() {
    static cGuardedRef<cwDiasheet> guard;
    return guard;
}

int gAnaSrcpat::OnCommand() {
    const bool modal = cfgui::menu_param(GetParameters()) != 0;
    cRef<cwDiasheet> sheet(new gSrcpatSheet(modal));
    // Only a modeless sheet is recorded, because the menu can be used while it is open. This
    // happens before execute(), so the command is disabled from the moment the sheet shows.
    if (!modal)
        srcpat_sheet_guard() = sheet.get();
    sheet->execute();
    return 1;
}

// Returns 1 for enabled and 0 for disabled; an open modeless sheet is one of the conditions that
// give 0.
int gAnaSrcpat::OnUpdateCommand() {
    return srcpat_command_enabled(static_cast<bool>(srcpat_sheet_guard())) ? 1 : 0;
}

namespace {
// Nothing else here refers to this object: constructing it at program start is what ties the name
// to the handler class, so the string must match what the menu asks for.
cStdNew<cMenuHandlerBase, gAnaSrcpat> new_gAnaSrcpat("gAnaSrcpat");
}  // namespace
