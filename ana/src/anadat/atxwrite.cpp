#include "ana/atxwrite.h"

#include <cstring>
#include <string>

#include "baslen/pathstring.h"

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

bool stays_inside_folder(const gString& name) {
    if (name.empty() || gPathstring::is_sep(name[0]))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !gPathstring::is_sep(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

void gAtxBlockBuf::new_block() {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size));
    char* b = blocks_.back().get();
    setp(b, b + block_size);
}

gAtxBlockBuf::int_type gAtxBlockBuf::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    if (pptr() == epptr())
        new_block();
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

std::streamsize gAtxBlockBuf::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
        if (pptr() == epptr())
            new_block();
        const std::streamsize room = epptr() - pptr();
        const std::streamsize take = n - done < room ? n - done : room;
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return n;
}

std::size_t gAtxBlockBuf::size() const {
    if (blocks_.empty())
        return 0;
    return (blocks_.size() - 1) * block_size + static_cast<std::size_t>(pptr() - pbase());
}

void gAtxBlockBuf::write_to(std::ostream& os) const {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const bool last = i + 1 == blocks_.size();
        const std::size_t n =
            last ? static_cast<std::size_t>(pptr() - pbase()) : block_size;
        os.write(blocks_[i].get(), static_cast<std::streamsize>(n));
    }
}
