// Declaration scanners whose values of the text-collecting mode can go into one text instead
// of becoming token values, so that collected text costs no allocation.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "baslen/parse.h"

// The scanner's text-collecting mode (1) for the time of one collection, also when it throws.
class gScanTextMode {
public:
    explicit gScanTextMode(gScanBase* s) : s_(s) { s_->mode(1); }
    ~gScanTextMode() { s_->mode(0); }
    gScanTextMode(const gScanTextMode&) = delete;
    gScanTextMode& operator=(const gScanTextMode&) = delete;

private:
    gScanBase* s_;
};

// Derived has a static set_word(const char*) that stores a token value (and one taking a
// std::string&& when set_value is given one).
template <class Derived>
class gCollectingScan : public gScanBase {
public:
    // Opens a collection of the text-collecting mode's values into sink (null drops them).
    void open_collection(std::string* sink) {
        sink_ = sink;
        collecting_ = true;
    }
    void close_collection() {
        sink_ = nullptr;
        collecting_ = false;
    }

protected:
    void set_value(const char* text) {
        if (collecting_ && mode() == 1) {
            if (sink_)
                sink_->append(text);
            return;
        }
        Derived::set_word(text);
    }
    void set_value(std::string&& text) {
        if (collecting_ && mode() == 1) {
            if (sink_)
                sink_->append(text);
            return;
        }
        Derived::set_word(std::move(text));
    }
    // True while values go into a collection, where only their text counts.
    bool collecting_text() const { return collecting_ && mode() == 1; }
    // The first n characters of text as a collected value.
    void collect(const char* text, std::size_t n) {
        if (sink_)
            sink_->append(text, n);
    }
    // A value only in the text-collecting mode.
    void text_value(const char* text) {
        if (mode() == 1)
            set_value(text);
    }

private:
    std::string* sink_ = nullptr;
    bool collecting_ = false;
};

// The scanner's flag for comments inside a body, set for the time of one skip and put back as
// it was, also when the skip throws.
template <class Scan>
class gScanInBody {
public:
    gScanInBody(gScanBase* s, bool on) : scan_(static_cast<Scan*>(s)), was_(scan_->in_body) {
        scan_->in_body = on;
    }
    ~gScanInBody() { scan_->in_body = was_; }
    void set(bool on) { scan_->in_body = on; }
    gScanInBody(const gScanInBody&) = delete;
    gScanInBody& operator=(const gScanInBody&) = delete;

private:
    Scan* scan_;
    bool was_;
};

// The text-collecting mode with the scanner's values going into one text (or nowhere), for
// the time of one collection, also when it throws.
template <class Scan>
class gTextCollection {
public:
    gTextCollection(gScanBase* s, std::string* sink) : mode_(s), scan_(static_cast<Scan*>(s)) {
        scan_->open_collection(sink);
    }
    ~gTextCollection() { scan_->close_collection(); }
    gTextCollection(const gTextCollection&) = delete;
    gTextCollection& operator=(const gTextCollection&) = delete;

private:
    gScanTextMode mode_;
    Scan* scan_;
};
