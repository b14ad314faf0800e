#include "tramlet/atxtree.h"

#include <algorithm>
#include <memory>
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
        assign_parms(other.parms, other.nparms);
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
    assign_parms(other.parms, other.nparms);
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
    if (!parms)
        return;
    std::destroy_n(parms, nparms);
    std::allocator<gString>().deallocate(parms, nparms);
    parms = nullptr;
    nparms = 0;
}

void gAtxSe::assign_parms(const gString* from, unsigned n) {
    if (n == nparms) {
        std::copy_n(from, n, parms);
        return;
    }
    gString* fresh = nullptr;
    if (n) {
        fresh = std::allocator<gString>().allocate(n);
        try {
            std::uninitialized_copy_n(from, n, fresh);
        } catch (...) {
            std::allocator<gString>().deallocate(fresh, n);
            throw;
        }
    }
    free_parms();
    parms = fresh;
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
    gString* fresh = nullptr;
    if (n) {
        fresh = std::allocator<gString>().allocate(n);
        const unsigned kept = std::min(n, nparms);
        // gString's move neither throws nor allocates; only the new empty ones may throw.
        std::uninitialized_move_n(parms, kept, fresh);
        try {
            std::uninitialized_default_construct_n(fresh + kept, n - kept);
        } catch (...) {
            std::destroy_n(fresh, kept);
            std::allocator<gString>().deallocate(fresh, n);
            throw;
        }
    }
    free_parms();
    parms = fresh;
    nparms = n;
}

void gAtxSe::SetParm(int n, const gString& s) {
    if (n < 0)
        return;
    if (static_cast<unsigned>(n) >= nparms) {
        // s may be one of this element's own parameters, which growing moves.
        const gString keep(s);
        ResizeParmList(static_cast<unsigned>(n) + 1);
        parms[n] = keep;
        return;
    }
    parms[n] = s;
}

void gAtxSe::SetParm(int n, int v) {
    SetParm(n, gString(std::to_string(v)));
}

const gString& gAtxSe::GetParm(int n) const {
    if (n < 0 || static_cast<unsigned>(n) >= nparms)
        return empty_string;
    return parms[n];
}

gString& gAtxSe::GetParmRef(int n) {
    if (n < 0 || static_cast<unsigned>(n) >= nparms)
        throw gException("gAtxSe::GetParmRef: pos out of range");
    return parms[n];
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
