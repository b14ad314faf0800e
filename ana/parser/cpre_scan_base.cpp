/*
 * Supplies the state handling behind the C/C++ source preprocessor's rules: reading options,
 * settling the end of input, blanking comment frames and noting where documentation stands.
 * read_options() fetches the macro table and the frame characters that find_macro() and
 * write_frame_start() depend on. The methods that note directives and empty lines share
 * directive_seen_, code_seen_ and head_ended_ to decide where the file's head ends, and they put
 * their findings in global tables, not in the output.
 */
#include "cpre_scan_base.h"

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/setting.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cvop.h"

#include <algorithm>
#include <cctype>
#include <cstring>

cpre_scan_base::cpre_scan_base() : in_line_cmt(false), in_comment(false), macro_action(0) {}

cpre_scan_base::~cpre_scan_base() = default;

int cpre_scan_base::wrap() {
    // The file ends in a removed branch: what came after it is lost, so it is reported.
    if (skip_line > 0) {
        Msg::log(Msg::error, Ana::msg_conditional_not_closed, gString(),
                 gLoc(infile(), skip_line).make_string());
        skip_line = 0;
    }
    if (dir_comment_line > 0) {
        report_open_comment(dir_comment_line);
        dir_comment_line = 0;
    }
    // This has to be settled before the base class's wrap() runs. A line comment simply ends with
    // the input and gets its end marker, while a block comment is still open and goes to
    // close_open_comment().
    if (in_comment && in_line_cmt) {
        in_comment = false;
        pending_text.clear();
        pending_end = end_marker;
    } else if (in_comment) {
        in_comment = false;
        close_open_comment();
    }
    return gPreScanBase::wrap();
}

void cpre_scan_base::reset() {
    gPreScanBase::reset();
    block_by_opener = false;
    block_trailing = false;
    block_after_code = false;
    opener_left = 0;
    in_comment = false;
    skip_depth = 0;
    skip_line = 0;
    dir_comment_line = 0;
    if_lines.clear();
    directive_seen_ = false;
    code_seen_ = false;
    head_ended_ = false;
}

void cpre_scan_base::read_options() {
    gPreScanBase::read_options();
    cRef<cObj> table = Qapp::options / "cppmacros";
    if (!table || cat::is_void(table))
        macros = cRef<cObj>();
    else
        macros = table;
    read_string_option("cpp_frame", given_frame_);
    // For the given characters "*<", lt_frame_ becomes true and frame_chars keeps just "*", which
    // leaves "<" to opener_frame().
    lt_frame_ = given_frame_.contains('<');
    std::string frame = given_frame_.text();
    std::erase(frame, '<');
    frame_chars.assign(frame);
    read_string_option("cpp_line", line_chars);
}

std::optional<gCppMacro> cpre_scan_base::find_macro(const char* name) const {
    if (!macros)
        return std::nullopt;
    cRef<cObj> entry = setting_member(macros, name);
    gCppMacro m;
    if (!entry || !setting_value(entry, m))
        return std::nullopt;
    return m;
}

void cpre_scan_base::note_trailing_doc_comment(bool only_line) {
    g_trailing_doc_lines.add(gLoc(infile(), line()), 1);
    if (!only_line && g_trailing_doc_comments.empty())
        g_trailing_doc_comments.push_back(gLoc(infile(), line()));
}

namespace {

// Where a comment in a form that documents the element before it ("/**<", "///<", "//!<",
// "/*!<") opens in a directive's text, outside literals and other comments; null where none.
const char* member_comment_in(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\'') {
            const char quote = *p;
            for (++p; *p && *p != quote && *p != '\n'; ++p)
                if (*p == '\\' && p[1])
                    ++p;
            if (!*p)
                return nullptr;
            continue;
        }
        if (p[0] != '/' || (p[1] != '*' && p[1] != '/'))
            continue;
        if ((p[2] == '*' || p[2] == '!' || (p[1] == '/' && p[2] == '/')) && p[3] == '<')
            return p;
        if (p[1] == '/')
            return nullptr;
        const char* end = std::strstr(p + 2, "*/");
        if (!end)
            return nullptr;
        p = end + 1;
    }
    return nullptr;
}

}  // namespace

void cpre_scan_base::note_directive(const char* text) {
    const char* p = text;
    while (*p == '\r' || *p == ' ' || *p == '\t')
        ++p;
    if (*p == '#')
        ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The seventh character is tested so that a longer word such as "defined" does not count as
    // "define".
    const bool define = std::strncmp(p, "define", 6) == 0 &&
                        !(std::isalnum(static_cast<unsigned char>(p[6])) || p[6] == '_');
    if (define) {
        if (const char* at = member_comment_in(p)) {
            // The comment may stand on a continued line: two line breaks before it place it at
            // line() + 2.
            const int below = static_cast<int>(std::count(text, at, '\n'));
            g_macro_doc_comments.push_back(gLoc(infile(), line() + below));
        }
    }
    // The first directive ends the file's head: the comments before it are the file's.
    const int kind = (directive_seen_ || code_seen_ ? 0 : no_element_file_head) | (define ? no_element_macro : 0);
    directive_seen_ = true;
    if (kind != 0)
        g_no_element_lines.add(gLoc(infile(), line()), kind);
}

void cpre_scan_base::note_empty_line_after_comment() {
    if (directive_seen_ || code_seen_ || head_ended_)
        return;
    head_ended_ = true;
    g_no_element_lines.add(gLoc(infile(), line() + 1), no_element_head_blank);
}

void cpre_scan_base::note_leading_doc_comment() {
    g_leading_doc_lines.add(gLoc(infile(), line()), 1);
}

std::size_t cpre_scan_base::write_frame_start() {
    std::size_t i = 0;
    line_framed = false;
    for (; i < pending_text.size(); ++i) {
        const char c = pending_text[i];
        if (c == ' ' || c == '\t') {
            ECHO(c);
            continue;
        }
        // Asked for each non-blank character reached, because the call counts opener_left down.
        // For "*< Count" with opener_left 2 and "<" given as a frame, three blanks are written and
        // 3 is returned; line_framed stays false, since the opener's own characters do not set it.
        const bool own = opener_frame(c);
        if (!own && !is_frame_char(c))
            break;
        line_framed = line_framed || !own;
        ECHO(' ');
    }
    return i;
}
