// The main window of the program: the head of the command handler chain, with the tool bar
// "Standard", the status bar, the program help and the window rectangle kept in the program
// settings.
#pragma once

#include <QRect>
#include <QSize>
#include <string>
#include <vector>

#include "cwin/geometry.h"
#include "cwin/mainframe.h"
#include "shell/helpmap.h"

class QTimer;

// Commands of the frame's own menu and accelerators.
enum : int {
    ID_APP_EXIT = 57665,
    ID_HELP_INDEX = 57666,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_HELP_USING = 57671,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_APP_ABOUT = 59712,
};

// Commands of the help entry.
enum : unsigned { HELP_CONTEXT = 1, HELP_INDEX = 3, HELP_FINDER = 11 };

// The outer rectangle of the main window: wnd_left, wnd_top, wnd_right and wnd_bottom of the
// program settings when all four are integers of 0 or more, else the right-hand three
// quarters of the desktop less a margin.
QRect window_placement(const QRect& desktop);

// The resource number of the dialog or property page that holds `w` (the sheet's current
// page for its buttons); 0 when `w` is in none.
int dialog_help_id(const QWidget* w);
// Help ids of dialogs and pages: their resource number on this base.
enum : unsigned long { HID_BASE = 0x20000 };

// When to place the main window again: it is placed before the window manager has reported
// its frame, so the outer rectangle comes out larger by the frame (and grows at every start)
// until the first report of a frame, however late that comes; later changes of the frame
// (a maximised window, another theme) are left alone.
class gFrameCorrection {
public:
    // The window was placed while its frame measured `margins` (outer less inner size).
    void placed(QSize margins) { margins_ = margins; }
    // From now on the first frame that differs is corrected.
    void await_frame() { awaiting_ = true; }
    // A move or resize with the frame measured now: true, once, when the frame differs
    // from the one of the placement.
    bool needs_correction(QSize margins) {
        if (!awaiting_ || margins == margins_)
            return false;
        awaiting_ = false;
        return true;
    }

private:
    QSize margins_;
    bool awaiting_ = false;
};

class gQappFrame : public cMainFrame {
public:
    explicit gQappFrame(const std::string& help_map_path);
    ~gQappFrame() override;

    // The frame's own menu and accelerators, before the menu file adds to them.
    void load_frame_menu();
    // The tool bar "Standard", hidden until the tool bars dock.
    void load_standard_toolbar();

    // Help request: the page of `help_id` (HELP_CONTEXT), the index page (HELP_INDEX)
    // or the default page in the browser.
    void WinHelp(unsigned long help_id, unsigned command);
    // A page of the guide by its name in the help folder ("firstproject.htm").
    void show_help_page(const std::string& reference);
    // Hands each file to the handler chain as dropped at `at`.
    void drop_files(const std::vector<std::string>& files, const cPoint& at);
    // Stores the window rectangle as wnd_left, wnd_top, wnd_right, wnd_bottom.
    void store_placement();
    // Places the window from the program settings, else on the right of the desktop.
    void place_window();
    // Greys the tool bar buttons whose command is disabled now.
    void update_toolbar_state();
    // Tool tips and status texts of the buttons: the texts of their commands.
    void update_toolbar_tips();

    gHelpMap& help_map() { return help_map_; }
    gHtmlBrowser& browser() { return browser_; }

protected:
    int framework_command(int id) override;
    cCmdUI framework_update(int id) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Shows address in the browser, with the wait cursor; a failure is reported.
    void open_help(const std::string& address);

    gHelpMap help_map_;
    gHtmlBrowser browser_;
    QTimer* state_timer_;
    // The placement, made again once the frame is known.
    void apply_placement();
    QSize frame_margins() const;
    QRect wanted_;
    gFrameCorrection correction_;
};
