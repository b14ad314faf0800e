// The message options of a project (msg: lvl_disp, lvl_file, err_max), which the dialog also
// hands to the running message handler, and the integer text format of its maximum field.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The message levels the two lists offer, in list order.
extern const std::vector<std::pair<int, const char*>> msglevel_choices;
std::string msglevel_text(int key);

// An integer edited as text through a printf format.
class c_Int_Format {
public:
    explicit c_Int_Format(const char* fmt = "%d") : format_(fmt) {}
    virtual ~c_Int_Format() = default;
    virtual bool validate() { return true; }
    // Reads the text with the format; true when a number was read.
    virtual bool parse();
    virtual void format();

    int value = 0;
    std::string text;

protected:
    std::string format_;
};

// A positive integer or nothing: 0 is shown as an empty field.
class c_Int_Format_0 : public c_Int_Format {
public:
    // Trailing white space goes; empty means 0; otherwise the text must begin with an
    // integer above 0.
    bool validate() override;
    bool parse() override;
    void format() override;
};

// lvl_disp, lvl_file and err_max become integer objects (0) where they are not; the project
// is not marked modified by it.
void ensure_msg_settings();

class cMsgOptions {
public:
    // Ensures the settings and reads them; negative or unreadable levels become 0.
    cMsgOptions();
    // Leaving the maximum field: false means beep and keep the focus; otherwise the text is
    // shown normalised.
    bool leave_max_field();
    // OK: false (the dialog stays open) for an invalid maximum. Otherwise writes what
    // changed, marks the project modified then, and always hands the values to Msg::log.
    bool ok();

    int lvl_disp = 0;  // the key selected in the message-window list, -1 none
    int lvl_file = 0;
    c_Int_Format_0 err_max;
};
