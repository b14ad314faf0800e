// The main window: a QMainWindow with a QMdiArea for the child frames, and the head of the
// main handler chain. Its menu bar and shortcuts show the menu and accelerators of the
// active child frame's template, or its own when no child frame is active.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QMainWindow>

#include "cwin/handler.h"
#include "cwin/menu.h"
#include "cwin/menuhandler.h"

class QAction;
class QMdiArea;
class QMenu;
class cMdiFrame;
class cMdiTemplate;

// Framework commands of the window menu and the frame's accelerators that the main frame
// itself carries out on its child frames.
enum : int {
    ID_FILE_PRINT = 57607,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
};

class cMainFrame : public QMainWindow, public cHandlerList, public cMenuOwner {
public:
    explicit cMainFrame(const std::string& title = std::string());
    // Deletes its handlers before the window goes.
    ~cMainFrame() override;

    QMdiArea* mdiArea() const { return mdi_; }
    cMdiFrame* active_frame() const;

    cwMenu* GetTheMenu() override { return &menu_; }
    cAccelTable& accel_table() override { return accel_; }
    void menu_changed() override;
    std::string active_doc_title() override;

    // Routes a command as the menu, a shortcut or a tool button sends it: ids of menu
    // handlers go to the active child frame, else to this chain; a disabled command is not
    // run. Answers the chain's answer.
    int route_command(int id);
    cCmdUI update_command(int id);
    bool message_string(int id, std::string& text);
    // Shows the menu and shortcuts of the active template (or the own ones) anew.
    void refresh_menus();
    // The menu bar's action of a command id; null when none.
    QAction* command_action(int id) const;
    // Window title: the base title, then " - " and the active document's title.
    void OnUpdateFrameTitle(bool add_doc);
    // Replaces the base title and shows it without a document's title.
    void set_title(const std::string& title);
    // Tool-bar buttons come here.
    static void trigger(QMainWindow* frame, int id);

protected:
    // Commands outside the menu handlers' ids (the frame's own menu and accelerators);
    // answers whether it was handled.
    virtual int framework_command(int) { return 0; }
    // The state of a framework command: enabled, and its check mark (-1 none, 0, 1).
    virtual cCmdUI framework_update(int) { return cCmdUI{true, -1}; }
    // The window commands above, when the program's frame leaves them; 0 for other ids.
    int window_command(int id);

private:
    void build_menu(QWidget* bar, const cwMenu& menu);
    const cwMenu& shown_menu() const;
    const cAccelTable& shown_accel() const;

    QMdiArea* mdi_;
    cwMenu menu_;
    cAccelTable accel_;
    std::string title_;
    std::vector<QAction*> shortcuts_;
    std::map<int, QAction*> actions_;
    std::vector<QMenu*> menus_;
    bool closing_ = false;
    bool refresh_pending_ = false;
};
