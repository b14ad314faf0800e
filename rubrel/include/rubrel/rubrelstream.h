// The RTF output stream: takes style-definition entries, holds back a paragraph mark among
// the latest ones so that it can be dropped right before a table cell mark, and writes the
// blanks that end control words.
#pragma once

#include <string>
#include <vector>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "outbase/outstream.h"
#include "rubrel/rtfsdentry.h"

class gOutput;

class gRubrelStream : public gOutStream {
public:
    gRubrelStream() = default;
    ~gRubrelStream() override;

    // Takes one entry. It is written at once, unless a paragraph mark among the latest
    // limit_ entries, with nothing after it that a cell mark would keep it for, holds it back.
    void push(const cRef<gRtfSDEntry>& entry);
    // A new file starts with nothing held from an earlier one.
    int open(int mode, int flags) override;
    using gOutStream::open;
    // Writes the window, then closes the file.
    void close() override;

    // Entries not yet written, oldest first: the paragraph mark held back and what followed.
    const std::vector<cRef<gRtfSDEntry>>& window() const { return held_; }

private:
    // What an entry does to a held paragraph mark.
    enum class effect { mark, keeps_mark, ends_hold };
    static effect effect_of(const gRtfSDEntry& entry);
    void write_entry(const gRtfSDEntry& entry);
    void flush_window();
    void write_text();

    // What left the window, written to the file in large pieces: an entry is mostly a few
    // characters.
    std::string text_;

    // The held paragraph mark first, then the entries after it; empty while none is held.
    std::vector<cRef<gRtfSDEntry>> held_;
    static constexpr std::size_t limit_ = 40;
    bool after_control_ = false;
};

gRubrelStream& operator<<(gRubrelStream& os, const gRtfSDParm& list);

// The location text of reports: the script position on a first line when known, then the
// input position, each as "file(line)".
class gRtfLoc : public gString {
public:
    gRtfLoc() { append_positions(); }
    // The current location (RTF::current_location).
    void append_positions();
};

namespace RTF {
// The location text of an output's current positions; a position the output cannot give
// stays empty.
gString location_of(gOutput& output);
}  // namespace RTF
