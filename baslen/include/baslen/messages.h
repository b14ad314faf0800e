// The utility library's own numbered messages and fixed texts. Each translation unit holds
// its own copies, so they can be used during static initialisation.
#pragma once

#include <cstring>

#include "baslen/gmessage.h"
#include "baslen/gstring.h"
#include "platform/heldfolder.h"

namespace Baslen {

inline const gMessage msg_lex_error(10, "Lexical error with character: ");
inline const gMessage msg_syntax_error(11, "Syntax error with token: ");
inline const gMessage msg_cannot_read(20, "Cannot read from file: ");
inline const gMessage msg_cannot_write(21, "Cannot write to file: ");
inline const gMessage msg_cannot_close(22, "Cannot close file: ");
inline const gMessage msg_cannot_remove(23, "Cannot remove file: ");
// A folder that is there but could not be listed (no descriptor left, no permission...).
inline const gMessage msg_cannot_list(24, "Cannot read folder: ");
// The output framework's: a folder for a file of the output could not be made. Here, so that
// what watches a run's log knows it too.
inline const gMessage msg_cannot_mkdir(1924, "Cannot create folder: ");
// The output framework's too: a help map that could not be read leaves the help ids wrong.
inline const gMessage msg_hm_read_error(1935, "Error reading HM file ");

inline const gString txt_internal_error_head(
    "INTERNAL ERROR: Please send the following message to the authors:\n    ");
// The words of the message types 7, 5, 6, 4, 3, 2, 1 and 0.
inline const gString txt_word_error("ERROR");
inline const gString txt_word_error_detail("    ");
inline const gString txt_word_doc_error("DOC ERROR");
inline const gString txt_word_warning("WARNING");
inline const gString txt_word_info_detail("    ");
inline const gString txt_word_status("\nSTATUS");
inline const gString txt_word_info("INFO");
inline const gString txt_word_plain("  ");
inline const gString txt_errors(" error(s)");
inline const gString txt_warnings(" warning(s)");
inline const gString txt_time_format("%m/%d/%Y %H:%M:%S");
inline const gString txt_exception("Exception");
inline const gString txt_exception_head("Exception: ");
inline const gString txt_invalid_value("Invalid value: ");
inline const gString txt_err_max("Maximum error count reached: ");
inline const gString txt_lexical_error_bound("More lexical errors than ");
inline const gString txt_rest_not_read(": the rest of the file is not read");
inline const gString txt_fatal_error("FATAL ERROR: ");
inline const gString txt_cannot_read("Cannot read from file: ");
inline const gString txt_internal_error(" INTERNAL ERROR: ");
inline const gString txt_invalid_index("Invalid index: ");
inline const gString txt_user_break("User aborted program.");
inline const gString txt_token_overflow("Token buffer overflow in the scanner");
inline const gString txt_pushback_overflow("Push-back buffer overflow in the scanner");
inline const gString txt_stack_overflow("Stack overflow in the parser");
inline const gString txt_unexpected_type("Unexpected Msg::type");
inline const gString txt_no_folder("Folder does not exist: ");
// Why a file whose name leads out of the output folder is not written.
inline const gString txt_leads_outside("the name leads out of the output folder");

// A file named with the reason for a failed read or write: "path (reason)", where the reason
// names the link or mount met below the output folder, else the system's; the path alone
// when err is 0.
inline gString with_reason(const gString& path, int err) {
    if (err == 0)
        return path;
    const std::string why = platform::refusal_text(err);
    return gString(path + " (" + (why.empty() ? std::strerror(err) : why.c_str()) + ")");
}

// A file named with a reason of the program's own: "path (why)".
inline gString with_reason(const gString& path, const std::string& why) {
    return gString(path + " (" + why + ")");
}

}  // namespace Baslen
