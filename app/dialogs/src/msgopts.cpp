/*
 * Loads the message settings err_max, lvl_disp and lvl_file from the project's msg map, checks
 * them, and writes them back to both the map and the running log. The constructor of cMsgOptions
 * fills the object, leave_max_field checks the typed maximum alone, and ok does the final check,
 * the storing and the handover to Msg::log. A number field is a pair of text and value: parse goes
 * from text to value, format goes back, and validate judges the text.
 */
#include "dialogs/msgopts.h"

#include <cstdio>

#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cutil.h"
#include "core/cvop.h"
#include "dialogs/commonchk.h"
#include "project/shell.h"

const std::vector<std::pair<int, const char*>> msglevel_choices = {
    {Msg::plain, "All Messages"},      {Msg::info, "Informations"},
    {Msg::status, "State Messages"},   {Msg::warning, "Warnings"},
    {Msg::doc_error, "Documentation Errors"}, {Msg::error, "Errors"},
};

std::string msglevel_text(int key) {
    for (const auto& [k, text] : msglevel_choices)
        if (k == key)
            return text;
    return "";
}

bool c_Int_Format::parse() { return std::sscanf(text.c_str(), format_.c_str(), &value) == 1; }

void c_Int_Format::format() {
    char buf[64];
    std::snprintf(buf, sizeof buf, format_.c_str(), value);
    text = buf;
}

// Cuts trailing white space from text before judging it. An empty text passes as 0, while a typed
// 0 or a negative number is refused. For "12abc" sscanf stops after the digits, so it passes, and
// a later format rewrites it as "12".
bool c_Int_Format_0::validate() {
    while (!text.empty() && cat::is_wsp(text.back()))
        text.pop_back();
    if (text.empty()) {
        value = 0;
        return true;
    }
    int v = 0;
    return std::sscanf(text.c_str(), "%d", &v) == 1 && v > 0;
}

bool c_Int_Format_0::parse() {
    const bool valid = validate();
    return std::sscanf(text.c_str(), "%d", &value) == 1 || valid;
}

void c_Int_Format_0::format() {
    if (value > 0) {
        text = std::to_string(value);
    } else {
        value = 0;
        text.clear();
    }
}

namespace {

// Writes 0 only where the key holds no int, so a level that is already set survives.
void ensure_int(cMapObj& msg, const char* key) {
    if (!cat::value_of<int>(msg / key))
        msg[key] = cat::make_valobj(0);
}

}  // namespace

void ensure_msg_settings() {
    cMapObj& msg = project_map("msg");
    ensure_int(msg, "lvl_disp");
    ensure_int(msg, "lvl_file");
    ensure_int(msg, "err_max");
}

cMsgOptions::cMsgOptions() {
    ensure_msg_settings();
    cMapObj& msg = project_map("msg");
    int max = 0;
    read_int_setting(msg / "err_max", max);
    err_max.value = max;
    err_max.format();
    if (!read_int_setting(msg / "lvl_disp", lvl_disp) || lvl_disp < 0)
        lvl_disp = 0;
    if (!read_int_setting(msg / "lvl_file", lvl_file) || lvl_file < 0)
        lvl_file = 0;
}

// A refusal returns before format, so the typed text stays in place to be corrected.
bool cMsgOptions::leave_max_field() {
    err_max.parse();
    if (!err_max.validate())
        return false;
    err_max.format();
    return true;
}

bool cMsgOptions::ok() {
    err_max.parse();
    if (!err_max.validate())
        return false;
    // A level below 0 means no row was selected; it is stored as 0.
    const int disp = lvl_disp < 0 ? 0 : lvl_disp;
    const int file = lvl_file < 0 ? 0 : lvl_file;
    cMapObj& msg = project_map("msg");
    bool changed = write_int_setting(msg, "err_max", err_max.value);
    // The |= runs each write whatever the earlier ones returned; a short-circuit || would skip the
    // rest after the first change.
    changed |= write_int_setting(msg, "lvl_disp", disp);
    changed |= write_int_setting(msg, "lvl_file", file);
    if (changed)
        set_project_modified();
    Msg::log.err_max(err_max.value);
    Msg::log.minlvl_disp(static_cast<Msg::type>(disp));
    Msg::log.minlvl_file(static_cast<Msg::type>(file));
    return true;
}
