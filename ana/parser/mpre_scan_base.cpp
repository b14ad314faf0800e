#include "mpre_scan_base.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ana/setting.h"
#include "baslen/messages.h"
#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"

void mpre_scan_base::include_file(const char* directive, int length, int next_line) {
    if (std::memchr(directive, '\0', static_cast<std::size_t>(length))) {
        error(Msg::error, Baslen::msg_syntax_error, gString(shown_nul(directive, length)));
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
        error(Msg::error, Baslen::msg_cannot_read, path);
        ECHO('\n');
        return;
    }
    ECHO("#line 1 \"" + path + "\"\n");
    // Copied as it stands: directives and comments of an included file stay. A break stops
    // the copy; the run ends at its next check.
    char block[8192];
    std::size_t n;
    while (!Qapp::user_break && (n = std::fread(block, 1, sizeof block, in.get())) > 0)
        ECHO(std::string(block, n));
    ECHO("#line " + std::to_string(next_line) + " \"" + infile().path() + "\"\n");
}
