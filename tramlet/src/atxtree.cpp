#include "tramlet/atxtree.h"

#include <string>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "tramlet/atxmsg.h"

const gString gAtxSe::empty_string;

gAtxSe::gAtxSe() : index(PlainText), line(0) {}

gAtxSe::gAtxSe(int l) : index(PlainText), line(l) {}

gAtxSe::gAtxSe(const gAtxSym& sym, const gString& t, int l) : index(sym), text(t), line(l) {}

gAtxSe::gAtxSe(const gAtxSe& other)
    : cShared(), index(other.index), text(other.text), parms(other.parms), line(other.line) {}

gAtxSe& gAtxSe::operator=(const gAtxSe& other) {
    index = other.index;
    text = other.text;
    parms = other.parms;
    line = other.line;
    return *this;
}

gAtxSe::~gAtxSe() {
    clear();
}

void gAtxSe::clear() {
    index = PlainText;
    text.clear();
    parms.clear();
    line = 0;
}

void gAtxSe::ResizeParmList(unsigned n) {
    parms.resize(n);
}

void gAtxSe::SetParm(int n, const gString& s) {
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) >= parms.size())
        parms.resize(static_cast<std::size_t>(n) + 1);
    parms[static_cast<std::size_t>(n)] = s;
}

void gAtxSe::SetParm(int n, int v) {
    SetParm(n, gString(std::to_string(v)));
}

const gString& gAtxSe::GetParm(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= parms.size())
        return empty_string;
    return parms[static_cast<std::size_t>(n)];
}

gString& gAtxSe::GetParmRef(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= parms.size())
        throw gException("gAtxSe::GetParmRef: pos out of range");
    return parms[static_cast<std::size_t>(n)];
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
