/*
 * Takes path strings apart, tidies them and joins them, working on the text alone except where
 * make_absolute asks for the current folder. set_to_dir, cut_last and normalize all start with
 * norm_sep, so they see trimmed text with single separators, and ext_pos decides for the extension
 * methods where an extension begins. Methods that return a reference change the object itself, so
 * calls can be chained; dir_name and the other queries leave it as it was.
 */
#include "baslen/pathstring.h"

#include "baslen/filesys.h"

gPathstring::~gPathstring() = default;

gPathstring::size_type gPathstring::last_sep() const {
    return find_last_of("/\\");
}

gPathstring::size_type gPathstring::ext_pos() const {
    size_type dot = rfind('.');
    if (dot == npos)
        return npos;
    size_type sep = last_sep();
    if (sep != npos && dot < sep)
        return npos;
    return dot;
}

bool gPathstring::pop_back_if(char c) {
    if (empty() || std::string::back() != c)
        return false;
    pop_back();
    return true;
}

gPathstring& gPathstring::norm_sep(bool cut_trailing) {
    wsp_rmleft();
    wsp_rmright();
    std::string out;
    out.reserve(size());
    for (char c : *this) {
        if (!is_sep(c))
            out += c;
        else if (out.empty() || out.back() != Dir_sep)
            out += Dir_sep;
    }
    std::string::operator=(out);
    // The root keeps its separator.
    if (cut_trailing && size() > 1)
        pop_back_if(Dir_sep);
    return *this;
}

gString gPathstring::file_name() const {
    size_type sep = last_sep();
    return sep == npos ? gString(*this) : gString(substr(sep + 1));
}

gString gPathstring::dir_name() const {
    gPathstring dir(*this);
    return dir.set_to_dir();
}

gString gPathstring::base_name() const {
    gString name = file_name();
    size_type dot = name.rfind('.');
    return dot == npos ? name : gString(name.substr(0, dot));
}

gString gPathstring::extension() const {
    size_type dot = ext_pos();
    return dot == npos ? gString() : gString(substr(dot + 1));
}

// A trailing separator has to survive norm_sep here, as it marks the whole path as the folder:
// a/b/ becomes a/b, but a/b becomes a. /x gives / and x gives a single dot.
gPathstring& gPathstring::set_to_dir() {
    norm_sep(false);
    size_type sep = last_sep();
    if (sep == npos)
        assign(1, '.');
    else
        erase(sep == 0 ? 1 : sep);
    return *this;
}

// Unlike in set_to_dir, a trailing separator does not count: a/b/ becomes a. A single name ends up
// empty, and so does the root.
gPathstring& gPathstring::cut_last() {
    norm_sep(true);
    pop_back_if(Dir_sep);
    size_type sep = last_sep();
    if (sep == npos)
        std::string::clear();
    else
        erase(sep == 0 ? 1 : sep);
    return *this;
}

gPathstring& gPathstring::append(const gString& part) {
    gString p(part);
    p.wsp_rmleft();
    if (p.empty())
        return *this;
    for (char& c : p)
        if (c == '\\')
            c = Dir_sep;
    // A part that starts with a separator is still joined below this path: a and /b give a/b.
    if (!is_sep(p[0]))
        append_sep();
    std::string::append(p);
    return *this;
}

gPathstring& gPathstring::append_sep() {
    if (!empty() && !is_sep(std::string::back()))
        push_back(Dir_sep);
    return *this;
}

gPathstring& gPathstring::set_extension(const gString& ext) {
    gString e(ext);
    if (!e.empty() && e[0] != '.')
        e.prepend('.');
    cut_extension();
    std::string::append(e);
    return *this;
}

gPathstring& gPathstring::set_extension_default(const gString& ext) {
    if (ext_pos() == npos && !ext.empty() && ext != ".")
        set_extension(ext);
    return *this;
}

gPathstring& gPathstring::cut_extension() {
    size_type dot = ext_pos();
    if (dot != npos)
        erase(dot);
    return *this;
}

gPathstring& gPathstring::make_absolute(const gString& base) {
    if (is_absolute()) {
        wsp_rmleft();
        return *this;
    }
    // The current folder is asked for only when it is needed: it is a call of the system.
    const gString b = base.empty() ? gString(gFileSystem::get_curdir()) : base;
    // The path's own text must be saved before the base overwrites it: x with the base foo gives
    // foo/x.
    gString relative(*this);
    std::string::operator=(b);
    return append(relative);
}

gPathstring& gPathstring::normalize(bool /*lower*/) {
    norm_sep(true);
    if (empty())
        return *this;

    // "." components; a name that merely starts with a dot stays.
    size_type from = 0;
    for (;;) {
        size_type p = find("/.", from);
        if (p == npos)
            break;
        if (p + 2 < size() && (*this)[p + 2] != Dir_sep) {
            from = p + 1;
            continue;
        }
        if (p == 0 && size() == 2) {
            erase(1);  // "/." is the root
            break;
        }
        erase(p, 2);
        from = p;
    }

    // ".." components fold into the component before them. Above the root, or after a
    // ".." that could not be folded, they stay as they are.
    from = 0;
    for (;;) {
        size_type p = find("/..", from);
        if (p == npos)
            break;
        bool sep_follows = p + 3 < size() && (*this)[p + 3] == Dir_sep;
        if (!sep_follows && p + 3 != size()) {
            from = p + 1;  // a name such as "..x"
            continue;
        }
        if (p == 0 || (*this)[p - 1] == Dir_sep)
            return *this;
        size_type prev = rfind(Dir_sep, p - 1);
        size_type start = prev == npos ? 0 : prev + 1;
        if (compare(start, p - start, "..") == 0) {
            from = p + 1;
            continue;
        }
        // In a/b/../c, p is 3 and start is 2, so the 5 characters b/../ go and a/c is left.
        erase(start, p + (sep_follows ? 4 : 3) - start);
        // A fold can put the next .. right behind an earlier component, so the search starts over:
        // a/b/../../c becomes a/../c and then c.
        from = 0;
    }
    if (empty())
        assign(1, '.');
    return *this;
}

bool gPathstring::is_absolute() const {
    size_type i = 0;
    while (i < size() && is_wsp((*this)[i]))
        ++i;
    return i < size() && is_sep((*this)[i]);
}

std::string gPathstring::native() const {
    std::string out(*this);
    for (char& c : out)
        if (c == '\\')
            c = Dir_sep;
    return out;
}
