// The marked-up text of one subentry as a list of pieces; line ends, paragraph ends and
// verbatim block borders are pieces of their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "baslen/gstrlist.h"
#include "core/cref.h"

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

// A map kept as a vector sorted by key, with no room to spare: it is built once, a few
// entries at a time, and read many times, and every unit and placed copy holds a few. An
// insertion moves the entries after it, and like them any reference into the map.
template <class K, class V>
class gFlatMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    iterator find(const K& key) { return found(begin(), end(), key); }
    const_iterator find(const K& key) const { return found(begin(), end(), key); }
    std::size_t count(const K& key) const { return find(key) != end() ? 1 : 0; }
    const V& at(const K& key) const {
        const const_iterator found = find(key);
        if (found == end())
            throw std::out_of_range("gFlatMap::at");
        return found->second;
    }
    V& operator[](const K& key) {
        const iterator at = lower(begin(), end(), key);
        if (at != end() && !std::less<K>()(key, at->first))
            return at->second;
        const std::size_t place = static_cast<std::size_t>(at - begin());
        std::vector<value_type> grown;
        grown.reserve(entries_.size() + 1);
        for (std::size_t i = 0; i < place; ++i)
            grown.push_back(std::move(entries_[i]));
        grown.emplace_back(key, V());
        for (std::size_t i = place; i < entries_.size(); ++i)
            grown.push_back(std::move(entries_[i]));
        entries_.swap(grown);
        return entries_[place].second;
    }

    friend bool operator==(const gFlatMap& a, const gFlatMap& b) { return a.entries_ == b.entries_; }
    friend bool operator<(const gFlatMap& a, const gFlatMap& b) { return a.entries_ < b.entries_; }

private:
    template <class It>
    static It lower(It first, It last, const K& key) {
        return std::lower_bound(first, last, key,
                                [](const value_type& e, const K& k) { return std::less<K>()(e.first, k); });
    }
    template <class It>
    static It found(It first, It last, const K& key) {
        const It at = lower(first, last, key);
        return at != last && !std::less<K>()(key, at->first) ? at : last;
    }

    std::vector<value_type> entries_;
};

// A map that a copy shares with the map it was made from until one of the two changes: a
// placed copy of a unit whose subentries and attributes it never changes needs no maps of its
// own. Access through a non-const object may change the map and gives its holder a map of its
// own first; what only reads goes through a const object.
template <class K, class V>
class gSharedMap {
public:
    using map_type = gFlatMap<K, V>;
    using iterator = typename map_type::iterator;
    using const_iterator = typename map_type::const_iterator;
    using value_type = typename map_type::value_type;

    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator find(const K& key) const { return map().find(key); }
    const V& at(const K& key) const { return map().at(key); }
    std::size_t count(const K& key) const { return map().count(key); }
    std::size_t size() const { return map().size(); }
    bool empty() const { return map().empty(); }

    iterator begin() { return own().begin(); }
    iterator end() { return own().end(); }
    iterator find(const K& key) { return own().find(key); }
    V& operator[](const K& key) { return own()[key]; }
    void clear() { own().clear(); }

    // The maps that share_alike hands out, each held once.
    class pool {
        struct by_contents {
            bool operator()(const std::shared_ptr<map_type>& a,
                            const std::shared_ptr<map_type>& b) const {
                return *a < *b;
            }
        };
        std::set<std::shared_ptr<map_type>, by_contents> maps_;
        friend class gSharedMap;
    };
    // Shares the map of p that is equal to this one, or adds this one to p: many holders
    // have maps alike, and a change still gives the one that makes it a map of its own.
    void share_alike(pool& p) {
        if (!map_)
            return;
        auto [at, added] = p.maps_.insert(map_);
        if (!added)
            map_ = *at;
    }

private:
    const map_type& map() const {
        static const map_type none;
        return map_ ? *map_ : none;
    }
    map_type& own() {
        if (!map_)
            map_ = std::make_shared<map_type>();
        else if (map_.use_count() > 1)
            map_ = std::make_shared<map_type>(*map_);
        return *map_;
    }

    std::shared_ptr<map_type> map_;
};

// The text of one subentry as a unit holds it: counted, so that units and placed copies with
// the same text hold it once.
class gHeldSubText : public gSubText, public cShared {
public:
    gHeldSubText() = default;
    explicit gHeldSubText(const gSubText& text) : gSubText(text) {}
    explicit gHeldSubText(gSubText&& text) { swap(text); }
};

// The subentries of a unit by name, in the order of their names: a vector of (name, text)
// with no room to spare, which a copy shares with the one it was made from until one of the
// two changes. Each name is held once for the program's life, and each text may be shared
// by many units: a change through a non-const access first gives the unit its own vector
// and its own text (a copy that shares the pieces). What only reads goes through a const
// object; the entries it gives refer into the map and stay valid until the map changes.
class gSubentries {
    struct Entry {
        const gString* name;
        cRef<gHeldSubText> text;
    };
    struct Block : cShared {
        std::vector<Entry> entries;
    };

public:
    template <class Text>
    struct basic_entry {
        const gString& first;
        Text& second;
    };
    template <class Text>
    class basic_iterator {
    public:
        using value_type = basic_entry<Text>;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        struct arrow {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };

        basic_iterator() = default;
        explicit basic_iterator(const Entry* at) : at_(at) {}
        value_type operator*() const { return {*at_->name, *at_->text}; }
        arrow operator->() const { return {**this}; }
        basic_iterator& operator++() {
            ++at_;
            return *this;
        }
        basic_iterator operator++(int) {
            basic_iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const basic_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const basic_iterator& other) const { return at_ != other.at_; }

    private:
        const Entry* at_ = nullptr;
    };
    using iterator = basic_iterator<gSubText>;
    using const_iterator = basic_iterator<const gSubText>;

    // The texts that share() hands out, each held once.
    class pool {
        struct by_pieces {
            std::size_t operator()(const cRef<gHeldSubText>& t) const;
            bool operator()(const cRef<gHeldSubText>& a, const cRef<gHeldSubText>& b) const;
        };
        std::unordered_set<cRef<gHeldSubText>, by_pieces, by_pieces> texts_;
        friend class gSubentries;
    };

    const_iterator begin() const { return const_iterator(first()); }
    const_iterator end() const { return const_iterator(first() + size()); }
    const_iterator find(const std::string& name) const { return const_iterator(found(name)); }
    const gSubText& at(const std::string& name) const;
    std::size_t count(const std::string& name) const {
        return found(name) != first() + size() ? 1 : 0;
    }
    std::size_t size() const { return block_ ? block_->entries.size() : 0; }
    bool empty() const { return size() == 0; }

    // Every text of the map becomes the unit's own. The vector does as well, at end() too, so
    // that an end() taken before a begin() or a find() of the same map is still its end.
    iterator begin();
    iterator end();
    // The text found becomes the unit's own.
    iterator find(const std::string& name);
    // The text of name, made empty when there is none, as the unit's own.
    gSubText& operator[](const std::string& name);
    // Puts text in place of the text of name (made when there is none); text is left empty.
    void assign(const std::string& name, gSubText&& text);
    void clear() { block_ = nullptr; }

    // Shares each text equal to one of p, piece for piece (the same piece objects), or adds
    // it to p: units repeat many a text, a parameter's or a declaration's. share_pieces(text)
    // first makes the pieces of each text that the holder has alone the ones held for all.
    template <class SharePieces>
    void share(pool& p, SharePieces&& share_pieces) {
        if (!block_)
            return;
        for (Entry& e : own().entries) {
            if (e.text && e.text->refs() == 1)
                share_pieces(static_cast<gSubText&>(*e.text));
            share_text(p, e);
        }
    }

private:
    const Entry* first() const { return block_ ? block_->entries.data() : nullptr; }
    const Entry* found(const std::string& name) const;
    // The entry of name, made with an empty text when there is none, in a vector of the
    // holder's own; its text may still be shared.
    Entry& entry(const std::string& name);
    Block& own();
    static void own_text(Entry& e);
    static void share_text(pool& p, Entry& e);

    cRef<Block> block_;
};
