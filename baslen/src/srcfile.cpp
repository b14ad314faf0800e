#include "baslen/srcfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "baslen/gexception.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/textfile.h"

gString gSrcFile::s_extcpp("h; hpp; hxx; c; cpp; cxx");
gString gSrcFile::s_extpas("p; pas");
gString gSrcFile::s_extjava("jav; java");

namespace {

bool list_holds(const gString& list, const gString& ext) {
    std::size_t from = 0;
    for (;;) {
        std::size_t end = list.find(';', from);
        gString entry(list.substr(from, end == std::string::npos ? std::string::npos : end - from));
        entry.wsp_norm();
        entry.tolower();
        if (entry == ext)
            return true;
        if (end == std::string::npos)
            return false;
        from = end + 1;
    }
}

}  // namespace

const std::shared_ptr<const gSrcFile::Names>& gSrcFile::no_names() {
    // Every default location has a file without paths: they all share one record.
    static const std::shared_ptr<const Names> none =
        std::make_shared<const Names>(Names{gPathstring(), gPathstring(), text});
    return none;
}

gSrcFile::gSrcFile() : number_(0), names_(no_names()) {}

gSrcFile::gSrcFile(const gPathstring& path, const gPathstring& opath, int number)
    : number_(number) {
    if (path.empty() && opath.empty()) {
        names_ = no_names();
        return;
    }
    const auto named = [](const gPathstring& given, const gPathstring& shown) {
        gPathstring reported(shown.empty() ? given : shown);
        if (!reported.empty()) {
            reported.make_absolute();
            reported.normalize(true);
        }
        const file_type t = type_of_ext(reported.extension());
        return std::make_shared<const Names>(Names{given, reported, t});
    };
    // The standard streams are the files of every scanner made without one and of every
    // setting text that is parsed, thousands in a run: their names are made whole once, for
    // the program never changes its current folder.
    if (opath.empty() && (path == "stdin" || path == "stdout")) {
        static const std::shared_ptr<const Names> in = named(gPathstring("stdin"), gPathstring());
        static const std::shared_ptr<const Names> out = named(gPathstring("stdout"), gPathstring());
        names_ = path == "stdin" ? in : out;
        return;
    }
    // Every style of a transformation script is parsed under the script's name, hundreds
    // of times a run: the names last made whole serve again while the extension lists that
    // gave their type stay as they were. Only a whole name: the current folder is no part.
    struct Last {
        std::shared_ptr<const Names> names;
        std::string opath, cpp, pas, java;
    };
    thread_local Last last;
    const auto same = [](const std::string& a, const std::string& b) { return a == b; };
    if (last.names && same(last.names->path, path) && same(last.opath, opath) &&
        same(last.cpp, s_extcpp) && same(last.pas, s_extpas) && same(last.java, s_extjava)) {
        names_ = last.names;
        return;
    }
    names_ = named(path, opath);
    if ((opath.empty() ? path : opath).is_absolute())
        last = Last{names_, opath, s_extcpp, s_extpas, s_extjava};
}

gSrcFile::file_type gSrcFile::type_of_ext(const gString& ext) {
    // The splitting never yields an empty entry, so this needs none of the lists (and works
    // during static initialisation, for "stdin").
    if (ext.empty())
        return text;
    gString e(ext);
    e.tolower();
    if (list_holds(s_extcpp, e))
        return cpp;
    if (list_holds(s_extpas, e))
        return pascal;
    if (list_holds(s_extjava, e))
        return java;
    return text;
}

FILE* gSrcFile::open_read_text() const {
    platform::test_hold(path().native());
    return platform::open_text_read(path().native().c_str());
}

FILE* gSrcFile::open_read_bin() const {
    return platform::open_regular_read(path().native().c_str());
}

gString gSrcFile::failed_read(const gString& path, int err) {
    if (err == 0 || err == ENOENT)
        return path;
    return path + " (" + platform::read_error_text(err) + ")";
}

namespace {

// As fopen with "w", but below the run's output folder through it, never through a link.
FILE* open_write(const std::string& path, const char* mode) {
    const int fd = platform::open_at(platform::write_path(path), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

}  // namespace

FILE* gSrcFile::open_write_text() const { return open_write(path().native(), "w"); }

FILE* gSrcFile::open_write_bin() const { return open_write(path().native(), "wb"); }

gString gSrcFile::type_string() const {
    switch (type()) {
    case cpp:
        return "C/C++";
    case pascal:
        return "Pascal/Delphi";
    case java:
        return "Java";
    case text:
        return "Text";
    }
    return "Text";
}

gString gSrcFile::name_sep() const {
    switch (type()) {
    case cpp:
    case java:
        return "::";
    case pascal:
        return ".";
    case text:
        return "";
    }
    return "";
}

void gSrcFile::set_cpp_ext(const gString& list) {
    s_extcpp = list;
    s_extcpp.tolower();
}

void gSrcFile::set_pas_ext(const gString& list) {
    s_extpas = list;
    s_extpas.tolower();
}

void gSrcFile::set_java_ext(const gString& list) {
    s_extjava = list;
    s_extjava.tolower();
}

bool operator==(const gSrcFile& a, const gSrcFile& b) {
    return static_cast<const std::string&>(a.opath()) == static_cast<const std::string&>(b.opath());
}

bool operator!=(const gSrcFile& a, const gSrcFile& b) {
    return !(a == b);
}

bool operator<(const gSrcFile& a, const gSrcFile& b) {
    if (a.number() != 0 && b.number() != 0)
        return a.number() < b.number();
    return static_cast<const std::string&>(a.opath()) < static_cast<const std::string&>(b.opath());
}

gLoc::gLoc(const gSrcFile& file, int l) : file_(file), line_(0) {
    line(l);
}

gLoc::gLoc(const gPathstring& path, int l) : file_(path), line_(0) {
    line(l);
}

void gLoc::line(int l) {
    ASSERT_(l >= 0);
    line_ = l;
}

gString gLoc::make_string() const {
    return file_.opath() + "(" + std::to_string(line_) + ")";
}

gString gLoc::hash_string() const {
    return file_.opath() + std::to_string(line_);
}

bool operator==(const gLoc& a, const gLoc& b) {
    return a.file() == b.file() && a.line() == b.line();
}

bool operator!=(const gLoc& a, const gLoc& b) {
    return !(a == b);
}
