// File and folder operations, folder searches and lists of files that folders and masks
// select.
#pragma once

#include <functional>
#include <iosfwd>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "baslen/gstring.h"
#include "baslen/pathstring.h"
#include "core/cerr.h"
#include "core/csignal.h"

// One entry of a folder as a search sees it: its name and attribute bits.
struct gFindData {
    std::string name;
    unsigned attributes = 0;
};

// One entry found by a folder search.
struct gFileInfo {
    static constexpr unsigned Attr_readonly = 0x1;    // no write permission for the owner
    static constexpr unsigned Attr_hidden = 0x2;      // name starts with a dot
    static constexpr unsigned Attr_system = 0x4;      // neither file, folder nor link
    static constexpr unsigned Attr_directory = 0x10;
    static constexpr unsigned Attr_temporary = 0x100;
    static constexpr unsigned Attr_link = 0x400;      // a symbolic link; never followed
    static constexpr unsigned Attr_offline = 0x1000;

    gFileInfo() = default;

    bool is_file() const { return (attributes & Attr_directory) == 0; }
    bool is_dir() const { return (attributes & Attr_directory) != 0; }
    bool is_link() const { return (attributes & Attr_link) != 0; }
    // Attributes from the record, path = folder with the record's name appended.
    void set(const gFindData& data, const gPathstring& folder);

    unsigned attributes = 0;
    gPathstring path;
};

// Paths compare exactly: file names are case-sensitive.
bool operator==(const gFileInfo& a, const gFileInfo& b);
bool operator!=(const gFileInfo& a, const gFileInfo& b);

class gFileSystem {
public:
    gFileSystem() = delete;

    static gPathstring get_curdir();
    // TMPDIR, else /tmp.
    static gPathstring get_temp_path();
    // Makes a new empty file prefix<pid>-XXXXXX.tmp in the process's private folder below
    // folder (~ql<pid>-XXXXXX, mode 0700, locked while the process lives) and answers its
    // path, which the platform layer reaches through the folder's descriptor; "" with errno on
    // failure, also for a folder that a user other than the running user or root could
    // change (platform::private_temp_folder).
    static gPathstring get_temp_file_name(const gPathstring& folder, const gString& prefix);
    static gPathstring get_temp_file_name(const gString& prefix);
    // Removes a file of get_temp_file_name and gives up its lock; false when it could not be
    // removed.
    static bool remove_temp_file(const gPathstring& path);
    // Removes the private folders (prefix<pid>-XXXXXX) and the files of earlier versions
    // (prefix<pid>-XXXXXX.tmp) in the temporary folder whose run is gone (killed before it
    // could remove them): no process of that id here and nobody holding the lock. Answers
    // how many. Only this user's private folders and regular files are touched.
    static int remove_dead_temp_files(const gString& prefix);

    // The path of target below dir, by their texts alone (both absolute and normalized; a
    // separator at the end is ignored): "." for dir itself, nothing when target lies elsewhere.
    static std::optional<std::string> path_below(const std::string& dir, const std::string& target);
    // True when dir is target or a folder above it, by their texts alone as path_below.
    static bool holds(const std::string& dir, const std::string& target) {
        return path_below(dir, target).has_value();
    }

    // Relative paths answer false in all of these.
    static bool file_exists(const gPathstring& path);
    static bool dir_exists(const gPathstring& path);
    // The path itself is a symbolic link (a trailing separator does not follow it).
    static bool is_link(const gPathstring& path);
    // The first folder on the way from the root down to path that is a symbolic link,
    // leaving out trusted and the folders above it; empty when there is none. ".." in path is
    // not folded first, so a link that it climbs back out of is found too.
    static gPathstring first_link(const gPathstring& path, const gPathstring& trusted);
    // Creates the folder with all missing parents.
    static bool mk_dir(const gPathstring& path);
    // Removes an empty folder.
    static bool rm_dir(const gPathstring& path);
    // Copies a regular file of at most platform::max_read_size; to may name a folder. A
    // read-only target is replaced when overwrite is set; a symbolic link at the target is
    // replaced by the copy, never written through (copies go into output folders). A break
    // during a run throws gExcUserBreak, leaving no part of the copy. A copy that failed to be
    // written leaves the reason in errno (ENOSPC ...).
    static bool fcopy(const gPathstring& from, const gPathstring& to, bool overwrite);

    // Folder searches on a pattern such as folder + "/*.*". Only admitted entries are seen,
    // in name order. find_first answers invalid_handle() when none is found (errno 0) or when
    // the folder could not be listed whole (errno the reason: ENOENT or ENOTDIR where it is
    // not there, EMFILE, EACCES... where it is); an entry is never left out unseen.
    static void* find_first(const gPathstring& pattern, gFileInfo& info);
    static bool find_next(void* handle, const gPathstring& pattern, gFileInfo& info);
    static void find_close(void* handle);
    static void* invalid_handle() { return reinterpret_cast<void*>(-1); }

    // None of \ / : * ? " < > |.
    static bool is_valid_path_comp(const gString& comp);
    // Splits at ';' into normalised, non-empty paths.
    static void split_path_list(const gString& list, std::list<gPathstring>& out,
                                bool lower = false);
    // Wildcard match ('?' one character, '*' any run): the number of characters of name
    // that mask matched, 0 for no match. A mask without '*' at its end also matches a name
    // that merely begins with it.
    static int matches(const gString& mask, const gString& name);

    static char path_list_sep() { return ';'; }
    static bool is_admitted(const gFindData& data);
    // The entry name in folder as a search reports it; false when it cannot be read.
    static bool find_data(const gPathstring& folder, const std::string& name, gFindData& data);

    // Folders that the output folder's clearing refuses, besides the root, the home folder (from HOME and from
    // the password database), the program's folder and the project folder: every added
    // folder and each folder above it. what names what the folder holds, for a refusal's
    // reason ("the input file '/p/src/a.h'").
    static void add_protected_dir(const gPathstring& dir, const std::string& what = "");
    static void remove_protected_dir(const gPathstring& dir);
    static bool is_protected_dir(const gPathstring& dir);
    // Why a protected folder is refused, in words that follow its name ("is your home
    // folder", "holds the project's script '/p/doc.qlk'"); empty when it is not protected.
    static std::string protection_reason(const gPathstring& dir);
};

class gFileList {
public:
    static constexpr int Files = 1;
    static constexpr int Folders = 2;

    explicit gFileList(unsigned max_count = 0);
    gFileList(const gFileList&) = delete;
    gFileList& operator=(const gFileList&) = delete;
    virtual ~gFileList();

    unsigned max_count() const { return max_count_; }
    const gPathstring& cur_dir() const { return cur_dir_; }
    // Sets the folder that relative folders and masks refer to; a missing folder is
    // reported and answers false.
    bool cur_dir(const gPathstring& dir);

    // Adds what masks (";"-list, empty: every entry) select in folders (";"-list, empty:
    // cur_dir; a folder ending in "*" stands for its subtree, subfolders first). flags:
    // Files, Folders or both.
    void add(const gString& folders, const gString& masks, int flags = Files);
    // Copies every entry into the folder to, which is made when create is set; answers
    // the number of copies that succeeded; `failed` hears of each entry that was not copied.
    // A break during a run throws gExcUserBreak.
    int fcopy(const gPathstring& to, bool create, bool overwrite,
              const std::function<void(const gFileInfo&)>& failed = {}) const;

    bool contains(const gFileInfo& info) const;
    bool contains(const gPathstring& path) const;

    const std::list<gFileInfo>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    void clear();
    // Takes the entries for which drop holds out of the list.
    void remove_if(const std::function<bool(const gFileInfo&)>& drop);

    // Errors of the list; connected to cat::errhandler() at construction.
    cSignal1<cErr&>& error_signal() { return sig_error_; }

protected:
    // Writes text into the error stream and emits the error signal with it, with the code of
    // the report's kind: 3 an unusable current folder, 2 a missing folder of add. A folder
    // that is there but could not be read is an error of the run (Msg::error) with its
    // reason, never taken for a missing or empty one: code 4.
    virtual void report(const gString& text);
    unsigned report_code() const { return report_code_; }

private:
    void add_subtree(std::list<gPathstring>& dirs, std::list<gPathstring>::iterator pos,
                     const gPathstring& dir);
    // Reports dir as missing (code) where err says it is not there, else as unreadable.
    void report_folder(const gPathstring& dir, int err, unsigned code);

    std::list<gFileInfo> entries_;
    // The paths of entries_ (views into its nodes, which never move): a folder of many
    // thousand files made the search for duplicates quadratic.
    std::unordered_set<std::string_view> paths_;
    cSignal1<cErr&> sig_error_;
    unsigned max_count_;
    gPathstring cur_dir_;
    cErrStream err_;
    unsigned report_code_ = 0;
    // The folders said to be unreadable: each said once, however often it is met.
    std::vector<std::string> unreadable_;
};

std::ostream& operator<<(std::ostream& os, const gFileList& list);
