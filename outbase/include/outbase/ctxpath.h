// Names of the structural elements as transformation scripts write them, and context paths:
// an element with its named ancestors, each with its modifier, the key of every style look-up.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "tramlet/atxtree.h"

// One past the last symbol: a script word that names no element, and inside a style sheet
// the end of a definition.
inline constexpr gAtxSym EmptySeClass = static_cast<gAtxSym>(76);

class gPathException {};
class gPathUnderflow : public gPathException {};

// The outermost ancestor first, the element itself last; an empty modifier: none.
class gContextPath {
public:
    using element = std::pair<gAtxSym, gString>;

    void append(gAtxSym sym, const gString& modifier) { elems_.emplace_back(sym, modifier); }
    void append(gAtxSym sym, gString&& modifier) { elems_.emplace_back(sym, std::move(modifier)); }
    void append(const element& e) { elems_.push_back(e); }
    // Throws gPathUnderflow on an empty path.
    const element& last() const;
    // False, and nothing changes, on an empty path.
    bool remove_last();
    void clear() { elems_.clear(); }
    void remove_empty_classes();

    bool empty() const { return elems_.empty(); }
    std::size_t size() const { return elems_.size(); }
    const element& operator[](std::size_t i) const { return elems_[i]; }
    bool operator==(const gContextPath& other) const = default;

private:
    std::vector<element> elems_;
};

namespace Outbase {

// Matched without regard to case and blanks; an unknown word is reported and gives
// EmptySeClass.
gAtxSym se_symbol(const gString& name);
// The same for a name read in place.
gAtxSym symbol_of(std::string_view name);
// Values 0 to 76; EmptySeClass gives the empty name.
const char* se_name(gAtxSym sym);
// The 1-based parameter that holds an element's modifier, 0 for none.
int se_modifier_parm(gAtxSym sym);
// The name, then "." and the modifier when there is one.
gString element_text(const gContextPath::element& e);
// Path text "A\B.m\C" into path (cleared first); empty steps are skipped.
void parse_context_path(const gString& text, gContextPath& path);
gContextPath context_path(const std::vector<cRef<gAtxSe>>& chain);
// The elements from the top level down to the position, the position's own last.
std::vector<cRef<gAtxSe>> element_chain(const gAtxTree::iterator& pos);
// The pair the walker makes for an element.
gContextPath::element path_element(const gAtxSe& se);

}  // namespace Outbase
