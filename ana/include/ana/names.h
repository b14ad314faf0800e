// Generated bookmarks, user bookmark names, ATX escaping, the unit configuration and
// source citations.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "baslen/gstring.h"
#include "baslen/qapp.h"
#include "core/cobj.h"
#include "core/cref.h"

// Process-wide, never reset: bookmark numbers keep counting across runs.
extern gCounter g_bookmark_counter;

// "QL_A", the name (first 23 characters) upper-cased with every character other than an
// ASCII letter, digit or '_' made '_', then '_' and the next counter value.
gString make_bookmark(const gString& name);

// 1 to 35 characters: an ASCII letter, then letters, digits or '_'.
bool is_valid_name(const gString& name);

// A name and the bookmark generated for it.
class gBkmk : public cShared {
public:
    explicit gBkmk(const gString& for_name) : name(for_name), bookmark(make_bookmark(for_name)) {}
    gBkmk(const gBkmk& other) : cShared(), name(other.name), bookmark(other.bookmark) {}
    gBkmk& operator=(const gBkmk& other) {
        name = other.name;
        bookmark = other.bookmark;
        return *this;
    }
    virtual ~gBkmk() = default;

    gString name;
    gString bookmark;
};

// A counted piece of ATX text; also a token value of the scanners.
class gPString : public gString {
public:
    gPString(const std::string& text = std::string()) : gString(text) {}
    gPString(std::string&& text) noexcept : gString(std::move(text)) {}
    // Backslash before ',', '>', '}', '@' and '\'.
    gPString& escape_atx();

    // The scanners make and drop one per token: each thread keeps some freed ones for reuse.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

// Escapes free text for ATX as gPString::escape_atx does.
gString atx_escape(const gString& text);
// Code text as the body of "@code{...}": the opening brace too, so that unbalanced braces of
// the code cannot end the block early or leave it open.
gString atx_code_escape(const gString& text);
// Text as a comment or a script writes it, where a backslash already escapes the character
// after it: each brace without one gets one, so that a brace stays text in the master.
gString atx_written_escape(const gString& text);

// Digits of a unit configuration code; a negative code gives false in all three.
inline bool unitconfig_fill_out(int code) { return code >= 100; }
inline bool unitconfig_automatic(int code) { return code % 100 >= 10; }
inline bool unitconfig_verbatim(int code) { return code % 10 == 1; }

// Reads "unitconfig" / unittype / subentry of the project settings and tests one digit
// (mode 100, 10 or 1). Every lookup failure is false.
bool subentry_flag(const gString& unittype, const gString& subentry, int mode);
bool is_automatic_subentry(const gString& unittype, const gString& subentry);
bool is_verbatim_subentry(const gString& unittype, const gString& subentry);
// The configuration code itself; false when absent or not convertible.
bool unitconfig_code(const gString& unittype, const gString& subentry, int& code);

// is_verbatim_subentry for every subentry of one unit type, which is looked up only once.
class gVerbatimSubentries {
public:
    explicit gVerbatimSubentries(const gString& unittype);
    bool operator()(const gString& subentry) const;

private:
    bool typed_;
    cRef<cObj> type_map_;
};

// While one lives on a thread, kept_member answers each (map, key) from the settings once:
// for a stage that reads the same project settings and templates for every unit and changes
// none of them. Scopes nest; the outermost keeps the answers until it ends.
class gSettingsScope {
public:
    gSettingsScope();
    ~gSettingsScope();
    gSettingsScope(const gSettingsScope&) = delete;
    gSettingsScope& operator=(const gSettingsScope&) = delete;

private:
    bool outermost_;
};

// setting_member(map, key), kept while a gSettingsScope lives on this thread.
cRef<cObj> kept_member(const cRef<cObj>& map, const std::string& key);
// The same for a member of a settings root that outlives every scope (Qapp::options,
// the template tree).
cRef<cObj> kept_member(const cObj& root, const std::string& key);

// A source citation: lines first..last (from 1) of a file.
class gCitation : public cShared {
public:
    enum { read_complete = 0, read_cut_short = 1, read_pending = 2 };

    gCitation(const gString& file_path = gString(), unsigned first_line = 0,
              unsigned last_line = 0)
        : path(file_path), first(first_line), last(last_line) {}
    gCitation(const gCitation& other) = default;
    virtual ~gCitation() = default;

    // Reads the cited lines with their line ends when status is not 0; sets status 0, or 1
    // when the file ended before the line after the last. An unreadable file is reported
    // (message 20) and leaves the citation unchanged.
    void read_text();

    gString path;
    unsigned first;
    unsigned last;
    gString text;
    int status = read_pending;
};
