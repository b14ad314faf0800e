// The input specification of a project: a root folder (inputcurdir) and ordered file groups
// (inputfiles), each with folders (path), masks (files), the count of files it selected when
// last counted, and an optional output group of the script (outgrp). What the Input Files and
// Edit File Group dialogs decide lives here.
#pragma once

#include <functional>
#include <string>

#include "baslen/filesys.h"
#include "core/cmap.h"
#include "dialogs/commonchk.h"

// Checks of one dialog that may show message boxes: a check started while another runs, or
// after the user turned to Cancel, passes at once.
class cBlockState {
public:
    class Hold {
    public:
        explicit Hold(cBlockState& state)
            : state_(state), active_(!state.cancel_pressed && state.running_ == 0) {
            if (active_)
                ++state_.running_;
        }
        ~Hold() {
            if (active_)
                --state_.running_;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // False: the check passes without looking.
        bool active() const { return active_; }

    private:
        cBlockState& state_;
        bool active_;
    };

    bool cancel_pressed = false;

private:
    int running_ = 0;
};

// Rule S: a list text ready for one more item ("a;" -> "a; ", "" stays "").
void prepare_list_text(std::string& text);
// Rule R: folder relative to root (absolute, ending in the separator); root itself gives "".
std::string folder_relative_to_root(const std::string& folder, const std::string& root);
// Rule F: a chosen file relative to the group's single folder; with no folder relative to
// root; with several folders unchanged. A folder matches only up to a separator.
std::string file_relative_to_group(const std::string& file, const std::string& paths,
                                   const std::string& root);
// The root of an Edit File Group dialog: the root text made absolute against the current
// folder, with the separator appended when longer than 3 characters.
std::string group_dialog_root(const std::string& root_text);

// root = inputcurdir, or qlp_dir when that is empty; groups = copies of inputfiles in order.
void load_input_spec(std::string& root, cMapObj& groups);
// A group map; outgrp only when not empty.
cRef<cObj> make_group(const std::string& paths, const std::string& masks, int count,
                      const std::string& outgrp);
// Whether the project's specification still resolves: the root is usable and every folder
// of every group exists.
bool check_input_spec();
// The output group text of the group dialog: white space normalised; an identifier or
// empty. err gets "'%s' is not a valid identifier." otherwise.
bool check_outgrp(std::string& outgrp, cErr& err);

// The Input Files dialog without its window: the caller's root text and group container,
// counting, the group actions and OK.
class cInputFiles : public cBlockState {
public:
    cInputFiles(bool bind_project, std::string* root, cMapObj* groups);
    cInputFiles(const cInputFiles&) = delete;
    cInputFiles& operator=(const cInputFiles&) = delete;
    ~cInputFiles();

    std::string& root() { return *root_; }
    cMapObj& groups() { return *groups_; }
    cErrSlot& error_slot() { return slot_; }
    gFileList& file_list() { return list_; }

    // Called when the display must show the groups anew, and when an unusable root wants
    // the focus.
    std::function<void()> on_groups_changed;
    std::function<void()> on_root_error;
    // Runs before an error box shows, so the dialog can come to the front.
    std::function<void()> on_error_box;

    // Sets the root as the list's current folder with the error display blocked.
    void init();
    // Counts every group afresh and updates changed counts; false on an error.
    bool count_groups();
    // The check of an Edit File Group dialog's OK: the group's folders and masks are added
    // to the list, its errors going to group_slot. True when nothing was reported.
    bool check_group(const std::string& paths, const std::string& masks, cErrSlot& group_slot);
    // Appends a new group counted afresh.
    void new_group(const std::string& paths, const std::string& masks, const std::string& outgrp);
    // Replaces the group at index when the edited one differs; true when it did.
    bool edit_group(int index, const std::string& paths, const std::string& masks,
                    const std::string& outgrp);
    // Asks "Delete delected file group?" (No the default); true when deleted.
    bool delete_group(int index);
    // Moves the group at index one place; false at either end.
    bool move_group(int index, bool up);
    // OK: counts, then (bound to the project) writes the groups and the root into the
    // project. False keeps the dialog open.
    bool ok();

private:
    class RootSlot : public cErrSlot {
    public:
        explicit RootSlot(cInputFiles& owner) : owner_(owner) {}

    protected:
        void display() override;

    private:
        cInputFiles& owner_;
    };

    int fill(const std::string& paths, const std::string& masks, int flags);
    void changed();

    bool bind_project_;
    std::string* root_;
    cMapObj* groups_;
    gFileList list_;
    RootSlot slot_;
};
