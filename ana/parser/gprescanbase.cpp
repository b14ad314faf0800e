#include "gprescanbase.h"

#include "ana/anamsg.h"
#include "ana/setting.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"

namespace {

template <class T>
void read_ana_option(const char* key, T& value) {
    setting_value(setting_member(Qapp::options / "ana", key), value);
}

}  // namespace

gPreScanBase::gPreScanBase() : spt_2star(false), spt_3slash(false) {
    // Only this class's version exists while the base is being built.
    gPreScanBase::read_options();
}

gPreScanBase::~gPreScanBase() = default;

void gFrameEscape::append(std::string& out, const char* s, std::size_t n) {
    static constexpr char word[] = "@_ql";
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[i];
        out += c;
        if (c == word[matched_]) {
            if (++matched_ == 4) {
                out += 'q';
                matched_ = 0;
            }
        } else {
            matched_ = c == '@' ? 1 : 0;
        }
    }
}

gString frame_unescaped(const gString& text) {
    gString out(text);
    for (std::size_t at = out.find("@_qlq"); at != std::string::npos; at = out.find("@_qlq", at + 4))
        out.erase(at + 4, 1);
    return out;
}

void gPreScanBase::echo_escaped(const char* s, std::size_t n) {
    escaped_.clear();
    escape_.append(escaped_, s, n);
    gScanBase::ECHO(escaped_);
}

void gPreScanBase::write_echoed(const char* s, std::size_t n) {
    if (escape_.idle() && !std::memchr(s, '@', n))
        gScanBase::write_echoed(s, n);
    else
        echo_escaped(s, n);
}

// Most text holds no "@": it goes as it is.
void gPreScanBase::ECHO(char c) {
    if (raw_ || (escape_.idle() && c != '@'))
        gScanBase::ECHO(c);
    else
        echo_escaped(&c, 1);
}

void gPreScanBase::ECHO(const char* s) {
    if (!s)
        return;
    if (raw_ || (escape_.idle() && !std::strchr(s, '@')))
        gScanBase::ECHO(s);
    else
        echo_escaped(s, std::strlen(s));
}

void gPreScanBase::ECHO(const std::string& s) {
    if (raw_ || (escape_.idle() && s.find('@') == std::string::npos))
        gScanBase::ECHO(s);
    else
        echo_escaped(s.data(), s.size());
}

int gPreScanBase::wrap() {
    write_pending_end();
    ECHO(pending_text.c_str());
    pending_text.clear();
    return 1;
}

void gPreScanBase::close_open_comment() {
    Msg::log(Msg::error, Ana::msg_comment_not_closed, gString(),
             gLoc(infile(), comment_line).make_string());
    pending_text.clear();
    pending_end = end_marker;
}

void gPreScanBase::reset() {
    gScanBase::reset();
    comment_line = 0;
    read_options();
    pending_end.clear();
    pending_text.clear();
}

void gPreScanBase::read_options() {
    read_ana_option("spt_2star", spt_2star);
    read_ana_option("spt_3slash", spt_3slash);
}

void gPreCharSet::assign(const std::string& text) {
    text_ = text;
    in_.fill(false);
    for (char c : text_)
        in_[static_cast<unsigned char>(c)] = true;
    stop_ = in_;
    stop_[0] = true;
}

void gPreScanBase::read_string_option(const char* key, gPreCharSet& set) {
    std::string s = set.text();
    read_ana_option(key, s);
    set.assign(s);
}
