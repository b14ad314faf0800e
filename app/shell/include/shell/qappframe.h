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
// until the frame is corrected, however late its report comes. The wait ends at the first
// report of any kind or at the first move or resize by the user: a later frame (a maximised
// or full-screen window) is the user's and is left alone.
class gFrameCorrection {
public:
    // The window as the window system shows it.
    struct Frame {
        QPoint position;  // of the outer rectangle
        QSize size;       // of the inner rectangle
        QSize margins;    // outer less inner size
        bool operator==(const Frame&) const = default;
    };
    // The window was placed and now stands as `f`.
    void placed(const Frame& f) { placed_ = f; }
    // From now on the first change is awaited.
    void await_frame() { awaiting_ = true; }
    // A move or resize, `now` as measured after it: true, once, when a frame came round the
    // window as placed. Any other change ends the wait too.
    bool needs_correction(const Frame& now) {
        // The window system confirming the placement, or a frame just like the placed one.
        if (!awaiting_ || now == placed_)
            return false;
        awaiting_ = false;
        // A new size is the user's (or a maximise); a move alone is the user's as well.
        return now.size == placed_.size && now.margins != placed_.margins;
    }

private:
    Frame placed_;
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
    // Asks whether a running analysis or output is to be stopped for the exit; true with
    // no run or on Yes.
    bool ask_stop_run();
    // Shows address in the browser, with the wait cursor; a failure is reported.
    void open_help(const std::string& address);

    gHelpMap help_map_;
    gHtmlBrowser browser_;
    QTimer* state_timer_;
    // The placement, made again once the frame is known.
    void apply_placement();
    QSize frame_margins() const;
    gFrameCorrection::Frame frame_now() const;
    QRect wanted_;
    gFrameCorrection correction_;
    // Set while the placement moves and resizes the window: those events are its own.
    bool placing_ = false;
};
