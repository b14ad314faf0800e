// Reading the files the program is given: only regular files, up to a size limit, with line
// ends that may be LF, CRLF or CR.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// The largest file read: 1 GiB. A larger one is refused with EFBIG, and so is a file whose
// size the system does not tell (those of /proc) once more than this came from it.
inline constexpr long long max_read_size = 1LL << 30;

// Opens path for reading when it is a regular file (a folder, a device or a FIFO could never
// end or block for ever) no larger than max_read_size; null with errno set otherwise (EINVAL
// for what is no regular file). Reads past max_read_size fail with EFBIG. Below the held
// output folder the file is reached through it (open_beneath): a link fails with ELOOP, a
// mount with EXDEV, another user's file with EPERM.
FILE* open_regular_read(const char* path);

// The descriptor that open_regular_read reads through, for a reader of its own, which keeps
// to max_read_size itself; -1 with errno set.
int open_regular(const char* path);

// The line-end rule of the text readers: the first line end decides. Where it is a lone CR
// (old Macintosh files) every lone CR ends a line; elsewhere a lone CR is text. An LF, alone or
// after a CR, always ends one.
class LineEnds {
public:
    // A line end met in reading order, an LF (or CRLF), or with lone_cr a CR that no LF
    // follows: whether it ends a line.
    bool ends_line(bool lone_cr) {
        if (first_ == First::undecided)
            first_ = lone_cr ? First::cr : First::lf;
        return !lone_cr || first_ == First::cr;
    }
    bool decided() const { return first_ != First::undecided; }

private:
    enum class First { undecided, lf, cr } first_ = First::undecided;
};

// Opens path for reading as open_regular_read does; the stream drops a CR that comes right
// before an LF and skips a UTF-8 byte-order mark at the start. A lone CR becomes an LF where
// it ends a line by LineEnds, elsewhere it is text. Null when the file cannot be opened or is
// no regular file. Close it with fclose. A read error sets the stream's error flag with errno
// telling why.
FILE* open_text_read(const char* path);

// The line-end rule for a text read whole: where its first line end is a lone CR, every lone
// CR becomes an LF, byte for byte, so that positions keep; elsewhere the text is left as it
// is (a lone CR there is text, which each reader takes as white space).
void lone_cr_line_ends(std::string& text);

// The whole of path, opened as open_regular_read does, into text: 0, or the errno of what
// failed (ECANCELED when the read stop was set meanwhile).
int read_regular_file(const char* path, std::string& text);

// As read_regular_file, from the file opened as fd (from its current offset), which stays
// open.
int read_opened_file(int fd, std::string& text);

// A test that, once true, makes read_regular_file give up: the program's break.
void set_read_stop(bool (*stop)());

// Why a read or write failed, for a message: what a refusal below the held folder met (the
// link, the mount point, the other user's file), "not a regular file" for EINVAL, else the
// system's reason.
std::string read_error_text(int err);

}  // namespace platform
