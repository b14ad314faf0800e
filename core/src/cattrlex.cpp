/*
 * Feeds a flex scanner from an istream and lets the cAttrScanner handles on one stream share one
 * lexer. Bytes pass through LexerInput and take_block, which normalise line ends, to the matcher;
 * the consuming functions then move line, column and position. Since the matcher reads ahead,
 * read_pos_ can be beyond position, and a rewind or the lexer's destructor seeks the stream back.
 * Settings, queued tokens and error counts live in the lexer, so a change through one handle shows
 * in the others.
 */
#include "core/cattrlex.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>
#include <vector>

#include "cattrlexer.h"

namespace {

// The live lexers, so that every handle on one stream shares one lexer.
std::vector<cAttrLexer*>& registry() {
    // Never destroyed, so a scanner that a static object holds may still go at exit.
    static auto* lexers = new std::vector<cAttrLexer*>;
    return *lexers;
}

// ~0u stands for a stream that cannot tell its position, and the lexer then counts it as not
// seekable. Asking the buffer directly leaves the stream's state flags alone.
unsigned start_position(std::istream& is) {
    if (is.fail() || !is.rdbuf())
        return ~0u;
    std::streampos p = is.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (p == std::streampos(-1))
        return ~0u;
    return static_cast<unsigned>(static_cast<std::streamoff>(p));
}

}  // namespace

// --- cAttrLexer -----------------------------------------------------------------------

cAttrLexer::cAttrLexer(std::istream* is) : attrFlexLexer(is), is_(is ? is : &std::cin) {
    position = start_position(*is_);
    read_pos_ = position;
    // A byte-order mark is looked for only when reading begins at position 0.
    at_start_ = position == 0;
    seekable_ = position != ~0u;
    registry().push_back(this);
}

cAttrLexer::~cAttrLexer() {
    // Hand back what was read ahead, so the stream stands right behind the last token.
    if (seekable_ && read_pos_ != position) {
        // The flags must be cleared or an earlier failure would block the seek. They are put back
        // if the seek fails.
        std::ios_base::iostate state = is_->rdstate();
        is_->clear();
        is_->seekg(static_cast<std::streamoff>(position), std::ios_base::beg);
        if (is_->fail())
            is_->clear(state);
    }
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Streams are told apart by address. A lexer made with a null stream is registered under std::cin
// and is found by that.
cAttrLexer* cAttrLexer::find(const std::istream* is) {
    for (cAttrLexer* l : registry())
        if (l->is_ == is)
            return l;
    return nullptr;
}

// Hands the matcher the next character, and with it those the stream buffer already holds,
// so that nothing waits for more input than a token needs. What was read ahead goes back by
// a seek (rewind, and when the last handle goes). A byte-order mark at the stream's start is
// passed over and a CR right before an LF is dropped; both still count in the position.
int cAttrLexer::LexerInput(char* buf, int max_size) {
    std::istream& s = *is_;
    using traits = std::char_traits<char>;
    int n = 0;
    while (n < max_size) {
        int c;
        if (n == 0) {
            // Only the first character may wait for input. Leaving the loop with n still 0 tells
            // flex that the input has ended.
            if (!s.good()) {
                // Remembers a real read error, which would otherwise look like an ordinary end of
                // input.
                read_failed_ = read_failed_ || s.bad();
                break;
            }
            c = s.get();
            if (c == traits::eof()) {
                read_failed_ = read_failed_ || s.bad();
                break;
            }
        } else {
            // What the buffer already holds is taken in one piece.
            const std::streamsize avail = s.rdbuf()->in_avail();
            if (avail <= 0)
                break;
            if (!at_start_) {
                const int k = take_block(
                    buf + n, static_cast<int>(std::min<std::streamsize>(avail, max_size - n)));
                if (k == 0)
                    break;
                n += k;
                continue;
            }
            c = s.rdbuf()->sbumpc();
        }
        if (at_start_) {
            at_start_ = false;
            if (c == 0xEF && s.peek() == 0xBB) {
                s.get();
                if (s.peek() == 0xBF) {
                    s.get();
                    // The matcher gets nothing of the mark, so position has to be moved here: the
                    // first token starts at position 3 but column 0.
                    read_pos_ += 3;
                    position += 3;
                    continue;
                }
                // Only two bytes of the mark are there. 0xEF is handed on as it is and 0xBB
                // continues below as an ordinary character, so that both are kept and counted.
                buf[n++] = static_cast<char>(c);
                ++read_pos_;
                ++handed_;
                c = 0xBB;
            }
        }
        ++read_pos_;
        if (c == '\r' && s.peek() == '\n') {
            s.get();
            ++read_pos_;
            c = '\n';
            // Notes the index of the LF among the characters handed out. For the bytes a, CR, LF,
            // b it is 1; when the LF is consumed, line_end adds one, so the three characters move
            // position by four.
            dropped_cr_.push_back(handed_);
        }
        c = line_end(c);
        buf[n++] = static_cast<char>(c);
        ++handed_;
    }
    return n;
}

// Up to max_size bytes that the stream buffer holds (at least one, at most what it holds);
// a CR right before an LF is dropped as above. Answers the bytes put into buf.
int cAttrLexer::take_block(char* buf, int max_size) {
    std::istream& s = *is_;
    const int got = static_cast<int>(s.rdbuf()->sgetn(buf, max_size));
    read_pos_ += static_cast<unsigned>(got);
    if (!std::memchr(buf, '\r', static_cast<std::size_t>(got))) {
        // A block without a CR needs no rewriting, but its first LF still has to settle which kind
        // of line end the input uses.
        if (!ends_.decided() && std::memchr(buf, '\n', static_cast<std::size_t>(got)))
            ends_.ends_line(false);
        handed_ += static_cast<unsigned long>(got);
        return got;
    }
    int out = 0;
    // Rewrites the block in place. out cannot pass i, so no byte is overwritten before it has been
    // read.
    for (int i = 0; i < got; ++i) {
        char c = buf[i];
        if (c == '\r') {
            if (i + 1 < got) {
                if (buf[i + 1] == '\n') {
                    ++i;
                    c = '\n';
                    dropped_cr_.push_back(handed_);
                }
            } else if (s.peek() == '\n') {
                // The block ended between CR and LF. The LF is fetched from beyond it, as it would
                // otherwise be taken for a second line end, and is counted here because got does
                // not include it.
                s.get();
                ++read_pos_;
                c = '\n';
                dropped_cr_.push_back(handed_);
            }
        }
        buf[out++] = static_cast<char>(line_end(c));
        ++handed_;
    }
    return out;
}

// Throws where flex's own version would end the process. A message that mentions memory is passed
// on as bad_alloc.
void cAttrLexer::LexerError(const char* msg) {
    std::string m(msg ? msg : "");
    if (m.find("memory") != std::string::npos)
        throw std::bad_alloc();
    throw std::runtime_error(m);
}

void cAttrLexer::advance_long(const char* text, int len) {
    const char* p = text;
    const char* const end = text + len;
    while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        const char* nl = static_cast<const char*>(hit);
        // The offset counts from the start of the whole match, because consumed_ moves only after
        // the loop and the noted CRs are compared with the sum of both.
        line_end(static_cast<unsigned long>(nl - text));
        column = 0;
        p = nl + 1;
    }
    // Only what follows the last line end counts: a match of ab, LF, cd leaves column 2.
    column += static_cast<unsigned>(end - p);
    position += static_cast<unsigned>(len);
    consumed_ += static_cast<unsigned long>(len);
}

// Gives -1 for white space or a comment that the caller has not asked for; otherwise completes the
// token and traces it if dump is on.
int cAttrLexer::finish(int code) {
    if ((code == ATTR_SPACE && !return_ws) || (code == ATTR_COMMENT && !return_com))
        return -1;
    cAttrLiteral& l = *into;
    l.token = code;
    if (dump)
        std::cerr << "TOKEN:" << code << ":" << l.position << ":" << l.line << ":" << l.column
                  << " '" << l.text << "'" << std::endl;
    return code;
}

// Must run before the match is consumed, so that the literal records where the token starts.
void cAttrLexer::start_literal() {
    cAttrLiteral& l = *into;
    l.line = line;
    l.column = column;
    l.position = position;
    l.text.clear();
}

void cAttrLexer::add_match() {
    into->text.append(yytext, static_cast<std::size_t>(yyleng));
    advance(yytext, yyleng);
}

// A block comment arrives in several matches: this one starts the literal, add_match appends each
// further piece, and comment_end adds the last and returns the whole.
void cAttrLexer::comment_begin() {
    start_literal();
    add_match();
}

int cAttrLexer::comment_end() {
    add_match();
    return finish(ATTR_COMMENT);
}

// The end is reported as token 0 with empty text, placed at the read point.
int cAttrLexer::end_of_input() {
    start_literal();
    return finish(0);
}

// Queued tokens and buffered input belong to the old read point and are dropped. The counts of
// characters handed out and consumed restart together with dropped_cr_, whose entries are measured
// by them.
void cAttrLexer::rewind(unsigned pos, unsigned ln, unsigned col) {
    queue.clear();
    line = ln;
    column = col;
    position = pos;
    literal.token = 0;
    drop_buffer();
    handed_ = 0;
    consumed_ = 0;
    dropped_cr_.clear();
    read_pos_ = pos;
    at_start_ = pos == 0;
    // Only a return to the very start lets the line-end style be decided anew; elsewhere the
    // earlier decision stays.
    if (at_start_)
        ends_ = platform::LineEnds();
    is_->clear();
    is_->seekg(static_cast<std::streamoff>(pos), std::ios_base::beg);
    seekable_ = !is_->fail();
    // The stream cannot seek, so reading goes on from where it stands, and seekable_ keeps the
    // destructor from trying again.
    if (!seekable_)
        is_->clear();
}

// --- cAttrScanner ---------------------------------------------------------------------

cAttrScanner::cAttrScanner(std::istream& is) {
    // A new lexer already starts with refs at 1, so only one that was found is counted up.
    lexer_ = cAttrLexer::find(&is);
    if (lexer_)
        ++lexer_->refs;
    else
        lexer_ = new cAttrLexer(&is);
}

// The last handle deletes the lexer, which may seek the stream to hand back what was read ahead.
// The stream must therefore outlive its handles.
cAttrScanner::~cAttrScanner() {
    if (--lexer_->refs == 0)
        delete lexer_;
}

const cAttrLiteral& cAttrScanner::token() const { return lexer_->literal; }

// Puts the token at the front of the queue, so several tokens must be put back in reverse order to
// keep their sequence.
void cAttrScanner::ungettoken() const { lexer_->queue.push_front(lexer_->literal); }

void cAttrScanner::ungettoken(const cAttrLiteral& t) const { lexer_->queue.push_front(t); }

// Unlike ungettoken, this goes back in the stream itself, so the token's characters are matched
// again. It empties the queue and needs a stream that can seek.
void cAttrScanner::resettoken() const { resettoken(lexer_->literal); }

void cAttrScanner::resettoken(const cAttrLiteral& t) const {
    lexer_->rewind(t.position, t.line, t.column);
}

void cAttrScanner::reset(unsigned position, unsigned line, unsigned column) const {
    lexer_->rewind(position, line, column);
}

// Rewinds to the current place, which drops the tokens in the queue and returns buffered input to
// a seekable stream.
void cAttrScanner::flush() const {
    lexer_->rewind(lexer_->position, lexer_->line, lexer_->column);
}

bool cAttrScanner::return_ws() const { return lexer_->return_ws; }
bool cAttrScanner::return_com() const { return lexer_->return_com; }

// keep receives the flag's address and its present value, so it must be set before the flag
// changes.
void cAttrScanner::return_ws(bool on, cSetTmp<bool>* keep) const {
    if (keep)
        keep->set(&lexer_->return_ws, lexer_->return_ws);
    lexer_->return_ws = on;
}

void cAttrScanner::return_com(bool on, cSetTmp<bool>* keep) const {
    if (keep)
        keep->set(&lexer_->return_com, lexer_->return_com);
    lexer_->return_com = on;
}

void cAttrScanner::return_all(bool on) const {
    lexer_->return_ws = on;
    lexer_->return_com = on;
}

unsigned cAttrScanner::errcount() const { return lexer_->errcount; }
void cAttrScanner::errclear() { lexer_->errcount = 0; }
void cAttrScanner::errincr() { ++lexer_->errcount; }
cSignal1<cErr&>& cAttrScanner::sig_error() const { return lexer_->sig_error; }

// The pointer is good only until the next set_filename or the end of the lexer.
const char* cAttrScanner::filename() const { return lexer_->filename.c_str(); }
void cAttrScanner::set_filename(const char* name) { lexer_->filename = name ? name : ""; }

unsigned cAttrScanner::lineno() const { return lexer_->line; }
unsigned cAttrScanner::column() const { return lexer_->column; }
unsigned cAttrScanner::position() const { return lexer_->position; }

std::istream& cAttrScanner::is() const { return lexer_->stream(); }

// Returns the former setting so that the caller can put it back.
bool cAttrScanner::setdump(bool on) const {
    bool old = lexer_->dump;
    lexer_->dump = on;
    return old;
}

bool cAttrScanner::read_failed() const { return lexer_->read_failed(); }

// A reference into the shared lexer: writing through it affects every handle on the stream, and it
// ends with the last of them.
bool& cAttrScanner::oneline() const { return lexer_->oneline; }

bool& cAttrScanner::handler_connected() const { return lexer_->handler_connected; }

bool& cAttrScanner::unclosed_reported() const { return lexer_->unclosed_reported; }
