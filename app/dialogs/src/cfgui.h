// Window helpers shared by the configuration dialogs of this library.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include "dialogs/cfgpage.h"

class QLabel;
class QListWidget;
class QWidget;

namespace cfgui {

inline QString qs(const std::string& s) { return QString::fromUtf8(s.c_str()); }
inline std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

void cwin_set_id(QWidget* w, int id);
// Gives a widget its control id and answers it.
template <class W>
W* with_id(W* w, int id) {
    cwin_set_id(w, id);
    return w;
}

// Fills a list with texts and selects one row (none for -1) without notifying anyone.
void fill(QListWidget* list, const std::vector<std::string>& rows, int selected);

// Runs the file or folder chooser a gFileChoice describes through the framework's entries.
bool run_chooser(const gFileChoice& choice, std::vector<std::string>& chosen, QWidget* parent);

// Disables the window while a run is active, so nothing it writes reaches a settings tree
// that a worker reads.
void disable_during_runs(QWidget* window);
bool run_active();

// Blocks the signals of a page's widgets, for the time between the page's end and theirs.
void silence(QWidget* window);

// The menu parameter read with "%d": 0 when it holds no number.
int menu_param(const std::string& params);

}  // namespace cfgui
