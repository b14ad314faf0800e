// The file stream every output target writes through: it knows its file name, creates the
// file's folder, and applies the overwrite rules, reporting each case.
#pragma once

#include <fstream>

#include "baslen/pathstring.h"
#include "platform/filewriter.h"

// Passes every write on to the stream's file and keeps the reason of the first that failed: a
// stream keeps none, and a later try may find room again on a disk that was full.
class gFirstErrorBuf : public std::streambuf {
public:
    explicit gFirstErrorBuf(std::streambuf* to) : to_(to) {}
    int first_error() const { return first_error_; }
    void forget_error() { first_error_ = 0; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* s, std::streamsize n) override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    void keep(int err);

    std::streambuf* to_;
    int first_error_ = 0;
};

class gOutStream : public std::ofstream {
public:
    // Open modes: 0 and 1 overwrite an existing file with a note, 2 never writes over one
    // (and opens nothing), 3 overwrites and answers 1 when the file existed.
    enum { overwrite = 0, overwrite_note = 1, keep_existing = 2, ask_overwrite = 3 };
    // Open-mode bits as the stream library numbers them.
    enum { f_in = 0x01, f_out = 0x02, f_ate = 0x04, f_app = 0x08, f_trunc = 0x10,
           f_binary = 0x20 };
    // A file the user keeps (the new help map), not a generated one: written through a link
    // of the user's own or root's at its place, as a save is; another user's is refused.
    enum { f_users = 0x100 };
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

    // A file of the output run that could not be written, errno err: the first is kept with
    // its reason, the others counted, so that a full disk makes one line, not one per page.
    static void note_unwritten(const gString& file, int err);
    // Says the files noted since the last call in one ERROR 21 line: the first with its
    // reason, and how many were not written. An output run calls it before its summary and
    // at its end.
    static void report_unwritten();
    // How many files were noted since the last report.
    static long unwritten_count();

private:
    void forget();
    void report_failure(int err);

    gPathstring name_;
    platform::FileWriter writer_;
    gFirstErrorBuf errors_{std::ofstream::rdbuf()};
    bool overwrites_ = false;  // an earlier file stands under the name
};
