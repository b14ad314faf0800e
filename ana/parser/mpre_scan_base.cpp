#include "mpre_scan_base.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "ana/setting.h"
#include "ana/stages.h"
#include "baslen/messages.h"
#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "baslen/gexception.h"
#include "baslen/srcfile.h"
#include "platform/openat.h"
#include "platform/textfile.h"

int mpre_scan_base::name_length(const char* directive) {
    const char* name = directive + std::strspn(directive, " \t");
    const char* end = std::strchr(name + 1, *name == '<' ? '>' : '"');
    return static_cast<int>(end + 1 - directive);
}

void mpre_scan_base::include_file(const char* directive, int length, int next_line, bool line_ends) {
    const bool after_cr = std::exchange(include_after_cr, false);
    if (std::memchr(directive, '\0', static_cast<std::size_t>(length))) {
        error(Msg::error, Baslen::msg_syntax_error, gString(shown_nul(directive, length)));
        if (line_ends)
            ECHO('\n');
        return;
    }
    std::string name(directive, static_cast<std::size_t>(length));
    name.erase(0, name.find_first_not_of(" \t"));
    gPathstring path(name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string());
    path.normalize();
    // Beside the script that names it, whatever the working folder; without an input file
    // the script of the project, found from the project's folder.
    std::string script = infile().path();
    if (script.empty()) {
        setting_value(Qapp::options / "qlk_file", script);
        Qapp::make_absolute_qlp(script);
    }
    path.make_absolute(gPathstring(script).dir_name());

    std::unique_ptr<FILE, int (*)(FILE*)> in(gSrcFile(path).open_read_text(), &std::fclose);
    if (!in) {
        const int err = errno;
        error(Msg::error, Baslen::msg_cannot_read, gSrcFile::failed_read(path, err));
        // An include that is not there is an error of the script; one that is there (or a
        // link to it) and cannot be read leaves out part of the manual: the run has failed.
        struct stat st;
        if ((err != ENOENT && err != ENOTDIR) || platform::lstat_at(path, st) == 0)
            note_input_unread(Baslen::msg_cannot_read.text + gSrcFile::failed_read(path, err));
        if (line_ends)
            ECHO('\n');
        return;
    }
    // A line marker starts its line.
    if (after_cr)
        ECHO('\n');
    ECHO("#line 1 \"" + path + "\"\n");
    // Copied as it stands: directives and comments of an included file stay. A break, a
    // read that fails and a copy grown past what the parser reads end the run here, as soon
    // as they happen: a copy cut short would parse as a different script.
    char block[8192];
    std::size_t n;
    // A zero byte is a lexical error of the script, as in the script itself: an include full
    // of them (a binary file, one without end) is given up here, not after 1 GiB of copy.
    long zeros = 0;
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
        check_break();
        zeros += std::count(block, block + n, '\0');
        if (zeros > lexical_error_bound)
            throw gExcFatalErr(Baslen::txt_lexical_error_bound + mString(lexical_error_bound) +
                                   " in file: ",
                               path + Baslen::txt_rest_not_read);
        ECHO(std::string(block, n));
        if (const long at = std::ftell(outstream()); at > platform::max_read_size)
            throw gExcFatalErr(Baslen::txt_cannot_read, gSrcFile::failed_read(path, EFBIG));
    }
    const int err = errno;
    check_break();
    if (std::ferror(in.get()))
        throw gExcFatalErr(Baslen::txt_cannot_read, gSrcFile::failed_read(path, err));
    ECHO("#line " + std::to_string(next_line) + " \"" + infile().path() + "\"\n");
}
