/*
 * Builds each exception's whole message in its constructor, joining fixed Baslen texts with the
 * caller's details. what() and msg() then only hand out the stored string. A gMessage prints as
 * its code and text.
 */
#include "baslen/gexception.h"

#include <ostream>

#include "baslen/gmessage.h"
#include "baslen/messages.h"

// Code 0 prints no number, yet the blank before the text stays.
std::ostream& operator<<(std::ostream& os, const gMessage& msg) {
    if (msg.code != 0)
        os << msg.code;
    return os << ' ' << static_cast<const std::string&>(msg.text);
}

gException::gException() : message_(Baslen::txt_exception) {}
gException::gException(const gString& text) : message_(text) {}
gException::~gException() = default;

const char* gException::what() const noexcept { return message_.c_str(); }
const gString& gException::msg() const { return message_; }

gExcFatalErr::gExcFatalErr(const gString& text, const gString& detail)
    : gException(Baslen::txt_fatal_error + text + detail) {}

// The Composed tag selects this overload, which adds no fatal error head to a message that
// gExcInternalErr has already put together.
gExcFatalErr::gExcFatalErr(Composed, const gString& message) : gException(message) {}

gExcInternalErr::gExcInternalErr(const gString& a, const gString& b, const gString& c)
    : gExcFatalErr(Composed{}, a + Baslen::txt_internal_error + b + c) {}

gExcErrMax::gExcErrMax(int max) : gException(Baslen::txt_err_max + mString(max)) {}

gExcUserBreak::gExcUserBreak() : gException(Baslen::txt_user_break) {}

gExcRange::gExcRange(long value) : gException(Baslen::txt_invalid_index + mString(value)) {}

// For value 7 with limits 0 and 5 the text ends in "7    [0, 5]".
gExcRange::gExcRange(long value, long min, long max)
    : gException(Baslen::txt_invalid_index + mString(value) + "    [" + mString(min) + ", " +
                 mString(max) + "]") {}

gExcBadVal::gExcBadVal(long value) : gException(Baslen::txt_invalid_value + mString(value)) {}
