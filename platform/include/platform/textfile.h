// Text-mode reading as the system's files expect it: line ends may be CRLF or LF.
#pragma once

#include <cstdio>

namespace platform {

// Opens path for reading when it is a regular file (a folder, a device or a FIFO could never
// end or block for ever); null with errno set otherwise.
FILE* open_regular_read(const char* path);

// Opens path for reading as open_regular_read does; the stream drops a CR that comes right
// before an LF and skips a UTF-8 byte-order mark at the start. Null when the file cannot be
// opened or is no regular file. Close it with fclose.
FILE* open_text_read(const char* path);

}  // namespace platform
