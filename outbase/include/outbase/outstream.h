// The file stream every output target writes through: it knows its file name, creates the
// file's folder, and applies the overwrite rules, reporting each case.
#pragma once

#include <fstream>

#include "baslen/pathstring.h"
#include "platform/filewriter.h"

class gOutStream : public std::ofstream {
public:
    // Open modes: 0 and 1 overwrite an existing file with a note, 2 never writes over one
    // (and opens nothing), 3 overwrites and answers 1 when the file existed.
    enum { overwrite = 0, overwrite_note = 1, keep_existing = 2, ask_overwrite = 3 };
    // Open-mode bits as the stream library numbers them.
    enum { f_in = 0x01, f_out = 0x02, f_ate = 0x04, f_app = 0x08, f_trunc = 0x10,
           f_binary = 0x20 };
    // Answer of open on failure or refusal.
    static constexpr int failed = 2;

    // Out of line: a constructor inlined into a plug-in would be exported from it, and the
    // other plug-in's streams would take its table of methods and so its list of open files.
    gOutStream();
    explicit gOutStream(const gPathstring& file_name);
    gOutStream(const gOutStream&) = delete;
    gOutStream& operator=(const gOutStream&) = delete;
    ~gOutStream() override;

    // Opens the stored name for writing (the output bit is always added): 2 on failure or
    // refusal, otherwise the mode, or 1 for mode 3 when the file existed.
    virtual int open(int mode, int flags);
    virtual int open(const gString& file_name, int mode, int flags);
    // The file appears only when the close finds every write done: a failed write or close
    // is reported as "Cannot write to file: " with the system's reason, leaves no file, and
    // sets the fail state.
    // During a break (or while an exception unwinds) the file is abandoned instead: it was cut
    // short, and the earlier file under its name stays.
    virtual void close();
    // Closes the stream and removes its temporary file; the earlier file stays.
    void abandon();
    // Abandons every stream whose file is not yet in place: an output run that ends calls it,
    // so that nothing it left open is put in place later (by a destructor at exit).
    static void abandon_open();

    const gPathstring& name() const { return name_; }

private:
    void forget();

    gPathstring name_;
    platform::FileWriter writer_;
};
