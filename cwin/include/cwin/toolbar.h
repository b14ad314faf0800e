// Tool bars with symbolic names. Menu lines bind their handlers to buttons by "tool:<name> n";
// at start-up the buttons that no handler claimed are removed and the bars are docked.
#pragma once

#include <list>
#include <string>
#include <vector>

class QToolBar;

// A button of a tool bar: a command id, or a separator. `image` indexes the bar's icons.
struct cToolButton {
    int id = 0;
    bool separator = false;
    int style = 0;
    int image = -1;
    std::string text;  // tool tip and fly-by text
    bool operator==(const cToolButton&) const = default;
};

class cSymbToolBar {
public:
    // `bar` null stands for a bar that is not a tool bar (a dialog bar).
    explicit cSymbToolBar(QToolBar* bar = nullptr) : bar_(bar) {}
    cSymbToolBar(const cSymbToolBar&) = delete;
    cSymbToolBar& operator=(const cSymbToolBar&) = delete;

    QToolBar* ControlBar() const { return bar_; }
    bool is_toolbar() const { return bar_ != nullptr || !buttons_.empty(); }
    // Takes the buttons; the claim flags start cleared, one per non-separator button.
    int LoadToolBar(std::vector<cToolButton> buttons);
    const std::vector<cToolButton>& buttons() const { return buttons_; }
    std::vector<cToolButton>& buttons() { return buttons_; }

    void SetValid(unsigned n) {
        if (n < valid_.size())
            valid_[n] = true;
    }
    const std::vector<bool>& valid() const { return valid_; }
    // Keeps the claimed buttons and no two separators in a row; true when a button is kept.
    bool fCancelInvalid();

    std::string name;

private:
    QToolBar* bar_;
    std::vector<cToolButton> buttons_;
    std::vector<bool> valid_;
};

class cToolBarList {
public:
    cToolBarList() = default;
    ~cToolBarList();
    cToolBarList(const cToolBarList&) = delete;
    cToolBarList& operator=(const cToolBarList&) = delete;

    void Add(cSymbToolBar* bar, const char* name);
    // The last bar of that name; for an empty name with no bar so named, the first bar.
    cSymbToolBar* GetToolBar(const char* name) const;
    // Takes the bar off the list and frees it.
    void Remove(cSymbToolBar* bar);
    std::list<cSymbToolBar*>& bars() { return bars_; }

private:
    std::list<cSymbToolBar*> bars_;
};

extern cToolBarList toolBarList;

class QMainWindow;
// Creates a tool bar in `frame` (hidden until docked) and hands it to toolBarList.
void load_toolbar(QMainWindow* frame, std::vector<cToolButton> buttons, const char* title,
                  const char* name);
// Compacts every bar of toolBarList; shows and docks the bars that keep a button, drops the
// others. `trigger` is called with a button's command id when it is pressed.
void dock_toolbars(QMainWindow* frame, void (*trigger)(QMainWindow*, int));
// The same for the program's main window; runs once at sig_init, after the menus were built.
void dock_toolbars();
