// Walks every widget of a window for text that Qt would read as rich text: a label not in the
// plain format (a link label of the program's own aside), a tip or What's This (a widget's, an
// action's, a tab's, a model item's or header's) whose markup is not the escaped form, an
// editor holding an image, a link or bold and italic text. A Watch walks each window when it
// opens and when it closes, whichever way its text reached Qt.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cwin/deliveredevent.h"

namespace plainwalk {

// What the tests plant in the user's texts: markup, and an image naming a file.
inline const char* const kMarkup = "<b>x</b><img src=/etc/passwd>";

// Whether Qt shows `tip` as rich text with markup other than the escaped form the program
// makes (paragraphs and line breaks around escaped text).
inline bool rich_tip(const QString& tip) {
    if (!Qt::mightBeRichText(tip))
        return false;
    QString rest = tip;
    rest.remove(QRegularExpression(QStringLiteral("</?p>|<br>")));
    return rest.contains(QLatin1Char('<'));
}

// The link label of the program's own (cwin::link_label): one link whose text and address
// hold no markup.
inline bool own_link(const QLabel* l) {
    static const QRegularExpression link(QStringLiteral("^<a href=\"[^\"<>]*\">[^<>]*</a>$"));
    return link.match(l->text()).hasMatch();
}

inline std::string quoted(const QString& s) {
    return "\"" + s.left(120).toStdString() + "\"";
}

inline std::string name_of(const QObject* o) {
    std::string n = o->metaObject()->className();
    if (!o->objectName().isEmpty())
        n += " " + o->objectName().toStdString();
    return n;
}

inline void check_tip(std::set<std::string>& out, const std::string& where, const char* what,
                      const QString& tip) {
    if (rich_tip(tip))
        out.insert(where + ": " + what + " " + quoted(tip) + " is rich text");
}

inline void walk_model(std::set<std::string>& out, const std::string& where,
                       const QAbstractItemModel* m, const QModelIndex& parent = {}, int depth = 0) {
    if (!m || depth > 3)
        return;
    const int rows = m->rowCount(parent), cols = m->columnCount(parent);
    for (int r = 0; r < rows && r < 500; ++r)
        for (int c = 0; c < cols && c < 20; ++c) {
            const QModelIndex i = m->index(r, c, parent);
            check_tip(out, where, "item's tip", m->data(i, Qt::ToolTipRole).toString());
            check_tip(out, where, "item's What's This", m->data(i, Qt::WhatsThisRole).toString());
            if (c == 0 && m->hasChildren(i))
                walk_model(out, where, m, i, depth + 1);
        }
    if (depth > 0)
        return;
    for (int c = 0; c < cols && c < 20; ++c)
        check_tip(out, where, "column header's tip",
                  m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString());
    for (int r = 0; r < rows && r < 500; ++r)
        check_tip(out, where, "row header's tip",
                  m->headerData(r, Qt::Vertical, Qt::ToolTipRole).toString());
}

// An editor's document with an image, a link, bold or italic text: markup was put in.
inline void walk_document(std::set<std::string>& out, const std::string& where,
                          const QTextDocument* doc) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat() || f.isAnchor() || f.fontWeight() > QFont::Normal ||
                f.fontItalic()) {
                out.insert(where + ": editor shows rich text at " + quoted(it.fragment().text()));
                return;
            }
        }
}

// What in the tree of `top` Qt shows as rich text, one line each.
inline std::set<std::string> walk(QWidget* top) {
    std::set<std::string> out;
    const std::string window = top->windowTitle().toStdString() + " (" + name_of(top) + ")";
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* w : all) {
        const std::string where = window + " / " + name_of(w);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // A tip's window is Qt's label in the automatic format: what it shows is a tip.
            if (w->window()->windowType() == Qt::ToolTip)
                check_tip(out, where, "shown tip", l->text());
            else if (!l->text().isEmpty() && l->textFormat() != Qt::PlainText && !own_link(l))
                out.insert(where + ": label " + quoted(l->text()) + " is not plain text");
        }
        check_tip(out, where, "tip", w->toolTip());
        check_tip(out, where, "What's This", w->whatsThis());
        for (QAction* a : w->actions()) {
            check_tip(out, where, "action's tip", a->toolTip());
            check_tip(out, where, "action's What's This", a->whatsThis());
        }
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) {
                check_tip(out, where, "tab's tip", t->tabToolTip(i));
                check_tip(out, where, "tab's What's This", t->tabWhatsThis(i));
            }
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            walk_model(out, where, v->model());
        if (auto* c = qobject_cast<QComboBox*>(w))
            walk_model(out, where, c->model());
        if (auto* e = qobject_cast<QTextEdit*>(w))
            walk_document(out, where, e->document());
        if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            walk_document(out, where, e->document());
    }
    return out;
}

// Walks each window while it lives: when it has opened (once its own set-up ran) and when it
// closes. `opened` then gets the window; with `close_modal` it rejects a modal dialog, so a
// test can open every dialog in turn.
class Watch : public QObject {
public:
    explicit Watch(bool close_modal = false) {
        if (close_modal)
            opened = [](QWidget* w) {
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal())
                    d->reject();
            };
        qApp->installEventFilter(this);
    }
    ~Watch() override { qApp->removeEventFilter(this); }

    std::set<std::string> findings;
    std::set<std::string> walked;  // the titles of the windows walked
    std::function<void(QWidget*)> opened;

    void walk_now(QWidget* w) {
        walked.insert(w->windowTitle().toStdString());
        findings.merge(walk(w));
    }
    // Every window that is open.
    void walk_open() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                walk_now(w);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type type = cwin::delivered_type(o, e);
        if ((type != QEvent::Show && type != QEvent::Hide) || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow())
            return false;
        if (type == QEvent::Hide) {
            walk_now(w);
            return false;
        }
        QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
            if (!p || !p->isVisible())
                return;
            walk_now(p);
            if (opened && p->isVisible())
                opened(p);
        });
        return false;
    }
};

}  // namespace plainwalk
