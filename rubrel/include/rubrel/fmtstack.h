// The format stack of a writing processor: holds back opening braces until the group gets
// content, drops empty groups, and moves paragraph and section words out of open character
// groups, reopening those groups with their formatting before the next content.
#pragma once

#include <list>
#include <vector>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "rubrel/rtfsdentry.h"
#include "rubrel/symtables.h"

// One open group: the words that (re)open it (brace, destination word, character words).
class gRtfFmtStackEntry : public gRtfSDParm {
public:
    gRtfFmtStackEntry(int d, bool with_parent) : depth(d), close_with_parent(with_parent) {}
    ~gRtfFmtStackEntry() override = default;

    // Control words only.
    void record(const cRef<gRtfSDEntry>& word);

    int depth;
    // Closing this group also closes the one around it (a destination without its brace).
    bool close_with_parent;
};

class gRtfFmtStack : public cShared {
public:
    gRtfFmtStack() = default;
    virtual ~gRtfFmtStack() = default;

    // The entries to write in place of the control word. as_written, when given, is an
    // entry that writes the same as the word made of number and param, to stand for it.
    gRtfSDParm push_control_word(int number, const gString& param,
                                 const cRef<gRtfSDEntry>& as_written = cRef<gRtfSDEntry>());
    // The same, appended to out.
    void push_control_word(gRtfSDParm& out, int number, const gString& param,
                           const cRef<gRtfSDEntry>& as_written);
    // The openings and formatting still held back, to write before a text or symbol.
    gRtfSDParm pending_entries();
    void pending_entries(gRtfSDParm& out);
    // Back to the state of a new stack.
    void reset();

    int depth() const { return depth_; }
    bool pending_open() const { return pending_open_; }

private:
    using group_list = std::list<gRtfFmtStackEntry>;

    // Each appends what it gives to out.
    void take_pending(gRtfSDParm& out);
    cRef<gRtfSDEntry> open_group();
    void open_destination(gRtfSDParm& out, int number, const gString& param, bool with_parent);
    void close_to_mark(gRtfSDParm& out);

    // The braces it writes: nothing changes an entry once made, so one of each serves.
    const cRef<gRtfSDEntry> open_brace_{new gRtfEntry(RTF::cw_group_open)};
    const cRef<gRtfSDEntry> close_brace_{new gRtfEntry(RTF::cw_group_close)};
    group_list groups_;
    int depth_ = 0;
    bool pending_open_ = false;
    group_list::iterator written_up_to_ = groups_.end();
    std::vector<int> marks_{0};
};
