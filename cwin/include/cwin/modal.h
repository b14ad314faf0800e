// The one entry for message boxes, the text prompts, the file chooser and the folder chooser.
// While a test holds a cModalAnswers, an entry records what it would have shown and answers
// from its queue instead of opening a modal window.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace cwin {

// Styles and answers of message boxes.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_CHOOSEFOLDERCANCEL = 0x7,  // "Choose another folder…" answers IDYES; Cancel
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,  // the second button (No of Yes and No) is the default
    MB_DEFBUTTON3 = 0x200,  // the third button (Cancel of Yes, No and Cancel) is the default
};
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Set while a message box is up; further boxes are then refused (answer 0), so they
// never stack.
extern bool box_open;

// Shows `text` with the buttons and icon of `type`; answers the button pressed, or 0 at
// once while another box is open.
int message_box(const char* text, unsigned type);

// The parameter dialog of a menu handler: 0 Cancel, 1 OK, 2 "&Set + Execute",
// 3 "&Execute Only"; except on Cancel, `value` holds the edited text.
int parameter_dialog(const std::string& prompt, std::string& value);

// The one-line text prompt: caption `title`, `prompt` over the entry. The short form
// (`simple`) has OK and Cancel only. Answers 0 on Cancel (text unchanged), else stores the
// entry and answers 1 OK, 2 "&Set + Execute", 3 "&Execute Only".
int cGetText(const std::string& title, const std::string& prompt, std::string& text,
             bool simple);

// What the file chooser is asked for. `filter` is in the "Text|*.a;*.b|...||" form.
struct cFileRequest {
    bool open = true;
    bool mustexist = true;  // an open chooser takes existing files only
    std::string title;
    std::string initialdir;
    std::string initialfile;
    std::string defext;
    std::string filter;
};
// Runs the file chooser; on OK `path` holds the chosen file. A save chooser may name a file
// that does not exist yet.
bool choose_file(const cFileRequest& request, std::string& path, QWidget* parent = nullptr);
// The open chooser with several existing files selectable; on OK `paths` holds them in the
// order the chooser gives them.
bool choose_files(const cFileRequest& request, std::vector<std::string>& paths,
                  QWidget* parent = nullptr);

// The print dialog for a document titled `title`; on OK `print` gets the printer the user
// set up. A test's answer text names a PDF file to print into.
bool print_dialog(const std::string& title, const std::function<void(QPrinter&)>& print,
                  QWidget* parent = nullptr);

// Runs the folder chooser opened at `initialdir`; `browsing` hears each folder the user
// moves to. On OK `folder` holds the chosen folder. `placed` may move the window before it
// shows (it gets the window).
bool choose_folder(const std::string& caption, const std::string& initialdir,
                   std::string& folder,
                   const std::function<void(const std::string&)>& browsing = nullptr,
                   const std::function<void(QWidget*)>& placed = nullptr,
                   QWidget* parent = nullptr);

struct cModalShown {
    std::string kind;  // "message", "parameter", "text", "file", "files", "folder" or "print"
    std::string text;
    unsigned type = 0;
    std::string value;  // the text, file or folder offered
    std::string folder = {};  // a file chooser's folder and filter
    std::string filter = {};
};

class cModalAnswers {
public:
    cModalAnswers();
    ~cModalAnswers();
    cModalAnswers(const cModalAnswers&) = delete;
    cModalAnswers& operator=(const cModalAnswers&) = delete;

    // The next answer: a button, and for the prompts and choosers the text or path.
    void push(int button, std::optional<std::string> text = std::nullopt);
    // The next answer of a chooser of several files.
    void push_files(int button, std::vector<std::string> files);
    const std::vector<cModalShown>& shown() const { return shown_; }
    std::size_t pending() const { return answers_.size(); }

    // The innermost live queue; null when none.
    static cModalAnswers* current();
    // Records `what` and pops the next answer; an empty queue answers Cancel.
    int answer(const cModalShown& what, std::optional<std::string>* text = nullptr,
               std::vector<std::string>* files = nullptr);

private:
    struct Answer {
        int button;
        std::optional<std::string> text;
        std::vector<std::string> files;
    };
    std::deque<Answer> answers_;
    std::vector<cModalShown> shown_;
    cModalAnswers* outer_;
};

}  // namespace cwin
