// Text-mode reading as the system's files expect it: line ends may be CRLF or LF.
#pragma once

#include <cstdio>

namespace platform {

// Opens path for reading; the stream drops a CR that comes right before an LF and skips a
// UTF-8 byte-order mark at the start. Null when the file cannot be opened. Close it with
// fclose.
FILE* open_text_read(const char* path);

}  // namespace platform
