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

int gPreScanBase::wrap() {
    ECHO(pending_end.c_str());
    pending_end.clear();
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
