// Services the configuration dialogs share: character checks of text fields, the queries
// that keep attributes, source patterns and unit configuration consistent on deletions, the
// error slot that turns validator errors into message boxes, the one-line text dialog's
// acceptance rule, and reading and writing single settings only when they change.
#pragma once

#include <string>

#include "core/cerr.h"
#include "core/cmap.h"
#include "core/csignal.h"

extern const char* const txt_path_chars;       // message of check_path_chars
extern const char* const txt_file_name_chars;  // message of check_file_name_chars

// The message format with each "%s" replaced by the next argument, in order.
std::string fill_in(const char* format, const std::string& a, const std::string& b = "");

// Why a dialog refuses an absolute path that names no folder (folder) or no file: "Folder
// '...' does not exist." or "File '...' does not exist."; where the path passes through a
// link that a run never follows, the run's own reason with its way on. Empty when it is there.
std::string missing_path_text(const std::string& path, bool folder);

// True when text holds none of * ? < > | ". Otherwise err gets the message (code 1).
bool check_path_chars(const std::string& text, cErr& err);
// True when text holds none of \ / : * ? < > | ". Otherwise err gets the message (code 1)
// and the refused characters are removed from text, the others keeping their order.
bool check_file_name_chars(std::string& text, cErr& err);
// Removes the characters drop answers true for; then, when two or more remain, every
// repeated character after its first occurrence. True when text changed.
bool filter_chars(bool (*drop)(char), std::string& text);
bool is_letter_digit_or_space(char c);

// Source patterns of ana/srcpat_unit whose "attr" map names the attribute (not with nil);
// their keys are joined into names with ", ".
int count_srcpat_using_attr(const cRef<cObj>& attribute, std::string& names);
// Removes from every pattern's "attr" map the entries whose attribute or value is no longer
// defined under attr; answers how many went.
int purge_srcpat_attr_values(cObj& patterns);
// Whether unitconfig holds an entry for the unit type.
bool unittype_has_config(const std::string& unit_type);

// Receives errors of validators and shows each one not marked handled in a message box
// with its style; Cancel on a box hides the later ones until the next clear.
class cErrSlot : public cSlot1<cErrSlot, cErr&> {
public:
    cErrSlot();
    cErrSlot(const cErrSlot&) = delete;
    cErrSlot& operator=(const cErrSlot&) = delete;
    virtual ~cErrSlot();

    // No error, boxes allowed again, the style given.
    void clear(unsigned style = 0x10);
    bool has_error() const { return error_flag_; }
    const cErr& error() const { return err_; }
    unsigned style() const { return style_; }
    void block(bool on) { blocked_ = on; }

    void receive(cErr& e);

protected:
    // Shows the copied error; the default runs the message box and honours suppression.
    virtual void display();

    cErr err_;
    bool error_flag_ = false;
    bool suppress_ = false;
    bool blocked_ = false;
    unsigned style_ = 0x10;
};

// The acceptance rule of the one-line text dialog: clears the slot, lets the validators see
// (and change) text, and answers whether it may be taken.
bool txt_dialog_accept(std::string& text, const cSignal1<std::string&>& check_text,
                       cErrSlot& slot);

// Reading settings: the value of an object of the type itself, else a converted one; false
// (out unchanged) when the setting is missing, nil or does not convert.
bool read_int_setting(const cRef<cObj>& value, int& out);
bool read_text_setting(const cRef<cObj>& value, std::string& out);

// Writing a setting of holder only when it differs. A stored object of the setting's type
// takes the value in place; another stored object keeps its type and receives the value by
// conversion; a missing one is made. The changed object signals its change. True when
// anything changed.
bool write_int_setting(cMapObj& holder, const std::string& key, int value);
bool write_flag_setting(cMapObj& holder, const std::string& key, bool value);
bool set_string_option(cMapObj& holder, const std::string& key, const std::string& text);

// The map under key of Qapp::options ("ana", "msg", ...), made when missing.
cMapObj& project_map(const std::string& key);
