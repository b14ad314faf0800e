// Choosing a file to open or save. While a test holds a cFileAnswers, the chooser records
// what it would have shown and answers from its queue instead of opening a window.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

struct cFileChoice {
    bool save = false;
    std::string title;
    // "Text (*.x)|*.x|All files (*.*)|*.*||"
    std::string filter;
    std::string default_ext;
    std::string start_folder;
    std::string initial_name;
};

// The chosen path; nothing when the user cancelled.
std::optional<std::string> choose_file(const cFileChoice& choice);

class cFileAnswers {
public:
    cFileAnswers();
    ~cFileAnswers();
    cFileAnswers(const cFileAnswers&) = delete;
    cFileAnswers& operator=(const cFileAnswers&) = delete;

    // The next answer; nothing stands for Cancel. An empty queue cancels.
    void push(std::optional<std::string> path) { answers_.push_back(std::move(path)); }
    const std::vector<cFileChoice>& shown() const { return shown_; }
    std::optional<std::string> answer(const cFileChoice& choice);
    static cFileAnswers* current();

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<cFileChoice> shown_;
    cFileAnswers* outer_;
};
