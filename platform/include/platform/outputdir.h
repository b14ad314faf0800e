// An output folder held open by one descriptor: what a run checks, locks, clears and marks
// is that one opened folder, whatever happens to its name meanwhile.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/heldfolder.h"

namespace platform {

// The file by which a folder is the program's own: written when the program makes or clears
// the folder, a regular file of the running user at the folder's top.
extern const char* const output_mark_name;
extern const char* const output_mark_text;

// Where a clearing keeps the earlier files of the folder, at its top, until the run that
// cleared it is whole: the files go there by renames alone, so that no room is needed.
// earlier_aside_name holds them while the run works; earlier_moving_name holds them while
// they go in or out (what the top holds then, but the mark, is all of the earlier files
// too); earlier_gone_name holds what is to be removed: the earlier files once the new manual
// is whole, the run's own files once the earlier ones are to come back. A run that ended
// before its end leaves them to the next start, which puts the first two back and removes
// the third.
// Each is the run's only by its mark: a file of output_mark_name inside it whose text names
// that folder and the output folder it was made in (by inode and birth time, which renames
// keep and copies do not). An entry of one of these names without it is the user's (a folder of
// their own, a copy, what an earlier version set aside): no run moves, empties or removes it.
extern const char* const earlier_aside_name;
extern const char* const earlier_moving_name;
extern const char* const earlier_gone_name;
// Where the program's output run of target ("htm", "rtf" or "hlp") keeps the earlier output
// of that target, its folder at the top, until the new one is whole: earlier_aside_name, a dot
// and the target, made and marked as the folders above are. Empty for any other target.
std::string earlier_output_name(const std::string& target);
// Whether name at the folder's top is the mark or one of the names above.
bool programs_own_top_entry(const std::string& name);

// What a clearing is told while it works. Both are called on the thread that clears.
struct ClearOptions {
    // Called with the number of entries removed so far: at the first removal, every 64
    // removals, and once at the end.
    std::function<void(unsigned long removed)> progress;
    // Asked before each entry is checked or removed; true stops the clearing there.
    std::function<bool()> stop;
    // Whether the folders that a run keeps open below the held folder are let go afterwards:
    // a removal of what lies outside them, beside a run that writes, leaves them.
    bool forget_held = true;
};

// Why a clearing did not empty the folder. The checks (mount_point, other_owner, moved) are
// made on the whole tree before anything is removed, and again at each removal.
struct ClearStop {
    enum class Why {
        none,         // all went
        mount_point,  // entry is a mount point (of another file system, or a bind mount)
        other_owner,  // entry belongs to another user
        moved,        // entry was swapped or moved while the clearing worked
        stopped,      // ClearOptions::stop asked for it
        failed,       // entry could not be read or removed: error says why
        unmarked,     // entry bears a name of the earlier files' folders, not their mark
    };
    Why why = Why::none;
    std::string entry;  // below the folder, names joined by '/'; empty for the folder itself
    int error = 0;      // errno of a failure (the first, when removals went on after it)
    unsigned long removed = 0;  // entries removed before the clearing ended
    // The errno that clear() without a ClearStop answers: EXDEV, EPERM, ESTALE, ECANCELED,
    // EEXIST or error.
    int as_errno() const;
};

// Which entries a clearing leaves (neither removed nor entered nor checked): dirfd holds
// the entry name; st has its device, inode, mode and owner (links not followed); depth 0 is
// the folder's top.
using ClearKeep = std::function<bool(int dirfd, const std::string& name, const struct stat& st,
                                     unsigned depth)>;

// Empties the folder of dirfd but what keep leaves, through descriptors alone: the walk is
// iterative and holds at most three descriptors of its own, whatever the depth; links are
// removed, never followed; it never enters another file system or mount. A first pass
// checks the whole tree and removes nothing: a mount point or an entry of another user
// anywhere below refuses the clearing. A sub-folder is re-opened only when it is still the
// one that was seen (device and inode). A read-only sub-folder of the user's is made
// writable to be emptied. False with why filled in; removals go on after a failed one.
bool clear_folder(int dirfd, const ClearKeep& keep, ClearStop& why,
                  const ClearOptions& options = ClearOptions());
// The first pass of clear_folder alone: whether the whole tree may go; nothing is removed.
bool check_folder(int dirfd, const ClearKeep& keep, ClearStop& why,
                  const ClearOptions& options = ClearOptions());

class OutputDir {
public:
    enum class State {
        empty,            // nothing in it
        marked,           // holds the program's mark
        earlier_version,  // no mark, but what an earlier version left: ana.log or *.atc
        foreign,          // files of the user's (or anyone's) own
        other_owner,      // belongs to another user
        untold_owner,     // shows the overflow id, which is the user's own id too
                          // (owners_untold): the user's, root's or another user's
        shared,           // other users may write it (group or other write, sticky or not)
    };

    OutputDir() = default;
    ~OutputDir() { close(); }
    OutputDir(const OutputDir&) = delete;
    OutputDir& operator=(const OutputDir&) = delete;

    // How open_from went: where the walk stopped and why (a link below the project
    // folder, another user's link on the way to it, ...).
    using Reached = PathWalk;
    // Opens the folder that the absolute path names by one walk from "/": on the way to the
    // deepest folder it shares with the folder from (as the user chose it) a link of the
    // user's own or of root's is followed, another user's is refused; below it the walk
    // goes one part at a time, never through a link, so that the folder checked is the
    // folder opened. With make, the missing folders on the way and the folder are made as
    // make_private_folder makes them (how.made: the folder itself). False with errno and how
    // filled in. This is the one way to the output folder.
    bool open_from(const std::string& path, const std::string& from, bool make, Reached& how);
    // Closes the folder, which gives up the lock.
    void close();
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Takes the lock that one run at a time holds (flock, which holds between the processes
    // of one machine); false at once, with errno EWOULDBLOCK, while another holds it. Any
    // other errno (ENOLCK, EOPNOTSUPP, EINVAL ...) means the file system gives no lock: the
    // folder is then not locked at all. A test program's ql_test_lock_fault can fake that.
    bool lock();
    // What the folder is; false with errno when it cannot be read.
    bool state(State& state) const;
    // The names at the folder's top that no run of the program leaves there (its logs,
    // masters, section files, the folders of a master's name and target folders are the
    // program's), sorted: what a user must move away before the folder may be emptied.
    // False with errno.
    bool not_the_programs(std::vector<std::string>& names) const;
    // Removes everything in the folder but the mark, as clear_folder does: a mount point or
    // an entry of another user anywhere below refuses it before anything is removed. The
    // first form answers false with ClearStop::as_errno; the second fills in why, reports
    // progress and can be stopped (from the thread that clears, through options).
    // Whatever bears the name of a folder of the earlier files is left alone.
    bool clear() const;
    bool clear(ClearStop& why, const ClearOptions& options = ClearOptions()) const;

    // The entries at the top that bear the name of a folder of the earlier files without
    // being one of this folder's runs (see earlier_aside_name), sorted. False with errno.
    bool unmarked_earlier(std::vector<std::string>& names) const;
    // The clearing that a run can take back: refused (Why::unmarked, nothing moved) while
    // unmarked_earlier names an entry; else every entry at the top but the mark is checked
    // as clear checks it (nothing is moved when one is refused), then moved into
    // earlier_aside_name. progress counts the entries moved; a stop, or a move that fails,
    // puts back what was moved. Nothing to move makes no folder. False with why filled in.
    bool set_aside(ClearStop& why, const ClearOptions& options = ClearOptions()) const;
    // Whether earlier files are set aside (or on their way in or out), which put_back would
    // bring back.
    bool holds_earlier() const;
    // Brings the earlier files back as they were. What the top holds beside them (but the
    // mark and the folders of the earlier files) is checked as clear checks it and moved
    // into earlier_gone_name, and removed only once the earlier files are all back: nothing
    // is removed before. A name in the way of one of them keeps it where it is: false then,
    // with why, and the next put_back goes on from there. Folders of the user's of those
    // names are never touched. True, doing nothing, where nothing is set aside.
    bool put_back(ClearStop& why) const;
    // The new manual is whole: the earlier files set aside are removed for good. They leave
    // their name first, whatever is in the way of where they go: no later put_back brings
    // them back over the new manual.
    bool drop_earlier(ClearStop& why, const ClearOptions& options = ClearOptions()) const;
    // put_back and drop_earlier that leave what is to be removed in earlier_gone_name, for
    // remove_gone: as their own last step, or later, on another thread.
    bool put_back_only(ClearStop& why) const;
    bool drop_earlier_only(ClearStop& why) const;
    // Removes earlier_gone_name with all it holds (a folder of the user's of that name stays),
    // but for what a put_back of this process is still moving there: that call removes it.
    // Another removal may go on beside it; what comes in meanwhile goes too.
    bool remove_gone(ClearStop& why, const ClearOptions& options = ClearOptions()) const;

    // The program's outputs, each a run of its own, keep the earlier output of their target
    // (the folder of the target's name at the top) until the new one is whole.
    // Sets the folder target aside into earlier_output_name(target), by renames alone: true,
    // doing nothing, where there is none. Refused (why, nothing moved) for an entry that is
    // not a folder of the user's, or while an entry of the aside folder's name is there.
    // With keep, a target folder that holds entries keep names (the analysis's files of a
    // master written there) stays, and only its other entries go aside, into a folder of the
    // target's name inside earlier_output_name(target).
    using KeepName = std::function<bool(const std::string& name)>;
    bool set_output_aside(const std::string& target, ClearStop& why,
                          const KeepName& keep = KeepName()) const;
    // Whether the earlier output of target is set aside there.
    bool holds_earlier_output(const std::string& target) const;
    // Brings the earlier output of target back to its name. What the top holds of that name
    // is the new run's: with replace, it is checked as clear checks it and moved into
    // earlier_gone_name first (a run that failed); without, it stays and the earlier output
    // goes into earlier_gone_name instead (it was replaced another way). Nothing is removed:
    // see remove_gone. True, doing nothing, where nothing is set aside; back tells whether
    // an earlier output is at the target's name now.
    // With keep, where the target's folder at the top holds an entry keep names, the entries
    // go one by one, and those keep names stay: with replace, the others are the new run's and
    // go into earlier_gone_name with the earlier output's folder, the earlier entries coming
    // back beside the kept ones; without, the earlier entries come back but for those the
    // top's folder holds or keep names (the earlier analysis's, which were replaced).
    bool put_output_back(const std::string& target, bool replace, ClearStop& why,
                         bool* back = nullptr, const KeepName& keep = KeepName()) const;
    // The new output of target is whole: the earlier one leaves its name for earlier_gone_name,
    // where remove_gone removes it.
    bool drop_earlier_output(const std::string& target, ClearStop& why) const;
    // The earlier outputs among the earlier files set aside (their folders of the targets'
    // names) into folders of their own, as set_output_aside leaves them: a later drop_earlier
    // leaves them, put_output_back brings them back. One whose folder is taken stays.
    bool keep_earlier_outputs(ClearStop& why) const;
    // Writes the mark unless a valid one is there; false with errno.
    bool mark() const;
    // Whether the folder and the one it was opened as are the same.
    bool same_as(const OutputDir& other) const;

    // Shares the lock that holder, the same folder opened in this process, holds: its
    // descriptor stands for this one's, and the lock lasts while either is open. False, with
    // nothing changed, for another folder.
    bool share_lock(const OutputDir& holder);

private:
    bool drop_in_place(ClearStop& why, const ClearOptions& options) const;

    int fd_ = -1;
};

}  // namespace platform
