// Faults planted into the reader of a test build (QL_PLANTED_FAULTS, the library QlAnaPlanted),
// so that a test can show that the judge of generated headers reports each of them. The shipped
// reader compiles none. QL_PLANTED_FAULT=n in the environment plants fault n:
//   1 a comment after a member on its line becomes the next member's
//   2 the text of a declaration over three lines or more is dropped
//   3 a namespace's member defined out of its class takes a scope without the namespace
//   4 a comment in a body becomes the next element's text
//   5 a comment after a declaration goes to the declaration before it
//   6 the last line of a plain comment of six lines or more is dropped
//   7 the comment before a "#define" goes to the declaration after it
//   8 an enumerator's comment after it goes to its enum
//   9 a definition is paired by its name alone, with the first of several overloads
//  10 a static function's definition is paired with a declaration of its name in another file
#pragma once

#ifdef QL_PLANTED_FAULTS
#include <cstdlib>

inline int ql_planted_fault() {
    static const int fault = [] {
        const char* n = std::getenv("QL_PLANTED_FAULT");
        return n ? std::atoi(n) : 0;
    }();
    return fault;
}
#endif
