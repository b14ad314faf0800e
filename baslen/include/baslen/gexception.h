// The exceptions that end a stage or a run. Each carries its complete message text.
#pragma once

#include <exception>

#include "baslen/gstring.h"

// Gives every failure one message text, held in the base class. The derived classes add
// constructors but no data members, so a number or limit passed to one is not kept as a value for
// the handler. A handler for gExcFatalErr also catches gExcInternalErr, which ASSERT_ throws; the
// other kinds pass it by.
class gException : public std::exception {
public:
    gException();
    explicit gException(const gString& text);
    gException(const gException& other) = default;
    gException& operator=(const gException& other) = default;
    ~gException() override;

    const char* what() const noexcept override;
    virtual const gString& msg() const;

private:
    gString message_;
};

class gExcFatalErr : public gException {
public:
    explicit gExcFatalErr(const gString& text = gString(), const gString& detail = gString());

protected:
    // Empty tag that tells the protected constructor from the public one, which can also be called
    // with a single gString.
    struct Composed {};
    gExcFatalErr(Composed, const gString& message);
};

class gExcInternalErr : public gExcFatalErr {
public:
    gExcInternalErr(const gString& a, const gString& b, const gString& c);
};

class gExcErrMax : public gException {
public:
    explicit gExcErrMax(int max);
};

class gExcUserBreak : public gException {
public:
    gExcUserBreak();
};

class gExcRange : public gException {
public:
    explicit gExcRange(long value);
    gExcRange(long value, long min, long max);
};

class gExcBadVal : public gException {
public:
    explicit gExcBadVal(long value);
};

#define QL_ASSERT_STR2(x) #x
#define QL_ASSERT_STR(x) QL_ASSERT_STR2(x)

// Throws gExcInternalErr naming the condition and where it failed.
#define ASSERT_(cond)                                                                   \
    do {                                                                                \
        if (!(cond))                                                                    \
            throw gExcInternalErr("ASSERT_ failed: ", #cond,                            \
                                  __FILE__ "(" QL_ASSERT_STR(__LINE__) ")");            \
    } while (0)
