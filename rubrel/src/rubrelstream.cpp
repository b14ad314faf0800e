/*
 * Writes rubrel entries to an output file and drops a paragraph or line mark that turns out to
 * stand just before the end of a table cell. push() sorts each entry through effect_of(): a mark
 * and the harmless entries after it wait in held_, the rest goes on to write_entry(). That adds
 * text to text_, which write_text() sends to the file in pieces. Order matters on closing: held_
 * is emptied into text_ first, then text_ into the file. Positions for messages are also put
 * together here.
 */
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

// Takes the same two steps as close(), so entries still held are not lost. After a close() both
// buffers are empty and nothing is written twice.
gRubrelStream::~gRubrelStream() {
    flush_window();
    write_text();
}

void gRubrelStream::flush_window() {
    for (const cRef<gRtfSDEntry>& e : held_)
        write_entry(*e);
    held_.clear();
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

void gRubrelStream::write_entry(const gRtfSDEntry& entry) {
    const bool control = is_control_word(entry) && entry.symbol() != RTF::cw_group_open &&
                         entry.symbol() != RTF::cw_group_close;
    // The space ends the word before it: \par followed by the text a would otherwise read as
    // \para. Between two control words the backslash of the second does that.
    if (after_control_ && !control)
        text_ += ' ';
    entry.write_to(text_);
    after_control_ = control;
    if (text_.size() >= text_piece)
        write_text();
}

gRubrelStream::effect gRubrelStream::effect_of(const gRtfSDEntry& entry) {
    if (is_control_word(entry)) {
        const int s = entry.symbol();
        if (s == RTF::cw_par || s == RTF::cw_line)
            return effect::mark;
        if (s == RTF::cw_trowd || s == RTF::cw_row ||
            RTF::word_class_of(s) == RTF::class_special)
            return effect::ends_hold;
    } else if (entry.is_kind(RTF::entry_text)) {
        if (!only_white_space(static_cast<const gTextEntry&>(entry).text()))
            return effect::ends_hold;
    } else if (entry.is_kind(RTF::entry_symbol)) {
        return effect::ends_hold;
    }
    return effect::keeps_mark;
}

void gRubrelStream::push(const cRef<gRtfSDEntry>& entry) {
    if (!entry)
        return;
    // For \par, \pard, a blank text and \cell, only the blank and \cell are written.
    if (!held_.empty() && is_control_word(*entry) && entry->symbol() == RTF::cw_cell) {
        // The mark goes, and so do the paragraph words after it.
        for (std::size_t i = 1; i < held_.size(); ++i) {
            const gRtfSDEntry& e = *held_[i];
            if (!(is_control_word(e) && RTF::word_class_of(e.symbol()) == RTF::class_paragraph))
                write_entry(e);
        }
        held_.clear();
    }
    // Only the latest mark can still go: what came before it is written as it is.
    switch (effect_of(*entry)) {
    case effect::mark:
        flush_window();
        held_.push_back(entry);
        return;
    case effect::ends_hold:
        flush_window();
        break;
    case effect::keeps_mark:
        if (!held_.empty()) {
            held_.push_back(entry);
            // A mark among the latest limit_ entries only.
            if (held_.size() > limit_)
                flush_window();
            return;
        }
        break;
    }
    write_entry(*entry);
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

// Each value has its own try, so one that cannot be had stays empty and the others still appear.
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
