// The RTF output stream: takes style-definition entries, keeps a window of the latest ones
// so that a paragraph mark right before a table cell mark can be dropped, and writes the
// blanks that end control words.
#pragma once

#include <deque>
#include <string>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "outbase/outstream.h"
#include "rubrel/rtfsdentry.h"

class gOutput;

class gRubrelStream : public gOutStream {
public:
    gRubrelStream() = default;
    ~gRubrelStream() override;

    // Takes one entry; entries reach the file when they leave the window.
    void push(const cRef<gRtfSDEntry>& entry);
    // A new file starts with nothing held from an earlier one.
    int open(int mode, int flags) override;
    using gOutStream::open;
    // Writes the window, then closes the file.
    void close() override;

    // Entries not yet written, oldest first.
    const std::deque<cRef<gRtfSDEntry>>& window() const { return window_; }

private:
    void note(const gRtfSDEntry& entry);
    void write_oldest();
    void write_entry(const gRtfSDEntry& entry);
    void flush_window();
    void write_text();

    // What left the window, written to the file in large pieces: an entry is mostly a few
    // characters.
    std::string text_;

    std::deque<cRef<gRtfSDEntry>> window_;
    unsigned pending_ = 0;
    const unsigned limit_ = 40;
    int mark_ = -1;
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
