#include "rubrel/rubrelstream.h"

#include <string>

#include "outbase/output.h"
#include "rubrel/rtfloc.h"
#include "rubrel/symtables.h"

namespace {

bool is_control_word(const gRtfSDEntry& e) {
    return e.is_kind(RTF::entry_word);
}

bool only_white_space(const gString& text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            return false;
    return true;
}

}  // namespace

namespace {
constexpr std::size_t text_piece = 64 * 1024;
}

gRubrelStream::~gRubrelStream() {
    flush_window();
    write_text();
}

void gRubrelStream::flush_window() {
    while (!window_.empty())
        write_oldest();
}

void gRubrelStream::write_text() {
    if (text_.empty())
        return;
    std::ofstream::write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
}

int gRubrelStream::open(int mode, int flags) {
    text_.clear();
    return gOutStream::open(mode, flags);
}

void gRubrelStream::close() {
    flush_window();
    write_text();
    gOutStream::close();
    after_control_ = false;
}

void gRubrelStream::write_oldest() {
    cRef<gRtfSDEntry> e = window_.front();
    window_.pop_front();
    --pending_;
    --mark_;
    write_entry(*e);
}

void gRubrelStream::write_entry(const gRtfSDEntry& entry) {
    const bool control = is_control_word(entry) && entry.symbol() != RTF::cw_group_open &&
                         entry.symbol() != RTF::cw_group_close;
    if (after_control_ && !control)
        text_ += ' ';
    entry.write_to(text_);
    after_control_ = control;
    if (text_.size() >= text_piece)
        write_text();
}

void gRubrelStream::note(const gRtfSDEntry& entry) {
    if (is_control_word(entry)) {
        const int s = entry.symbol();
        if (s == RTF::cw_par || s == RTF::cw_line) {
            mark_ = static_cast<int>(pending_);
            return;
        }
        if (s == RTF::cw_trowd || s == RTF::cw_row ||
            RTF::word_class_of(s) == RTF::class_special)
            mark_ = -1;
    } else if (entry.is_kind(RTF::entry_text)) {
        if (!only_white_space(static_cast<const gTextEntry&>(entry).text()))
            mark_ = -1;
    } else if (entry.is_kind(RTF::entry_symbol)) {
        mark_ = -1;
    }
}

void gRubrelStream::push(const cRef<gRtfSDEntry>& entry) {
    if (!entry)
        return;
    if (is_control_word(*entry) && entry->symbol() == RTF::cw_cell && mark_ >= 0) {
        for (int before = mark_; before > 0; --before)
            write_oldest();
        window_.pop_front();  // the paragraph mark
        while (!window_.empty()) {
            cRef<gRtfSDEntry> e = window_.front();
            window_.pop_front();
            if (!(is_control_word(*e) && RTF::word_class_of(e->symbol()) == RTF::class_paragraph))
                write_entry(*e);
        }
        pending_ = 0;
        mark_ = -1;
    }
    note(*entry);
    window_.push_back(entry);
    ++pending_;
    while (pending_ > limit_)
        write_oldest();
}

gRubrelStream& operator<<(gRubrelStream& os, const gRtfSDParm& list) {
    for (const cRef<gRtfSDEntry>& e : list)
        os.push(e);
    return os;
}

void gRtfLoc::append_positions() {
    assign(RTF::current_location());
}

namespace RTF {

gString location_of(gOutput& output) {
    std::string in, in_line, ss, ss_line;
    try {
        in = output.infile();
    } catch (...) {
    }
    try {
        in_line = std::to_string(output.infile_line());
    } catch (...) {
    }
    try {
        ss = output.ssfile();
    } catch (...) {
    }
    try {
        ss_line = std::to_string(output.ssfile_line());
    } catch (...) {
    }
    std::string text;
    if (!ss.empty() || !ss_line.empty())
        text += ss + "(" + ss_line + ")\n";
    text += in + "(" + in_line + ")";
    return gString(text.c_str());
}

}  // namespace RTF
