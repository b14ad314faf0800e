/*
 * Writes a node by writing its children in order, and keeps one heading counter per level, by
 * which places in the document are compared.
 */
#include "ana/docnode.h"

#include <cstdlib>

#include "baslen/gexception.h"
#include "baslen/qapp.h"

void gDocNode::write_atx(std::ostream& os) {
    if (Qapp::user_break)
        throw gExcUserBreak();
    for (const cRef<gDocNode>& child : children)
        child->write_atx(os);
}

int& gHdlNumbers::operator[](unsigned index) {
    if (index >= count)
        throw gExcRange(index, 0, count - 1);
    return n_[index];
}

int gHdlNumbers::operator[](unsigned index) const {
    if (index >= count)
        throw gExcRange(index, 0, count - 1);
    return n_[index];
}

// Raising level 1 turns 2, 3, 1 into 2, 4, 0: a new heading restarts the counting below it.
void gHdlNumbers::raise(unsigned level) {
    ++(*this)[level];
    clear_below(level);
}

void gHdlNumbers::clear_below(unsigned level) {
    for (unsigned i = level + 1; i < count; ++i)
        n_[i] = 0;
}

gHdlNumbers gHdlNumbers::distance(const gHdlNumbers& other) const {
    gHdlNumbers d;
    for (unsigned i = 0; i < count; ++i)
        d.n_[i] = std::abs(n_[i] - other.n_[i]);
    return d;
}
