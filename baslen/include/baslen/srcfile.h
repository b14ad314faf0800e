// A file that a scanner reads or writes together with the file that messages name, and a
// location in such a file.
#pragma once

#include <cstdio>
#include <memory>

#include "baslen/gstring.h"
#include "baslen/pathstring.h"

class gSrcFile {
public:
    enum file_type { cpp = 0, pascal = 1, java = 2, text = 3 };

    // No file: both paths empty, type text.
    gSrcFile();
    // path is opened; opath (path when empty) is reported, made absolute against the
    // current folder and normalised.
    gSrcFile(const gPathstring& path, const gPathstring& opath = gPathstring(), int number = 0);
    gSrcFile(const gSrcFile& other) = default;
    gSrcFile& operator=(const gSrcFile& other) = default;

    int number() const { return number_; }
    void number(int n) { number_ = n; }
    const gPathstring& path() const { return names_->path; }
    const gPathstring& opath() const { return names_->opath; }
    file_type type() const { return names_->type; }

    // Null on failure; the caller reports it. Text reading drops a CR before an LF and a
    // UTF-8 byte-order mark at the start.
    FILE* open_read_text() const;
    FILE* open_read_bin() const;
    FILE* open_write_text() const;
    FILE* open_write_bin() const;

    // The path as a message names a file that failed to open or read with errno err: the
    // system's reason follows in brackets, but for a file that is not there.
    static gString failed_read(const gString& path, int err);

    // "C/C++", "Pascal/Delphi", "Java" or "Text".
    gString type_string() const;
    // "::" for C/C++ and Java, "." for Pascal/Delphi, "" for text.
    gString name_sep() const;

    // Extension lists separated by ';'; stored lower-cased.
    static void set_cpp_ext(const gString& list);
    static void set_pas_ext(const gString& list);
    static void set_java_ext(const gString& list);
    // The type that an extension (without its dot, any case) gives.
    static file_type type_of_ext(const gString& ext);

    static gString s_extcpp;
    static gString s_extpas;
    static gString s_extjava;

private:
    struct Names {
        gPathstring path;
        gPathstring opath;
        file_type type;
    };

    static const std::shared_ptr<const Names>& no_names();

    int number_;
    // Every location holds a copy of its file: the copies share the path texts, which never
    // change after construction.
    std::shared_ptr<const Names> names_;
};

// Same reported file; file names are case-sensitive.
bool operator==(const gSrcFile& a, const gSrcFile& b);
bool operator!=(const gSrcFile& a, const gSrcFile& b);
// By number when both have one, else by reported file.
bool operator<(const gSrcFile& a, const gSrcFile& b);

class gLoc {
public:
    gLoc() : line_(0) {}
    // A negative line fails ASSERT_.
    gLoc(const gSrcFile& file, int line);
    gLoc(const gPathstring& path, int line);

    const gSrcFile& file() const { return file_; }
    void file(const gSrcFile& f) { file_ = f; }
    int line() const { return line_; }
    void line(int l);

    // "file(line)".
    gString make_string() const;
    // The reported file directly followed by the line: a key for tables of locations.
    gString hash_string() const;

private:
    gSrcFile file_;
    int line_;
};

bool operator==(const gLoc& a, const gLoc& b);
bool operator!=(const gLoc& a, const gLoc& b);
