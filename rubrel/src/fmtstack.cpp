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

gRtfSDParm gRtfFmtStack::take_pending() {
    gRtfSDParm out;
    for (auto it = written_up_to_; it != groups_.end(); ++it)
        append(out, *it);
    written_up_to_ = groups_.end();
    return out;
}

cRef<gRtfSDEntry> gRtfFmtStack::open_group() {
    ++depth_;
    groups_.emplace_back(depth_, false);
    groups_.back().record(word(RTF::cw_group_open));
    pending_open_ = false;
    return word(RTF::cw_group_open);
}

gRtfSDParm gRtfFmtStack::pending_entries() {
    gRtfSDParm out = take_pending();
    if (pending_open_)
        out.push_back(open_group());
    return out;
}

gRtfSDParm gRtfFmtStack::open_destination(int number, const gString& param, bool with_parent) {
    ++depth_;
    groups_.emplace_back(depth_, with_parent);
    gRtfFmtStackEntry& g = groups_.back();
    g.record(word(RTF::cw_group_open));
    g.record(word(number, param));
    pending_open_ = false;
    gRtfSDParm out;
    for (const cRef<gRtfSDEntry>& e : g)
        out.push_back(e->clone());
    return out;
}

gRtfSDParm gRtfFmtStack::close_to_mark() {
    const int d = marks_.back();
    auto start = groups_.begin();
    if (d > 0 && d <= static_cast<int>(groups_.size()))
        start = std::next(groups_.begin(), d);
    gRtfSDParm out;
    for (auto it = start; it != written_up_to_ && it != groups_.end(); ++it)
        out.push_back(word(RTF::cw_group_close));
    written_up_to_ = start;
    return out;
}

gRtfSDParm gRtfFmtStack::push_control_word(int number, const gString& param,
                                           const cRef<gRtfSDEntry>& as_written) {
    const int c = RTF::word_class_of(number);
    // Nothing changes an entry once made: one serves every place the word is written.
    const auto the_word = [&] { return as_written ? as_written : word(number, param); };
    gRtfSDParm out;
    if (c == RTF::class_destination) {
        const bool with_parent = !pending_open_;
        if (with_parent) {
            Msg::log(Msg::error, RTF::msg_destination_first, RTF::keyword(number), gRtfLoc());
            Msg::log(Msg::error_detail,
                     depth_ == 0 ? RTF::msg_no_correction : RTF::msg_trying_correction);
        }
        out = take_pending();
        append(out, open_destination(number, param, with_parent));
        marks_.push_back(depth_);
        written_up_to_ = groups_.end();
        return out;
    }
    if (c == RTF::class_special) {
        out = pending_entries();
        out.push_back(the_word());
        return out;
    }
    const bool open = number == RTF::cw_group_open;
    const bool close = number == RTF::cw_group_close;
    if (!pending_open_ && depth_ <= 0 && (open || close)) {
        if (open)
            pending_open_ = true;
        else
            Msg::log(Msg::error, RTF::msg_unbalanced_braces, gString(), gRtfLoc());
        return out;
    }
    const bool document_level = !pending_open_ && depth_ <= 0;
    if (!document_level && (c == RTF::class_section || c == RTF::class_paragraph)) {
        out = close_to_mark();
        out.push_back(the_word());
        return out;
    }
    if (!document_level && c == RTF::class_character) {
        out = take_pending();
        if (pending_open_)
            out.push_back(open_group());
        out.push_back(the_word());
        if (!groups_.empty())
            groups_.back().record(the_word());
        return out;
    }
    if (close) {
        if (pending_open_) {
            pending_open_ = false;
            return out;
        }
        --depth_;
        if (groups_.empty())
            return out;
        auto innermost = std::prev(groups_.end());
        if (written_up_to_ == groups_.end())
            out.push_back(word(RTF::cw_group_close));
        else if (written_up_to_ == innermost)
            written_up_to_ = groups_.end();
        const bool closing_parent = groups_.size() >= 2 && innermost->close_with_parent;
        if (depth_ + 1 == marks_.back() && marks_.size() > 1) {
            marks_.pop_back();
            written_up_to_ = groups_.end();
        }
        groups_.pop_back();
        if (closing_parent)
            append(out, push_control_word(RTF::cw_group_close, gString()));
        return out;
    }
    if (open) {
        out = take_pending();
        if (pending_open_)
            out.push_back(open_group());
        pending_open_ = true;
        return out;
    }
    out = take_pending();
    if (pending_open_)
        out.push_back(open_group());
    out.push_back(the_word());
    return out;
}
