#include "tramlet/atxtree.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "tramlet/atxmsg.h"

const gString gAtxSe::empty_string;

gAtxSe::gAtxSe() : line(0), index(PlainText) {}

gAtxSe::gAtxSe(int l) : line(l), index(PlainText) {}

gAtxSe::gAtxSe(const gAtxSym& sym, const gString& t, int l)
    : line(l), index(static_cast<std::uint8_t>(sym)) {
    SetText(t);
}

gAtxSe::gAtxSe(const gAtxSe& other) : cShared(), line(other.line), index(other.index) {
    SetText(other.GetText());
    try {
        build_parms(other.nparms, [&](unsigned i) { return other.GetParm(static_cast<int>(i)); });
    } catch (...) {
        delete text;
        throw;
    }
}

gAtxSe& gAtxSe::operator=(const gAtxSe& other) {
    if (this == &other)
        return *this;
    index = other.index;
    SetText(other.GetText());
    build_parms(other.nparms, [&](unsigned i) { return other.GetParm(static_cast<int>(i)); });
    line = other.line;
    return *this;
}

gAtxSe::~gAtxSe() {
    free_parms();
    delete text;
}

gString& gAtxSe::GetTextRef() {
    if (!text)
        text = new gString;
    return *text;
}

void gAtxSe::SetText(const gString& s) {
    if (text)
        *text = s;
    else if (!s.empty())
        text = new gString(s);
}

void gAtxSe::AddText(const gString& s) {
    if (!s.empty())
        GetTextRef() += s;
}

void gAtxSe::free_parms() noexcept {
    ::operator delete(parms);
    parms = nullptr;
    nparms = 0;
}

// The new block is complete before the old one goes, so get may answer views into it.
template <class Get>
void gAtxSe::build_parms(unsigned n, Get get) {
    if (n == 0) {
        free_parms();
        return;
    }
    std::size_t chars = 0;
    for (unsigned i = 0; i < n; ++i)
        chars += std::string_view(get(i)).size() + 1;
    const std::size_t head = n * sizeof(std::uint32_t);
    if (chars > UINT32_MAX)
        throw std::length_error("gAtxSe: parameters too long");
    char* block = static_cast<char*>(::operator new(head + chars));
    char* out = block + head;
    std::uint32_t end = 0;
    for (unsigned i = 0; i < n; ++i) {
        const std::string_view v = get(i);
        std::memcpy(out + end, v.data(), v.size());
        end += static_cast<std::uint32_t>(v.size());
        out[end++] = '\0';
        std::memcpy(block + i * sizeof end, &end, sizeof end);
    }
    free_parms();
    parms = block;
    nparms = n;
}

void gAtxSe::clear() {
    index = PlainText;
    if (text)
        text->clear();
    free_parms();
    line = 0;
}

void gAtxSe::ResizeParmList(unsigned n) {
    if (n == nparms)
        return;
    build_parms(n, [&](unsigned i) { return GetParm(static_cast<int>(i)); });
}

void gAtxSe::SetParm(int n, std::string_view s) {
    if (n < 0)
        return;
    const unsigned count = std::max(nparms, static_cast<unsigned>(n) + 1);
    build_parms(count, [&](unsigned i) {
        return i == static_cast<unsigned>(n) ? s : std::string_view(GetParm(static_cast<int>(i)));
    });
}

void gAtxSe::SetParm(int n, int v) {
    SetParm(n, std::string_view(std::to_string(v)));
}

void gAtxSe::SetParms(const gString* from, unsigned n) {
    build_parms(n, [&](unsigned i) { return std::string_view(from[i]); });
}

namespace {

bool is(const gAtxTree::iterator& it, gAtxSym sym) {
    cRef<gAtxSe> se = *it;
    return se && se->GetIndex() == sym;
}

}  // namespace

bool gAtxTree::Find(gAtxSym sym, iterator& it) const {
    return FindFromTo(sym, it, begin(), end());
}

bool gAtxTree::FindNext(gAtxSym sym, iterator& it, const iterator& from) const {
    if (from == end()) {
        it = end();
        return false;
    }
    iterator start(from);
    ++start;
    return FindFromTo(sym, it, start, end());
}

bool gAtxTree::FindFromTo(gAtxSym sym, iterator& it, const iterator& from,
                          const iterator& to) const {
    // end() also bounds the walk, so a to that does not follow from cannot make it wrap.
    for (iterator i(from); i != to && i != end(); ++i) {
        if (is(i, sym)) {
            it = i;
            return true;
        }
    }
    it = to;
    return false;
}

bool gAtxTree::RevFind(gAtxSym sym, iterator& it) const {
    return RevFindFromTo(sym, it, begin(), end());
}

bool gAtxTree::RevFindFromTo(gAtxSym sym, iterator& it, const iterator& from,
                             const iterator& to) const {
    iterator i(to);
    while (i != from && i != begin()) {
        --i;
        if (is(i, sym)) {
            it = i;
            return true;
        }
    }
    it = from;
    return false;
}

bool gAtxTree::SubtreeFind(gAtxSym sym, iterator& it, const iterator& root) const {
    if (root == end()) {
        it = end();
        return false;
    }
    iterator stop(root);
    stop.skip_children();
    return FindFromTo(sym, it, root, stop);
}

bool gAtxTree::ThisLevelFind(gAtxSym sym, iterator& it, const iterator& pos) const {
    if (pos == end()) {
        it = end();
        return false;
    }
    iterator stop = pos.depth() == 0 ? pos : pos.parent();
    stop.skip_children();
    return FindFromTo(sym, it, pos, stop);
}

bool gAtxTree::UpFind(gAtxSym sym, iterator& it, const iterator& pos) const {
    if (pos != end()) {
        for (iterator up = pos.parent(); up != end(); up = up.parent()) {
            if (is(up, sym)) {
                it = up;
                return true;
            }
        }
    }
    it = end();
    return false;
}

gString gAtxTree::outfile() const {
    iterator it;
    if (Find(Outfile, it) && !(*it)->GetParm(0).empty())
        return (*it)->GetParm(0);
    Msg::log(Msg::error, Tramlet::msg_no_outfile, gString());
    return gString();
}
