// The header tables of the RTF documents: styles, fonts, colours and files, each entry
// reachable by its RTF number and by its name.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <unordered_map>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "rubrel/rtfparse.h"
#include "rubrel/rtfsdentry.h"

class gAtxFiles;

// A map with two indexes: number to entry and name to number.
template <class N, class K, class E>
class gDIMap {
public:
    virtual ~gDIMap() = default;

    // A used number first drops the name's old mapping; then a new name is mapped and a new
    // number takes a copy of the entry. So the same name and number replace the entry, a
    // used number under another name gets a second name, and a used name stays on its old
    // number while the new entry is reachable by number only.
    void insert(const N& number, const K& name, const E& entry) {
        if (by_number_.count(number)) {
            auto n = by_name_.find(name);
            if (n != by_name_.end()) {
                by_number_.erase(n->second);
                by_name_.erase(n);
            }
        }
        by_name_.emplace(name, number);
        by_number_.emplace(number, entry);
        ++version_;
    }
    const E* find(const N& number) const {
        auto it = by_number_.find(number);
        return it == by_number_.end() ? nullptr : &it->second;
    }
    // A name whose number has no entry counts as missing.
    const E* find_name(const K& name) const {
        auto it = by_name_.find(name);
        return it == by_name_.end() ? nullptr : find(it->second);
    }
    void clear() {
        by_number_.clear();
        by_name_.clear();
        ++version_;
    }
    bool empty() const { return by_number_.empty(); }
    // Changes with every insertion and clearing: what is looked up can be kept till then.
    unsigned long version() const { return version_; }
    // Entries in ascending number order.
    const std::map<N, E>& numbers() const { return by_number_; }

private:
    std::map<N, E> by_number_;
    std::map<K, N> by_name_;
    unsigned long version_ = 0;
};

// One entry of any header table.
struct rtf_headertable_entry {
    gString name;        // normalised style or font name, colour "rrggbb" or "auto", file name
    gString definition;  // the formatting a reference by name inserts
    gString rtf;         // the entry as written back into the header; a file's path
    gRtfSDParm definition_entries;  // definition parsed as a style definition
    int value = 0;       // a colour as 0xRRGGBB
    int type = 0;        // styles: 15 paragraph, 16 character, 17 section
    int number = 0;
    // What a reference to the entry inserts, made at the first one: nothing changes an
    // entry once made, so every reference shares them.
    mutable cRef<gRtfSDParm> reference_words;
};

class gInfoTable : public gDIMap<int, gString, rtf_headertable_entry> {
public:
    // Blanks runs become one blank, none at the ends, lower case.
    static gString normalize(const gString& name);

    // Fills the table from the template's group tree.
    virtual void extract(const rtf_tree& tree) = 0;
    // The table's RTF header group as one text entry.
    virtual cRef<gRtfSDParm> entries() const;
    // The written text of entries().
    gString header_text() const;
    virtual void write(std::ostream& os) const;
    // The number of the named entry; a missing entry is reported and gives 0.
    virtual int number(const gString& name) const;
    // The number itself when an entry has it; else reported, 0.
    virtual int check(int number) const;
    virtual const char* table_name() const = 0;

protected:
    // The group's opening text, followed by every entry's rtf and "}".
    virtual const char* opening() const = 0;
    gString raw_text() const;
    // Message 2033 for key.
    void report_missing(const gString& key) const;
};

class gStyleTable : public gInfoTable {
public:
    void extract(const rtf_tree& tree) override;
    // The style's formatting with "\s" or "\cs" and its number in front, or "\ds" and
    // its number after it; an empty list for a missing style (reported).
    cRef<gRtfSDParm> reference(const gString& name) const;
    cRef<gRtfSDParm> reference(int number) const;
    // The same words, shared by every reference to the style, which nothing may change;
    // null for a missing style (not reported: reference reports it).
    const gRtfSDParm* shared_reference(const gString& name) const;
    const char* table_name() const override { return "StyleTable"; }

protected:
    const char* opening() const override { return "{\\stylesheet "; }

private:
    // The entries of the names references were written with, as the table stood.
    mutable std::unordered_map<std::string, const rtf_headertable_entry*> by_written_name_;
    mutable unsigned long cached_version_ = 0;
};

class gFontTable : public gInfoTable {
public:
    void extract(const rtf_tree& tree) override;
    // "\f" and the number; an empty list for a missing font (reported).
    cRef<gRtfSDParm> reference(const gString& name) const;
    cRef<gRtfSDParm> reference(int number) const;
    const char* table_name() const override { return "FontTable"; }

protected:
    const char* opening() const override { return "{\\fonttbl "; }
};

class gColorTable : public gInfoTable {
public:
    void extract(const rtf_tree& tree) override;
    // The named colour, else the nearest one (a warning), else reported and 0.
    int number(const gString& name) const override;
    const char* table_name() const override { return "ColorTable"; }
    // "\cf" and the number of the colour (blanks of the name removed first).
    cRef<gRtfSDParm> reference(const gString& name) const;
    // "\cf" and the number, unchecked.
    cRef<gRtfSDParm> reference(int number) const;

protected:
    const char* opening() const override { return "{\\colortbl "; }
};

class gFileTable : public gInfoTable {
public:
    // The file table is not read from the template.
    void extract(const rtf_tree&) override {}
    // "{\*\filetbl" and a "{\file...}" group per file, paths escaped; not unescaped.
    cRef<gRtfSDParm> entries() const override;
    // Exact names.
    int number(const gString& name) const override;
    const char* table_name() const override { return "FileTable"; }
    // One entry per ATX file: its name, its output path and its record's number.
    void fill(const gAtxFiles& files);
    // The file as a subdocument paragraph; an empty list for a missing file.
    cRef<gRtfSDParm> reference(const gString& name) const;
    cRef<gRtfSDParm> reference(int number) const;

protected:
    const char* opening() const override { return "{\\*\\filetbl"; }
};
