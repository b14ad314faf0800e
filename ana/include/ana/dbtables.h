// Table templates of the documentation database: registered string-keyed tables and the
// per-file, per-line tables that the front ends fill during an analysis run.
#pragma once

#include <list>
#include <map>

#include "baslen/ghash.h"
#include "baslen/globalobj.h"
#include "baslen/gstring.h"
#include "baslen/srcfile.h"
#include "core/cref.h"

// A string-keyed table that is a global object: init does nothing, reset empties it.
template <class T>
class gGlobalHash : public gHash<T>, public gGlobalObj {
public:
    using entry_type = typename gHash<T>::entry_type;

    gGlobalHash() : gHash<T>(97) {}
    gGlobalHash(const gGlobalHash&) = delete;
    gGlobalHash& operator=(const gGlobalHash&) = delete;

    void init() override {}
    // Always removes the first entry, so values are released in insertion order.
    void reset() override {
        while (this->size() != 0)
            delete this->begin().element();
    }
};

// The objects of one source file by line, iterated in ascending line order.
template <class T>
class gLineObjMap : public cShared, public std::map<int, T> {
public:
    gLineObjMap() = default;
    gLineObjMap(const gLineObjMap&) = delete;
    gLineObjMap& operator=(const gLineObjMap&) = delete;
    virtual ~gLineObjMap() = default;

    // An object already at that line is replaced.
    void set(int line, const T& object) { (*this)[line] = object; }
    bool lookup(int line, T& out) const {
        auto it = this->find(line);
        if (it == this->end())
            return false;
        out = it->second;
        return true;
    }
};

// Objects per source file (keyed by the reported path) and line; files iterate in the order
// they were first entered.
template <class T>
class gFileObjTable : public gGlobalHash<cRef<gLineObjMap<T>>> {
public:
    using line_map = gLineObjMap<T>;

    void add(const gLoc& location, const T& object) {
        const gString& key = location.file().opath();
        cRef<line_map> lines;
        if (!this->find(key, lines)) {
            lines = new line_map;
            this->insert(key, lines);
        }
        lines->set(location.line(), object);
    }

    // The line map of a file, or null.
    cRef<line_map> file_map(const gString& opath) const {
        cRef<line_map> lines;
        this->find(opath, lines);
        return lines;
    }

    // The object at the first line L of a's file with lo <= L < hi (lo < L < hi when
    // exclusive), lo and hi the smaller and larger of the two lines.
    bool find_between(const gLoc& a, const gLoc& b, T& out, bool exclusive) const {
        cRef<line_map> lines = file_map(a.file().opath());
        return lines && find_between(*lines, a.line(), b.line(), out, exclusive);
    }
    // The same in one file's map, between lines a and b.
    static bool find_between(const line_map& lines, int a, int b, T& out, bool exclusive) {
        int lo = a < b ? a : b;
        int hi = a < b ? b : a;
        auto it = exclusive ? lines.upper_bound(lo) : lines.lower_bound(lo);
        if (it == lines.end() || it->first >= hi)
            return false;
        out = it->second;
        return true;
    }

    // Number of objects over all files.
    unsigned object_count() const {
        unsigned n = 0;
        for (auto it = this->begin(); it != this->end(); ++it)
            n += static_cast<unsigned>(it->value->size());
        return n;
    }
};

// The line map of one file in a table, looked up again only for another file, so that a
// file's path is hashed once rather than at every object. The map stays valid until the
// table is reset: its holder forgets it when it starts on a file.
template <class T>
class gFileLines {
public:
    using line_map = gLineObjMap<T>;

    explicit gFileLines(gFileObjTable<T>& table) : table_(table) {}

    // The file's map, or null when the table has none.
    const line_map* find(const gString& opath) {
        // An emptied table shows a reset that the holder missed.
        if (!known_ || opath != path_ || (lines_ && table_.size() == 0)) {
            lines_ = table_.file_map(opath);
            path_ = opath;
            known_ = true;
        }
        return lines_.get();
    }
    // The file's map, entered into the table first when it has none.
    line_map& get(const gString& opath) {
        if (!find(opath)) {
            lines_ = new line_map;
            table_.insert(opath, lines_);
        }
        return *lines_;
    }
    void forget() {
        known_ = false;
        lines_ = cRef<line_map>();
    }

private:
    gFileObjTable<T>& table_;
    gString path_;
    cRef<line_map> lines_;
    bool known_ = false;
};

// A list that is a global object: init does nothing, reset empties it.
template <class T>
class gGlobalList : public std::list<T>, public gGlobalObj {
public:
    gGlobalList() = default;
    gGlobalList(const gGlobalList&) = delete;
    gGlobalList& operator=(const gGlobalList&) = delete;

    void init() override {}
    void reset() override { this->clear(); }
};
