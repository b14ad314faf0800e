/*
 * Turns a run of RTF control words into balanced output, holding a group's brace back until
 * something is written inside it. push_control_word sorts each word by class and appends entries
 * to out. groups_ keeps the open groups with their character words, written_up_to_ marks the first
 * one not open in the output, and marks_ holds the depths of open destinations above a base of 0.
 * Section and paragraph words close groups down to the last mark; take_pending later opens them
 * again with the recorded words.
 */
#include "rubrel/fmtstack.h"

#include <iterator>

#include "baslen/msg.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/rubrelstream.h"
#include "rubrel/symtables.h"

namespace {

cRef<gRtfSDEntry> word(int number, const gString& param = gString()) {
    return new gRtfEntry(number, param);
}

void append(gRtfSDParm& to, const gRtfSDParm& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void gRtfFmtStackEntry::record(const cRef<gRtfSDEntry>& w) {
    if (w && w->is_kind(RTF::entry_word))
        push_back(w);
}

void gRtfFmtStack::reset() {
    groups_.clear();
    depth_ = 0;
    pending_open_ = false;
    written_up_to_ = groups_.end();
    marks_.assign(1, 0);
}

void gRtfFmtStack::take_pending(gRtfSDParm& out) {
    // Outer groups go first, each with all it has recorded. The mark then moves to the end, so a
    // second call adds nothing.
    for (auto it = written_up_to_; it != groups_.end(); ++it)
        append(out, *it);
    written_up_to_ = groups_.end();
}

cRef<gRtfSDEntry> gRtfFmtStack::open_group() {
    ++depth_;
    groups_.emplace_back(depth_, false);
    groups_.back().record(open_brace_);
    pending_open_ = false;
    return open_brace_;
}

gRtfSDParm gRtfFmtStack::pending_entries() {
    gRtfSDParm out;
    pending_entries(out);
    return out;
}

void gRtfFmtStack::pending_entries(gRtfSDParm& out) {
    take_pending(out);
    if (pending_open_)
        out.push_back(open_group());
}

void gRtfFmtStack::open_destination(gRtfSDParm& out, int number, const gString& param,
                                    bool with_parent) {
    ++depth_;
    groups_.emplace_back(depth_, with_parent);
    gRtfFmtStackEntry& g = groups_.back();
    g.record(open_brace_);
    g.record(word(number, param));
    pending_open_ = false;
    for (const cRef<gRtfSDEntry>& e : g)
        out.push_back(e->clone());
}

void gRtfFmtStack::close_to_mark(gRtfSDParm& out) {
    // The groups stay on the stack and merely count as unwritten again. With a destination at
    // depth 1 and two written groups inside it, two closing braces go out and the mark moves to
    // the second group, so the next take_pending reopens both.
    const int d = marks_.back();
    auto start = groups_.begin();
    if (d > 0 && d <= static_cast<int>(groups_.size()))
        start = std::next(groups_.begin(), d);
    for (auto it = start; it != written_up_to_ && it != groups_.end(); ++it)
        out.push_back(close_brace_);
    written_up_to_ = start;
}

gRtfSDParm gRtfFmtStack::push_control_word(int number, const gString& param,
                                           const cRef<gRtfSDEntry>& as_written) {
    gRtfSDParm out;
    push_control_word(out, number, param, as_written);
    return out;
}

void gRtfFmtStack::push_control_word(gRtfSDParm& out, int number, const gString& param,
                                     const cRef<gRtfSDEntry>& as_written) {
    const int c = RTF::word_class_of(number);
    // Nothing changes an entry once made: one serves every place the word is written.
    const auto the_word = [&] { return as_written ? as_written : word(number, param); };
    if (c == RTF::class_destination) {
        // A destination word belongs right after an opening brace. If none is pending, the word
        // gets a group of its own, flagged so that closing it also closes the group around it.
        const bool with_parent = !pending_open_;
        if (with_parent) {
            Msg::log(Msg::error, RTF::msg_destination_first, RTF::keyword(number), gRtfLoc());
            Msg::log(Msg::error_detail,
                     depth_ == 0 ? RTF::msg_no_correction : RTF::msg_trying_correction);
        }
        take_pending(out);
        open_destination(out, number, param, with_parent);
        marks_.push_back(depth_);
        written_up_to_ = groups_.end();
        return;
    }
    if (c == RTF::class_special) {
        pending_entries(out);
        out.push_back(the_word());
        return;
    }
    const bool open = number == RTF::cw_group_open;
    const bool close = number == RTF::cw_group_close;
    if (!pending_open_ && depth_ <= 0 && (open || close)) {
        if (open)
            pending_open_ = true;
        else
            Msg::log(Msg::error, RTF::msg_unbalanced_braces, gString(), gRtfLoc());
        return;
    }
    const bool document_level = !pending_open_ && depth_ <= 0;
    if (!document_level && (c == RTF::class_section || c == RTF::class_paragraph)) {
        close_to_mark(out);
        out.push_back(the_word());
        return;
    }
    if (!document_level && c == RTF::class_character) {
        take_pending(out);
        if (pending_open_)
            out.push_back(open_group());
        out.push_back(the_word());
        // Recorded as well as written, so that the formatting comes back when the group is
        // reopened after a paragraph word.
        if (!groups_.empty())
            groups_.back().record(the_word());
        return;
    }
    if (close) {
        // An opening brace still held back is simply forgotten, so an empty group writes nothing.
        if (pending_open_) {
            pending_open_ = false;
            return;
        }
        --depth_;
        if (groups_.empty())
            return;
        auto innermost = std::prev(groups_.end());
        // Only a group open in the output needs a closing brace. If the mark stands on this group,
        // it must move off before pop_back removes the element.
        if (written_up_to_ == groups_.end())
            out.push_back(close_brace_);
        else if (written_up_to_ == innermost)
            written_up_to_ = groups_.end();
        const bool closing_parent = groups_.size() >= 2 && innermost->close_with_parent;
        if (depth_ + 1 == marks_.back() && marks_.size() > 1) {
            marks_.pop_back();
            written_up_to_ = groups_.end();
        }
        groups_.pop_back();
        if (closing_parent)
            push_control_word(out, RTF::cw_group_close, gString(), cRef<gRtfSDEntry>());
        return;
    }
    if (open) {
        take_pending(out);
        if (pending_open_)
            out.push_back(open_group());
        pending_open_ = true;
        return;
    }
    take_pending(out);
    if (pending_open_)
        out.push_back(open_group());
    out.push_back(the_word());
}
