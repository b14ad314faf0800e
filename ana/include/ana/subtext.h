// The marked-up text of one subentry as a list of pieces; line ends, paragraph ends and
// verbatim block borders are pieces of their own.
#pragma once

#include <map>
#include <memory>

#include "baslen/gstrlist.h"

class gSubText : public gStrList {
public:
    static constexpr const char* verbatim_begin = "@b_verbatim\n";
    static constexpr const char* verbatim_end = "\n@e_verbatim\n";
    static constexpr const char* line_end = "@endl\n";
    static constexpr const char* par_end = "@endp\n";

    gSubText() = default;
    // Shares the pieces of the source: a piece changed in place changes in both lists.
    gSubText(const gStrList& other) : gStrList(other) {}
    ~gSubText() override = default;

    // Blank pieces outside verbatim blocks: one blank after text, nothing after a break;
    // one break or blank dropped at each end.
    gSubText& wsp_norm() override;
    // Smallest indentation of the lines after the first, verbatim blocks not measured.
    unsigned min_indent() const;
    // Removes up to n leading columns of every line; every tab becomes blanks.
    void strip_indent(unsigned n);
    // Puts n blanks in front of every line.
    void prefix_lines(unsigned n);
    // Joins each run of plain words, with the single blanks between them, into one piece,
    // so a subentry holds far fewer pieces. Nothing that reads the text sees a difference:
    // the joined text is what the run makes after white-space normalisation and as it
    // stands; markers, the two pieces after one (their arguments) and any other white
    // space stay pieces of their own.
    void join_plain_runs();
};

// The tab width of the project settings; 4 when missing or not a positive number.
unsigned subtext_tab_width();

// The subentries of a unit by name. A copy of a unit shares them with the unit it was made
// from until one of the two changes them: a placed copy whose text has nothing to resolve
// never needs lists of its own. Access through a non-const object may change the map and
// gives its holder a map of its own first; what only reads goes through a const object.
class gSubentries {
public:
    using map_type = std::map<gString, gSubText>;
    using iterator = map_type::iterator;
    using const_iterator = map_type::const_iterator;
    using value_type = map_type::value_type;

    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator find(const gString& name) const { return map().find(name); }
    const gSubText& at(const gString& name) const { return map().at(name); }
    std::size_t count(const gString& name) const { return map().count(name); }
    std::size_t size() const { return map().size(); }
    bool empty() const { return map().empty(); }

    iterator begin() { return own().begin(); }
    iterator end() { return own().end(); }
    iterator find(const gString& name) { return own().find(name); }
    gSubText& operator[](const gString& name) { return own()[name]; }
    void clear() { own().clear(); }

private:
    const map_type& map() const;
    map_type& own();

    std::shared_ptr<map_type> map_;
};
