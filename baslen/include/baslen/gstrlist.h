// The system's list of texts: shared strings with joining, white-space normalisation of
// whole entries and a quoted text form.
#pragma once

#include <iosfwd>
#include <list>

#include "baslen/gstring.h"

// Copying a list shares its strings; deep_copy and deep_clone make new ones. A null entry
// counts as the empty text.
class gStrList : public std::list<cRef<gString>> {
    using base = std::list<cRef<gString>>;

public:
    gStrList() = default;
    explicit gStrList(const cRef<gString>& entry);
    explicit gStrList(const gString& text);
    gStrList(const gStrList&) = default;
    gStrList& operator=(const gStrList&) = default;
    // The entries change hands; the source is left empty.
    gStrList(gStrList&&) noexcept = default;
    gStrList& operator=(gStrList&&) noexcept = default;
    virtual ~gStrList();

    using base::insert;
    using base::push_back;
    using base::push_front;
    // Insert a new copy of the text.
    void push_front(const gString& text);
    void push_back(const gString& text);
    iterator insert(const_iterator position, const gString& text);

    // Appends the other list's entries (shared).
    gStrList& append(const gStrList& other);
    gStrList& operator<<(const cRef<gString>& entry);
    gStrList& operator<<(const gString& text);
    gStrList& operator<<(const gStrList& other);

    // The first entry equal to key (case counts), or the end.
    iterator find(const gString& key);
    iterator find(iterator from, const gString& key);
    const_iterator find(const gString& key) const;
    const_iterator find(const_iterator from, const gString& key) const;

    void deep_copy(const gStrList& other);
    gStrList deep_clone() const;

    gString make_string(const gString& sep) const;
    // Every entry as a blank and the quoted, escaped text; then one blank.
    gString output_string() const;
    bool is_wsp() const;
    // Drops white entries at the ends and makes every inner run of them one blank entry.
    virtual gStrList& wsp_norm();
};

bool operator==(const gStrList& a, const gStrList& b);

// The attribute value type "gstrlist", made and registered on first use; the registry of
// types keeps it until the base library ends. cTypeOf gives it to the value objects over
// gStrList (cObjD<gStrList>, cObjDR<gStrList>).
class cTypeObj;
cTypeObj& gstrlist_type();
cTypeObj& cTypeOf(gStrList*);

// Reads quoted strings (in the text form) and appends their texts, up to the first other
// token, which stays in the stream. Blanks and comments between strings are skipped.
std::istream& operator>>(std::istream& in, gStrList& list);
