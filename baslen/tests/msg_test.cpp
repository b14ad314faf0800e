/*
 * Checks the message log from the call to its outputs: the line formats, the counters, the error
 * maximum, the cutting off of repeats, suppression, minimum levels, the log file, error tags and
 * use from several threads. Most tests send messages through the shared Msg::log and compare the
 * exact text that arrived in the capture, the log file or both. Because counters, levels,
 * suppressions and tags live in that shared object, the fixture sets them back before a test. A
 * message is either given whole, with number, text, value and place, or streamed as free text up
 * to std::endl.
 */
#include "baslen/msg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "baslen/errtag.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/progress.h"
#include "core/ccout.h"
#include "core/csignal.h"
#include "logcapture.h"
#include "testsupport.h"

namespace {

// getline drops the line ends, so a final newline gives no extra empty line, while empty lines in
// between are kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Gives each test a folder of its own and a capture connected to the shared log. TearDown runs
// before the members are destroyed, so the log file is closed before its folder goes, and the
// capture is disconnected before it dies.
class MsgLog : public ::testing::Test {
protected:
    void SetUp() override {
        Msg::log.close_logfile();
        Msg::log.reset();
        // Zero means no maximum, so tests may report any number of errors.
        Msg::log.err_max(0);
        Msg::log.unsuppress(true);
        // With the lowest level on both outputs a test sees all lines, unless it raises a level
        // itself.
        Msg::log.minlvl_disp(Msg::plain);
        Msg::log.minlvl_file(Msg::plain);
        Msg::cur_errtaglist().clear();
        Msg::log.connect(capture);
    }
    void TearDown() override {
        Msg::log.close_logfile();
        Msg::log.disconnect(capture);
    }

    // Reads the file anew at each call. The tests close the log first, so that everything written
    // is in it.
    std::string log_file() const { return testsupport::read_file(dir.file("run.log")); }

    testsupport::TempDir dir;
    Capture capture;
};

TEST_F(MsgLog, LineFormats) {
    ASSERT_TRUE(Msg::log.open_logfile(dir.file("run.log")));
    Msg::log(Msg::error, Baslen::msg_cannot_read, "a.cpp", "src.cpp(12)");
    Msg::log(Msg::error, Baslen::msg_cannot_read, "a.cpp");
    Msg::log(Msg::error, gMessage("Bad thing"), " here", "src.cpp(3)");
    Msg::log(Msg::doc_error, gMessage(150, "Doc: "), "x", "d.cpp(1)");
    Msg::log(Msg::warning, gMessage(1005, "Careful: "), "y", "w.cpp(2)");
    Msg::log(Msg::warning, gMessage("No number"), "");
    Msg::log(Msg::error_detail, gMessage(7, "detail "), "1", "e.cpp(4)");
    Msg::log(Msg::error_detail, gMessage("detail "), "2");
    Msg::log(Msg::info, gMessage(99, "Info "), "i", "ignored.cpp(5)");
    Msg::log(Msg::info, gMessage("Info "), "j");
    Msg::log(Msg::status, gMessage("Parsing "), "now");
    Msg::log(Msg::info_detail, gMessage(3, "more "), "k", "x.cpp(1)");
    Msg::log(Msg::plain, gMessage(4, "plain "), "l", "x.cpp(1)");
    Msg::log.close_logfile();

    // The full form is place, word, number, text and value. Errors and warnings leave out what was
    // not given. A detail of an error keeps its place but shows neither word nor number; info and
    // status show no place; info details and plain lines show only their text, indented. A status
    // line has an empty line before it.
    const char* want =
        "src.cpp(12): ERROR 20: Cannot read from file: a.cpp\n"
        "ERROR 20: Cannot read from file: a.cpp\n"
        "src.cpp(3): ERROR: Bad thing here\n"
        "d.cpp(1): DOC ERROR 150: Doc: x\n"
        "w.cpp(2): WARNING 1005: Careful: y\n"
        "WARNING: No number\n"
        "e.cpp(4):     detail 1\n"
        "    detail 2\n"
        "INFO 99: Info i\n"
        "INFO: Info j\n"
        "\nSTATUS: Parsing now\n"
        "    more k\n"
        "  plain l\n";
    EXPECT_EQ(want, log_file());
    EXPECT_EQ(want, capture.got);
    // The status is kept without the word STATUS in front.
    EXPECT_EQ("Parsing now", std::string(Baslen::GetStatus()));
}

// A numbered message whose text ends in no blank keeps the value it names apart; the
// unnumbered ones stay as they were given.
TEST_F(MsgLog, ValueStandsApartFromTheText) {
    Msg::log(Msg::error, gMessage(193, "Illegal headline level (1 <= n <= 6)"), "0", "s.qlk(2)");
    Msg::log(Msg::error, gMessage(1002, "Too few parameters"), "@ul needs 1", "a.atc(3)");
    Msg::log(Msg::warning, gMessage(5, "Ends with a colon:"), "z");
    Msg::log(Msg::warning, gMessage(6, "Nothing named"), "");
    Msg::log(Msg::error, gMessage("Bad thing"), " here");
    Msg::log(Msg::warning, gMessage(420, "Missing identifier."), " Left out: class");
    // What goes between text and value depends on both: "parameters" gets a colon and a blank, a
    // text ending in a colon only the blank, and an empty value nothing. A value that brings its
    // own blank is added as it is, as with number 420.
    EXPECT_EQ(capture.got,
              "s.qlk(2): ERROR 193: Illegal headline level (1 <= n <= 6): 0\n"
              "a.atc(3): ERROR 1002: Too few parameters: @ul needs 1\n"
              "WARNING 5: Ends with a colon: z\n"
              "WARNING 6: Nothing named\n"
              "ERROR: Bad thing here\n"
              "WARNING 420: Missing identifier. Left out: class\n");
}

TEST_F(MsgLog, CountsWarningsAndErrors) {
    const Msg::type all[] = {Msg::plain,   Msg::info,         Msg::status,    Msg::info_detail,
                             Msg::warning, Msg::error_detail, Msg::doc_error, Msg::error};
    for (Msg::type t : all)
        Msg::log(t, gMessage("m"), "");
    Msg::log(Msg::warning, gMessage("m"), "", "a.cpp(1)");
    Msg::log(Msg::error)  << "streamed error" << std::endl;
    // The loop gives one warning and the line after it another. The three errors are the doc error
    // and the error of the loop and the streamed one; the error detail does not count.
    EXPECT_EQ(2, Msg::log.warn_count());
    EXPECT_EQ(3, Msg::log.err_count());
    Msg::log.put_summary();
    EXPECT_EQ("3 error(s), 2 warning(s)", lines_of(capture.got).back());
    Msg::log.reset();
    EXPECT_EQ(0, Msg::log.warn_count());
    EXPECT_EQ(0, Msg::log.err_count());
}

TEST_F(MsgLog, ErrorMaximumThrowsAndWritesNothing) {
    // Three errors are allowed and the fourth throws. Doc errors count towards the maximum,
    // warnings and details do not.
    Msg::log.err_max(3);
    for (int i = 0; i < 3; ++i)
        Msg::log(i % 2 ? Msg::doc_error : Msg::error, Baslen::msg_cannot_read, "f", "a.cpp(1)");
    Msg::log(Msg::warning, gMessage("w"), "");
    Msg::log(Msg::error_detail, gMessage("d"), "");
    // Taken just before the error that goes too far, to show that its line never reaches the
    // output.
    std::string before = capture.got;
    try {
        Msg::log(Msg::error, Baslen::msg_cannot_read, "last", "a.cpp(2)");
        FAIL() << "no throw";
    } catch (const gExcErrMax& e) {
        EXPECT_STREQ("Maximum error count reached: 3", e.what());
    }
    EXPECT_EQ(before, capture.got);
    // The fourth error is counted although it was not written, but it leaves no tag, so there are
    // only three.
    EXPECT_EQ(4, Msg::log.err_count());
    EXPECT_EQ(3u, Msg::cur_errtaglist().size());
    // A streamed message throws as soon as it is begun, before any text is given.
    EXPECT_THROW(Msg::log(Msg::doc_error), gExcErrMax);

    Msg::log.reset();
    Msg::log.err_max(0);
    // After the reset and with maximum 0, far more than three errors pass.
    for (int i = 0; i < 20; ++i)
        Msg::log(Msg::error, gMessage("e"), "");
    EXPECT_EQ(20, Msg::log.err_count());
}

// The same message about the same file without end (a binary file read as a script) stops
// being written after the limit; one line tells how many were left out, before the next line
// shown, also a plain one. Everything is still counted.
TEST_F(MsgLog, EndlessRepeatsAreCutOffWithOneLine) {
    const int limit = gMsgHandler::repeat_limit;
    // The line number differs each time, so repeats are recognised by message and file and not by
    // the whole place.
    for (int i = 1; i <= limit + 5; ++i)
        Msg::log(Msg::error, Baslen::msg_lex_error, "'\\0' (0x0)",
                 gString("s.qlk(" + std::to_string(i) + ")"));
    // Another file and another message are shown on their own.
    Msg::log(Msg::error, Baslen::msg_lex_error, "x", "t.qlk(1)");
    for (int i = 0; i < limit + 2; ++i)
        Msg::log(Msg::error, Baslen::msg_syntax_error, "#0", "s.qlk(9)");
    Msg::log() << "User aborted program." << std::endl;
    const std::vector<std::string> lines = lines_of(capture.got);
    // The limit plus one line on what was left out, the line for t.qlk, again the limit plus one
    // such line, and the plain line: 2 * limit + 4.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * limit + 4));
    EXPECT_EQ(lines[static_cast<std::size_t>(limit) - 1],
              "s.qlk(" + std::to_string(limit) +
                  "): ERROR 10: Lexical error with character: '\\0' (0x0)");
    EXPECT_EQ(lines[static_cast<std::size_t>(limit)],
              "    5 more of message 10 about s.qlk left out");
    EXPECT_EQ(lines[static_cast<std::size_t>(limit) + 1],
              "t.qlk(1): ERROR 10: Lexical error with character: x");
    EXPECT_EQ(lines[lines.size() - 2], "    2 more of message 11 about s.qlk left out");
    EXPECT_EQ(lines.back(), "User aborted program.");
    // Lines left out count too: limit + 5, then 1, then limit + 2.
    EXPECT_EQ(Msg::log.err_count(), 2 * limit + 8);

    // A new run starts counting again.
    Msg::log.reset();
    capture.got.clear();
    Msg::log(Msg::error, Baslen::msg_lex_error, "y", "s.qlk(1)");
    EXPECT_EQ(capture.got, "s.qlk(1): ERROR 10: Lexical error with character: y\n");
}

// Warnings, documentation errors and errors without a number are the findings users read:
// past the limit every one of them is still shown.
TEST_F(MsgLog, FindingsAreNeverCutOff) {
    // Well past the limit, so that any cutting off would show in the number of lines.
    const int count = gMsgHandler::repeat_limit + 100;
    for (int i = 1; i <= count; ++i) {
        const gString at("a.h(" + std::to_string(i) + ")");
        Msg::log(Msg::warning, gMessage(430, "Text unit without code element: "), mString(i), at);
        Msg::log(Msg::doc_error, gMessage(320, "Reference to undocumented unit: "), mString(i), at);
        Msg::log(Msg::error, gMessage("Declaration not read, left out: "), mString(i), at);
    }
    const std::vector<std::string> lines = lines_of(capture.got);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(3 * count));
    // Each round writes three lines, so the last warning is third from the end.
    EXPECT_EQ(lines[3 * count - 3], "a.h(" + std::to_string(count) +
                                        "): WARNING 430: Text unit without code element: " +
                                        std::to_string(count));
    EXPECT_EQ(lines.back(), "a.h(" + std::to_string(count) +
                                "): ERROR: Declaration not read, left out: " +
                                std::to_string(count));
    // The newline matters: the texts above contain "left out: " themselves, and only the line that
    // reports a cut ends in these words.
    EXPECT_EQ(capture.got.find("left out\n"), std::string::npos);
}

TEST_F(MsgLog, SuppressionAndSummary) {
    ASSERT_TRUE(Msg::log.open_logfile(dir.file("run.log")));
    // Shows the first two messages with number 1005 and leaves out the rest.
    Msg::log.suppress(1005, 2);
    for (int i = 1; i <= 4; ++i)
        Msg::log(Msg::warning, gMessage(1005, "Again: "), mString(i), "a.cpp(1)");
    Msg::log(Msg::warning, gMessage(1006, "Other"), "");
    // Of the four, numbers 3 and 4 are left out. They are not counted as warnings either: two
    // shown and the one with number 1006 make 3.
    EXPECT_EQ(2, Msg::log.suppressed_count(1005));
    EXPECT_EQ(3, Msg::log.warn_count());
    // Only shown messages with a place leave tags, so the one with number 1006 adds none.
    EXPECT_EQ(2u, Msg::cur_errtaglist().size());
    Msg::log.put_summary();
    // Starts the allowance of two again: 5 and 6 are shown and 7 is left out. After unsuppress, 8
    // is shown although the allowance is used up.
    Msg::log.reset_suppressed();
    Msg::log(Msg::warning, gMessage(1005, "Again: "), "5", "a.cpp(1)");
    Msg::log(Msg::warning, gMessage(1005, "Again: "), "6", "a.cpp(1)");
    Msg::log(Msg::warning, gMessage(1005, "Again: "), "7", "a.cpp(1)");
    Msg::log.unsuppress(1005);
    Msg::log(Msg::warning, gMessage(1005, "Again: "), "8", "a.cpp(1)");
    Msg::log.close_logfile();

    // The summary first tells how many messages of a number were left out. The two bytes are the
    // UTF-8 form of a u with two dots; the literal is split after them because the c of "ckt"
    // would be read as another hex digit.
    EXPECT_EQ("a.cpp(1): WARNING 1005: Again: 1\n"
              "a.cpp(1): WARNING 1005: Again: 2\n"
              "WARNING 1006: Other\n"
              "Meldung 1005 wurde 2 mal unterdr\xC3\xBC" "ckt\n"
              "0 error(s), 3 warning(s)\n"
              "a.cpp(1): WARNING 1005: Again: 5\n"
              "a.cpp(1): WARNING 1005: Again: 6\n"
              "a.cpp(1): WARNING 1005: Again: 8\n",
              log_file());
}

TEST_F(MsgLog, MinimumLevelsPerSlot) {
    ASSERT_TRUE(Msg::log.open_logfile(dir.file("run.log")));
    // Only the file's level is raised, so the info lines reach the capture but not the file. The
    // summary goes to both, though it is no warning.
    Msg::log.minlvl_file(Msg::warning);
    capture.min_level(Msg::plain);
    Msg::log(Msg::info, gMessage("shown on the display"), "");
    Msg::log(Msg::warning, gMessage("everywhere"), "");
    Msg::log(Msg::info_detail, gMessage("display again"), "");
    Msg::log.put_summary();
    Msg::log.close_logfile();
    // With the file closed, messages still go to the other outputs.
    Msg::log(Msg::error, gMessage("after close"), "");
    EXPECT_EQ("WARNING: everywhere\n0 error(s), 1 warning(s)\n", log_file());
    EXPECT_EQ("INFO: shown on the display\nWARNING: everywhere\n    display again\n"
              "0 error(s), 1 warning(s)\nERROR: after close\n",
              capture.got);
}

TEST_F(MsgLog, TimeStampAndStreamedLines) {
    ASSERT_TRUE(Msg::log.open_logfile(dir.file("run.log")));
    Msg::log() << std::endl;
    Msg::log.put_time();
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 2 is March.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    // A negative value lets mktime find out whether daylight saving time applies; a wrong fixed
    // value could shift the hour.
    when.tm_isdst = -1;
    Msg::log.put_time(std::mktime(&when));
    // A streamed line gets no word in front, but its type still counts as a warning.
    Msg::log(Msg::warning) << "free " << 42 << std::endl;
    Msg::log.close_logfile();
    auto lines = lines_of(log_file());
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("", lines[0]);
    // The current time cannot be known beforehand, so only its form is checked; the fixed time
    // below checks the order of month and day.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")))
        << lines[1];
    EXPECT_EQ("03/07/2024 09:05:03", lines[2]);
    EXPECT_EQ("free 42", lines[3]);
    EXPECT_EQ(1, Msg::log.warn_count());
}

TEST_F(MsgLog, LogFileOpenAndFailure) {
    ASSERT_TRUE(Msg::log.open_logfile(dir.file("run.log")));
    Msg::log(Msg::info, gMessage("first"), "");
    // Reopening empties the file; an empty path keeps the name.
    ASSERT_TRUE(Msg::log.open_logfile());
    EXPECT_EQ(dir.file("run.log"), std::string(Msg::log.logfile_name()));
    Msg::log(Msg::info, gMessage("second"), "");
    Msg::log.close_logfile();
    EXPECT_EQ("INFO: second\n", log_file());

    // The folder "missing" does not exist, and opening the log does not create it.
    std::string bad = dir.file("missing/x.log");
    capture.got.clear();
    EXPECT_FALSE(Msg::log.open_logfile(bad));
    EXPECT_FALSE(Msg::log.logfile_open());
    // The failure is itself reported as an error, with the system's reason in brackets, and is
    // counted.
    EXPECT_EQ("ERROR 21: Cannot write to file: " + bad + " (No such file or directory)\n",
              capture.got);
    EXPECT_EQ(1, Msg::log.err_count());
}

TEST_F(MsgLog, WithoutAPathTheLogFileIsLogfileLogInTheCurrentFolder) {
    // Changes the current folder and puts the old one back when it goes out of scope, also when
    // ASSERT_TRUE leaves the test early. The old path is stored by the member's initialiser, which
    // runs before the constructor's body changes the folder. The folder belongs to the whole
    // process, so other tests would be affected otherwise.
    struct InFolder {
        explicit InFolder(const std::string& to) { std::filesystem::current_path(to); }
        ~InFolder() { std::filesystem::current_path(back); }
        const std::filesystem::path back = std::filesystem::current_path();
    };
    {
        InFolder in(dir.path());
        // A handler of its own still has the default file name, while the shared one may have been
        // given another by an earlier test.
        gMsgHandler handler;
        EXPECT_EQ("logfile.log", std::string(handler.logfile_name()));
        ASSERT_TRUE(handler.open_logfile());
        handler(Msg::info, gMessage("here"), "");
        handler.close_logfile();
    }
    EXPECT_EQ("INFO: here\n", testsupport::read_file(dir.file("logfile.log")));
}

TEST_F(MsgLog, LocatedMessagesBecomeErrorTags) {
    Msg::log(Msg::error, Baslen::msg_cannot_read, "a.cpp", "src.cpp(12)");
    // The place holds two pairs of brackets; only the last is the line number, the first belongs
    // to the path.
    Msg::log(Msg::warning, gMessage("Odd: "), "x", "dir (old)/b.pas(7)");
    Msg::log(Msg::error_detail, gMessage("more"), "", "c.cpp(3)");
    Msg::log(Msg::info, gMessage("not tagged"), "", "d.cpp(4)");
    Msg::log(Msg::error, gMessage("no location"), "");
    Msg::log(Msg::error, gMessage("line zero"), "", "e.cpp(0)");
    auto tags = Msg::cur_errtaglist().tags();
    ASSERT_EQ(3u, tags.size());
    auto it = tags.begin();
    EXPECT_EQ("src.cpp", it->file);
    EXPECT_EQ(12, it->line);
    // The type is the number of the Msg::type: 7 for an error, 4 for a warning. A message without
    // a number gets 0 in front of its text.
    EXPECT_EQ(7, it->type);
    EXPECT_EQ("20 Cannot read from file: a.cpp", it->text);
    ++it;
    EXPECT_EQ("dir (old)/b.pas", it->file);
    EXPECT_EQ(7, it->line);
    EXPECT_EQ(4, it->type);
    EXPECT_EQ("0 Odd: x", it->text);
    ++it;
    EXPECT_EQ("c.cpp", it->file);
    // A detail line shows no word, so its tag has type 0 and not the detail's own number.
    EXPECT_EQ(0, it->type);
    // A shown line parses back to the tag it made.
    EXPECT_TRUE(Msg::cur_errtaglist().goto_errtag(
        gErrTag("src.cpp(12): ERROR 20: Cannot read from file: a.cpp")));
    // Finding a tag also makes it the current one.
    EXPECT_EQ(0, Msg::cur_errtaglist().curindex());
    EXPECT_TRUE(Msg::cur_errtaglist().goto_errtag(gErrTag("dir (old)/b.pas(7): WARNING 0: Odd: x")));
}

TEST_F(MsgLog, UnknownTypeIsAnInternalError) {
    // The known types go from 0 to 7, so 9 is none of them.
    Msg::log(Msg::type(9), gMessage(5, "text"), "", "u.cpp(2)");
    auto lines = lines_of(capture.got);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("INTERNAL ERROR: Please send the following message to the authors:", lines[0]);
    EXPECT_NE(std::string::npos, lines[1].find("Unexpected Msg::type"));
    // The message itself is not lost. Its missing word leaves two blanks before the number.
    EXPECT_EQ("u.cpp(2):  5: text", lines[2]);
    // The line has no word, so its tag is of no known kind.
    auto tags = Msg::cur_errtaglist().tags();
    ASSERT_EQ(1u, tags.size());
    EXPECT_EQ(0, tags.front().type);
    // The unknown type adds nothing to the error count, although the log writes INTERNAL ERROR.
    EXPECT_EQ(0, Msg::log.err_count());
}

TEST_F(MsgLog, LinesOfThreadsStayWhole) {
    ASSERT_TRUE(Msg::log.open_logfile(dir.file("run.log")));
    constexpr int threads = 4, per_thread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // Odd numbers send whole messages and even ones streamed lines, so both ways compete.
            // Each thread sends 100 of each, which makes 400 warnings and 400 errors in all.
            for (int i = 0; i < per_thread; ++i) {
                if (i % 2)
                    Msg::log(Msg::warning, gMessage(t + 1, "thread line "), mString(i),
                             "t.cpp(" + mString(i + 1) + ")");
                else
                    Msg::log(Msg::error) << "streamed " << t << " " << i << std::endl;
            }
        });
    for (auto& w : workers)
        w.join();
    Msg::log.close_logfile();
    auto lines = lines_of(log_file());
    // The exact number of lines shows that none was lost, split or joined with another. Matching
    // the whole line then shows that no text of another thread got into it.
    ASSERT_EQ(std::size_t(threads * per_thread), lines.size());
    std::regex form(R"((t\.cpp\(\d+\): WARNING \d: thread line \d+)|(streamed \d \d+))");
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, form)) << line;
    EXPECT_EQ(threads * per_thread / 2, Msg::log.warn_count());
    EXPECT_EQ(threads * per_thread / 2, Msg::log.err_count());
    // Streamed lines have no place, so only the warnings leave tags.
    EXPECT_EQ(std::size_t(threads * per_thread / 2), Msg::cur_errtaglist().size());
}

// The display slot hands every shown line to the message display, whose output signal the
// message window listens to.
TEST_F(MsgLog, DisplayFeedsTheOutputSignal) {
    struct Window {
        void out(const char* text) { got += text; }
        std::string got;
    } window;
    cSlot1<Window, const char*> slot(&window, &Window::out);
    cOutSigStreambuf.sig_out.connect(slot);
    sig_idle.emit();
    // Cleared after the idle signal, so that output of earlier tests delivered up to here is not
    // taken for this test's.
    window.got.clear();

    Msg::log(Msg::error, Baslen::msg_cannot_read, "a.cpp", "src.cpp(12)");
    // From here the display shows warnings and above; the summary appears all the same.
    Msg::log.minlvl_disp(Msg::warning);
    Msg::log(Msg::info, gMessage("hidden"), "");
    Msg::log(Msg::warning, gMessage("shown"), "");
    Msg::log.put_summary();
    EXPECT_EQ("src.cpp(12): ERROR 20: Cannot read from file: a.cpp\nWARNING: shown\n"
              "1 error(s), 1 warning(s)\n",
              window.got);
    // Window and slot are local while the signal outlives the test, so the connection must be
    // undone before they go.
    cOutSigStreambuf.sig_out.disconnect(slot);
}

TEST(MsgType, Words) {
    std::ostringstream os;
    for (int t = 0; t <= 7; ++t)
        os << Msg::type(t) << '|';
    // The words stand in the order of the type numbers. Plain lines and details have only their
    // indent, and STATUS brings the newline that puts an empty line before it.
    EXPECT_EQ("  |INFO|\nSTATUS|    |WARNING|    |DOC ERROR|ERROR|", os.str());
}

}  // namespace

TEST_F(MsgLog, EveryMessageBegunIsCountedAsAReportLeftOutOnesIncluded) {
    Msg::log.suppress(1005, 1);
    // Only the difference is checked, since the count may already be above zero here.
    const unsigned long before = Msg::log.reports();
    Msg::log(Msg::warning, gMessage(1005, "Again: "), "1", "a.cpp(1)");
    Msg::log(Msg::warning, gMessage(1005, "Again: "), "2", "a.cpp(1)");
    EXPECT_EQ(1, Msg::log.warn_count());
    // The second message is left out and not counted as a warning, but it still counts as a
    // report.
    EXPECT_EQ(before + 2, Msg::log.reports());
    Msg::log(Msg::info) << "note" << std::endl;
    EXPECT_EQ(before + 3, Msg::log.reports());
    Msg::log.unsuppress(1005);
}
