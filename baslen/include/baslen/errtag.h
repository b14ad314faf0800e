// Error tags: the located warnings and errors of a run, with a cursor that the user steps
// forwards (F4) and backwards (Shift+F4).
#pragma once

#include <list>
#include <mutex>
#include <string>

#include "core/csignal.h"

struct gErrTag {
    gErrTag() : line(0), type(0) {}
    gErrTag(const std::string& tag_file, int tag_line, int tag_type, const std::string& tag_text)
        : file(tag_file), line(tag_line), type(tag_type), text(tag_text) {}
    // Parses a shown message line; the fields stay empty when it is not a located message.
    explicit gErrTag(const std::string& message_line);

    // Reads "file(line): WORD [number]: text". Fills tag once the file and line are found,
    // and answers true only when the whole line has that form.
    static bool parse_string(const std::string& message_line, gErrTag& tag);
    // The kind of a level word: ERROR 7, DOC ERROR 6, WARNING 4, INFO 1, else 0.
    static int kind_of_word(const std::string& word);

    bool is_valid() const { return !file.empty() && line > 0; }
    // The kind does not count.
    bool operator==(const gErrTag& other) const {
        return file == other.file && line == other.line && text == other.text;
    }

    std::string file;
    int line;
    int type;
    std::string text;
};

// The tags of a run in the order they were added. Tags are added by the reporting thread and
// stepped by the user's thread, so every operation takes the list's lock.
class gErrTagList {
public:
    // The virtual-key code of F4; Shift+F4 is its negative.
    static constexpr int key_f4 = 115;

    gErrTagList();
    gErrTagList(const gErrTagList&) = delete;
    gErrTagList& operator=(const gErrTagList&) = delete;
    ~gErrTagList();

    void push_back(const gErrTag& tag);
    void clear();
    std::size_t size() const;
    bool empty() const;
    // A copy of the tags, in order.
    std::list<gErrTag> tags() const;

    void set_begin();
    void set_rbegin();
    // The tag at the cursor (a copy); an empty tag when none is current.
    gErrTag curvalue() const;
    bool curvalid() const;
    // Index of the current tag, -1 when none is current.
    int curindex() const;
    // 0 normally; 1 while a step back hit the first tag, 2 while a step on hit the last.
    int end_state() const;

    // F4 steps forwards, Shift+F4 backwards; the list never wraps around. Every move
    // notifies the listeners.
    void goto_inputkey(int key);
    bool goto_errtag(const gErrTag& tag);

    // Emitted after every move of the cursor, on the thread that moved it.
    cSignal sig_change;

private:
    void changed(int state);

    mutable std::recursive_mutex lock_;
    std::list<gErrTag> tags_;
    std::list<gErrTag>::iterator cur_;
    int end_state_;
};

namespace Msg {
// The error-tag list of the current run, made on first use.
gErrTagList& cur_errtaglist();
}  // namespace Msg
