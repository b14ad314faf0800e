#include "core/cerr.h"

#include <iostream>

#include "core/cobj.h"

// ---- cException, cErr ----

cException::~cException() = default;

std::string cException::as_string() const { return text; }

void cException::set_string(const std::string& s) { text = s; }

cErr::cErr(const cErr& other)
    : cException(), code_(other.code_), handled_(other.handled_) {
    set_string(other.as_string());
}

cErr& cErr::operator=(const cErr& other) {
    if (this != &other) {
        code_ = other.code_;
        handled_ = other.handled_;
        set_string(other.as_string());
    }
    return *this;
}

cErr::~cErr() = default;

void cErr::clear() {
    code_ = 0;
    handled_ = false;
    text.clear();
}

// ---- cOstringstream ----

cOstringstream::cOstringstream() : cOstringstream(own_) {}

cOstringstream::cOstringstream(std::string& target)
    : std::ostream(nullptr),
      strbuf_(new cOutStreambuf),
      strslot_(this, &cOstringstream::do_strslot),
      target_(&target) {
    rdbuf(strbuf_);
    strbuf_->sig_out.connect(strslot_);
}

// Pending output still reaches the target, which outlives the stream.
cOstringstream::~cOstringstream() {
    flush();
    rdbuf(nullptr);
    delete strbuf_;
}

std::string cOstringstream::str() const {
    const_cast<cOstringstream*>(this)->flush();
    return *target_;
}

void cOstringstream::str(const std::string& s) {
    flush();
    *target_ = s;
}

// ---- cErrStream ----

cErrStream::~cErrStream() = default;

std::string cErrStream::as_string() const {
    const_cast<cErrStream*>(this)->flush();
    return text;
}

void cErrStream::set_string(const std::string& s) {
    flush();
    text = s;
}

// The stream is reused for every error: a bad state left by one report (a null text, say)
// would otherwise swallow every later message. It is cleared before the flush, which a bad
// stream skips, so that no pending text of this error leaks into the next one. Format
// settings left by one report (std::hex, say) are reset for the same reason.
void cErrStream::clear() {
    std::basic_ios<char>::clear();
    flags(std::ios_base::dec | std::ios_base::skipws);
    precision(6);
    width(0);
    fill(' ');
    flush();
    cErr::clear();
}

// ---- cErrHandler ----

cErrHandler::cErrHandler(unsigned throw_mask_, unsigned clear_mask_, unsigned quiet_mask_)
    : cSlot1<cErrHandler, cErr&>(this, &cErrHandler::dohandler),
      throw_mask(throw_mask_),
      clear_mask(clear_mask_),
      quiet_mask(quiet_mask_) {}

cErrHandler::cErrHandler(const cErrHandler& other)
    : cErrHandler(other.throw_mask, other.clear_mask, other.quiet_mask) {}

cErrHandler& cErrHandler::operator=(const cErrHandler& other) {
    throw_mask = other.throw_mask;
    clear_mask = other.clear_mask;
    quiet_mask = other.quiet_mask;
    return *this;
}

cErrHandler::~cErrHandler() = default;

void cErrHandler::dohandler(cErr& e) {
    if (!(quiet_mask & e.code()))
        std::cerr << e.as_string() << std::endl;
    if (throw_mask & e.code()) {
        cErr copy;
        copy = e;
        throw copy;
    }
    if (clear_mask & e.code())
        e.set_code(e.code() & ~cErr::severity_mask);
}

// ---- the process-wide error objects ----

// One stream per thread, so that errors reported on two threads never mix their texts.
cErrStream& eros() {
    thread_local cErrStream stream;
    return stream;
}

// The signal and its handler are standard objects, made together with the others.
namespace cat {
cSignal1<cErr&>& sig_error() { return *stdobj().sig_error; }
cErrHandler& errhandler() { return *stdobj().errhandler; }
}  // namespace cat
