#include "ana/atxwrite.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "baslen/filesys.h"
#include "baslen/pathstring.h"
#include "platform/tempfile.h"

void atx_cmd(std::ostream& os, const char* name, std::initializer_list<gString> params) {
    os << '@' << name;
    for (const gString& p : params)
        os << '<' << static_cast<const std::string&>(p) << '>';
}

void atx_block(std::ostream& os, const char* name, std::initializer_list<gString> params,
               const gString& text) {
    atx_cmd(os, name, params);
    os << '{' << static_cast<const std::string&>(text) << "}\n";
}

void atx_verinfo(std::ostream& os) {
    atx_cmd(os, "verinfo", {atx_version});
    os << '\n';
}

void atx_outfile(std::ostream& os, const gString& name, bool escape) {
    atx_cmd(os, "outfile", {escape ? atx_escape(name) : name});
    os << '\n';
}

void atx_index_entry(std::ostream& os, const gString& bookmark, const gString& text) {
    atx_cmd(os, "xe", {bookmark, "", atx_escape(text), "", "", ""});
    os << '\n';
}

std::vector<std::string> path_parts(const gString& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !gPathstring::is_sep(name[end]))
            ++end;
        parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool stays_inside_folder(const gString& name) {
    if (name.empty() || gPathstring::is_sep(name[0]))
        return false;
    for (const std::string& part : path_parts(name))
        if (part == "..")
            return false;
    return true;
}

namespace {

// A heading group of ATX text: where "@hdltoc{" or "@hdline{" starts, where its group ends
// (after the "}" and a line end after it), and whether its text is only white space.
struct HeadingGroup {
    std::size_t from, to;
    bool toc, blank;
};

// The group that starts at "from" with its command and "{"; none when it is not closed.
bool heading_group(const gString& text, std::size_t from, bool toc, HeadingGroup& out) {
    int depth = 0;
    bool blank = true;
    for (std::size_t i = from + 8; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            blank = false;
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && depth-- == 0) {
            std::size_t to = i + 1;
            if (to < text.size() && text[to] == '\n')
                ++to;
            out = HeadingGroup{from, to, toc, blank};
            return true;
        } else if (!gString::is_wsp(c)) {
            blank = false;
        }
    }
    return false;
}

}  // namespace

gString without_empty_headings(const gString& text) {
    std::vector<HeadingGroup> groups;
    for (std::size_t at = text.find("@hd"); at != std::string::npos; at = text.find("@hd", at + 1)) {
        // "\\@hdline" is the text of an escaped "@".
        if (at > 0 && text[at - 1] == '\\')
            continue;
        const bool toc = text.compare(at, 8, "@hdltoc{") == 0;
        HeadingGroup g;
        if ((toc || text.compare(at, 8, "@hdline{") == 0) && heading_group(text, at, toc, g)) {
            groups.push_back(g);
            at = g.to - 1;
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> cut;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const HeadingGroup& g = groups[k];
        if (g.toc || !g.blank)
            continue;
        std::size_t from = g.from;
        if (k > 0 && groups[k - 1].toc &&
            text.find_first_not_of(" \t\r\n", groups[k - 1].to) == g.from) {
            // A contents line of its own text stays, with its heading.
            if (!groups[k - 1].blank)
                continue;
            from = groups[k - 1].from;
        }
        cut.emplace_back(from, g.to);
    }
    if (cut.empty())
        return text;
    gString out;
    std::size_t at = 0;
    for (const auto& [from, to] : cut) {
        out.append(text, at, from - at);
        at = to;
    }
    out.append(text, at, std::string::npos);
    return out;
}

namespace {

// The spool lies in the run's temporary folder, where the user has made room for it.
std::FILE* open_spool() {
    const int fd = platform::open_unnamed_temp(gFileSystem::get_temp_path().native());
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "w+b");
    if (!f)
        ::close(fd);
    return f;
}

}  // namespace

gAtxBlockBuf::~gAtxBlockBuf() {
    if (file_)
        std::fclose(file_);
}

void gAtxBlockBuf::next_block() {
    if (block_) {
        if (!spill_failed_ && !file_)
            file_ = open_spool();
        if (!spill_failed_ && file_ &&
            std::fwrite(block_.get(), 1, block_size, file_) == block_size) {
            spilled_ += block_size;
        } else {
            // What the file holds up to spilled_ stays valid; the rest is kept here.
            spill_failed_ = true;
            held_.push_back(std::move(block_));
        }
    }
    if (!block_)
        block_ = std::make_unique_for_overwrite<char[]>(block_size);
    setp(block_.get(), block_.get() + block_size);
}

gAtxBlockBuf::int_type gAtxBlockBuf::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    if (pptr() == epptr())
        next_block();
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

std::streamsize gAtxBlockBuf::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
        if (pptr() == epptr())
            next_block();
        const std::streamsize room = epptr() - pptr();
        const std::streamsize take = n - done < room ? n - done : room;
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return n;
}

std::size_t gAtxBlockBuf::size() const {
    return spilled_ + held_.size() * block_size + static_cast<std::size_t>(pptr() - pbase());
}

void gAtxBlockBuf::write_to(std::ostream& os) {
    if (spilled_ > 0) {
        std::vector<char> buf(64 * 1024);
        std::size_t left = spilled_;
        if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
            os.setstate(std::ios::badbit);
            return;
        }
        while (left > 0) {
            const std::size_t want = left < buf.size() ? left : buf.size();
            if (std::fread(buf.data(), 1, want, file_) != want) {
                os.setstate(std::ios::badbit);
                return;
            }
            os.write(buf.data(), static_cast<std::streamsize>(want));
            left -= want;
        }
        // Text written after this goes on at the file's end.
        std::fseek(file_, 0, SEEK_END);
    }
    for (const auto& b : held_)
        os.write(b.get(), static_cast<std::streamsize>(block_size));
    if (pbase())
        os.write(pbase(), pptr() - pbase());
}
