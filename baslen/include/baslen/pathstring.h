// A file or folder path that knows its parts and can be appended to, normalised and made
// absolute. Paths use '/' inside; a '\' read from outside counts as a separator as well and
// is written as '/' wherever the path is normalised or appended to.
#pragma once

#include <string>

#include "baslen/gstring.h"

class gPathstring : public gString {
public:
    static constexpr char Dir_sep = '/';
    // Both characters separate components.
    static bool is_sep(char c) { return c == '/' || c == '\\'; }

    gPathstring(const char* path = "") : gString(path) {}
    gPathstring(const std::string& path) : gString(path) {}
    gPathstring(const gPathstring& other) : gString(other) {}
    ~gPathstring() override;

    gPathstring& operator=(const char* path) {
        gString::operator=(path);
        return *this;
    }
    gPathstring& operator=(const std::string& path) {
        gString::operator=(path);
        return *this;
    }
    gPathstring& operator=(const gPathstring& other) {
        gString::operator=(other);
        return *this;
    }

    // The text after the last separator; the whole path when there is none.
    gString file_name() const;
    // A copy after set_to_dir().
    gString dir_name() const;
    // file_name() without its extension.
    gString base_name() const;
    // The text after the last dot of the last component; empty when there is none.
    gString extension() const;

    // Cuts at the last separator: none gives ".", a leading one gives "/".
    gPathstring& set_to_dir();
    // Drops the last component; a path without a separator becomes empty.
    gPathstring& cut_last();
    // Adds part (without its leading white space) behind a separator; empty part: no change.
    gPathstring& append(const gString& part);
    // Adds a separator unless the path is empty or already ends with one.
    gPathstring& append_sep();
    // Replaces the extension; an empty ext removes it.
    gPathstring& set_extension(const gString& ext);
    // set_extension only when there is no extension and ext is neither "" nor ".".
    gPathstring& set_extension_default(const gString& ext);
    gPathstring& cut_extension();
    // A relative path is put behind base (empty: the current folder); nothing is normalised.
    gPathstring& make_absolute(const gString& base = gString());
    // Single separators, no "." components, ".." folded into the component before it.
    // File names are case-sensitive here, so lower is accepted and has no effect.
    gPathstring& normalize(bool lower = false);

    // After leading white space the path begins with a separator.
    bool is_absolute() const;
    // The path as the file system takes it: every backslash written as '/'.
    std::string native() const;

private:
    size_type last_sep() const;
    size_type ext_pos() const;
    gPathstring& norm_sep(bool cut_trailing);
    bool pop_back_if(char c);
};
