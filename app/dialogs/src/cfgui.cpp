/*
 * Gives the configuration dialogs their common window services: filling lists, running choosers,
 * greying out a window during runs and muting its signals. List filling blocks notifications, so a
 * dialog can refresh itself from its data without its own handlers answering. Choosers take a
 * plain description and translate it into a framework request, which lets the dialog models stay
 * free of widgets.
 */
#include "cfgui.h"

#include <cstdio>

#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include "baslen/qapp.h"
#include "cwin/ctrl.h"
#include "cwin/modal.h"

namespace cfgui {

void cwin_set_id(QWidget* w, int id) { cwin::set_ctrl_id(w, id); }

void fill(QListWidget* list, const std::vector<std::string>& rows, int selected) {
    const QSignalBlocker block(list);
    // Rows that stay are not made anew: the list may be in the middle of its own signal.
    bool same = list->count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->text() == qs(rows[static_cast<std::size_t>(i)]);
    if (!same) {
        list->clear();
        for (const std::string& r : rows)
            list->addItem(qs(r));
    }
    // The row is set even when the rows were kept, so the selection follows the caller's data each
    // time; -1 leaves no current row.
    list->setCurrentRow(selected);
}

bool run_chooser(const gFileChoice& choice, std::vector<std::string>& chosen, QWidget* parent) {
    // Cleared first, so a cancelled folder chooser leaves an empty list and not the names of an
    // earlier call.
    chosen.clear();
    if (choice.folder) {
        std::string folder;
        if (!cwin::choose_folder(choice.title, choice.start_folder, folder, choice.on_select,
                                 nullptr, parent))
            return false;
        chosen.push_back(folder);
        return true;
    }
    cwin::cFileRequest request;
    // A chooser that may name a new file (and asks before overwriting one) is a save chooser.
    request.open = !choice.overwrite_prompt;
    request.mustexist = choice.must_exist;
    request.title = choice.title;
    request.initialdir = choice.start_folder;
    request.initialfile = choice.name;
    request.defext = choice.default_ext;
    request.filter = choice.filter;
    if (choice.multiple)
        return cwin::choose_files(request, chosen, parent);
    std::string path;
    if (!cwin::choose_file(request, path, parent))
        return false;
    chosen.push_back(path);
    return true;
}

bool run_active() { return Qapp::ana_active || Qapp::output_active; }

// Polls four times a second. The timer is a child of the window and the window is also the
// connection's context, so neither outlives it.
void disable_during_runs(QWidget* window) {
    auto* timer = new QTimer(window);
    auto update = [window] { window->setEnabled(!run_active()); };
    QObject::connect(timer, &QTimer::timeout, window, update);
    timer->start(250);
    // Without this direct call the window would stay usable for up to 250 ms after opening during
    // a run.
    update();
}

void silence(QWidget* window) {
    if (!window)
        return;
    window->blockSignals(true);
    // findChildren searches the whole tree below the window, so widgets nested in group boxes are
    // muted as well.
    for (QObject* child : window->findChildren<QObject*>())
        child->blockSignals(true);
}

int menu_param(const std::string& params) {
    int n = 0;
    // Leading blanks and trailing text are accepted: "12 x" gives 12, while "x" and an empty
    // string give 0.
    if (std::sscanf(params.c_str(), "%d", &n) != 1)
        n = 0;
    return n;
}

}  // namespace cfgui
