// The one entry for message boxes (and the parameter dialog of menu handlers). While a test
// holds a cModalAnswers, an entry records what it would have shown and answers from its
// queue instead of opening a modal window.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace cwin {

// Styles and answers of message boxes.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows `text` with the buttons and icon of `type`; answers the button pressed.
int message_box(const char* text, unsigned type);

// The parameter dialog of a menu handler: 0 Cancel, 1 OK, 2 "&Set + Execute",
// 3 "&Execute Only"; except on Cancel, `value` holds the edited text.
int parameter_dialog(const std::string& prompt, std::string& value);

struct cModalShown {
    std::string kind;  // "message" or "parameter"
    std::string text;
    unsigned type = 0;
    std::string value;  // the parameter text offered
};

class cModalAnswers {
public:
    cModalAnswers();
    ~cModalAnswers();
    cModalAnswers(const cModalAnswers&) = delete;
    cModalAnswers& operator=(const cModalAnswers&) = delete;

    // The next answer: a button, and for the parameter dialog the edited text.
    void push(int button, std::optional<std::string> text = std::nullopt);
    const std::vector<cModalShown>& shown() const { return shown_; }
    std::size_t pending() const { return answers_.size(); }

    // The innermost live queue; null when none.
    static cModalAnswers* current();
    // Records `what` and pops the next answer; an empty queue answers Cancel.
    int answer(const cModalShown& what, std::optional<std::string>* text = nullptr);

private:
    struct Answer {
        int button;
        std::optional<std::string> text;
    };
    std::deque<Answer> answers_;
    std::vector<cModalShown> shown_;
    cModalAnswers* outer_;
};

}  // namespace cwin
