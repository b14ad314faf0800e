/*
 * Implements the basic operations on scalar values: wrapping them in objects, reading numbers from
 * streams, and writing, hashing, comparing and converting int, bool, float, double and string
 * objects. Functions that take references look the value or stream up first; a null lookup ends in
 * false or 0, and outputs stay as they were. The number readers follow the same idea: a failed
 * read leaves the target alone and hands the stream back with its state cleared, so another reader
 * can go on from there.
 */
#include "core/cvop.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "ckernel.h"
#include "core/cerr.h"

// Null when the object is no output stream; the writers below turn that into a false result.
std::ostream* cat::ostream_of(const cRef<cObj>& r) {
    auto* o = kernel::cast_to<cObjDR<std::ostream>, cObjDR<std::ostream>>(r.get());
    return o ? o->referent() : nullptr;
}

std::istream* cat::istream_of(const cRef<cObj>& r) {
    auto* o = kernel::cast_to<cObjDR<std::istream>, cObjDR<std::istream>>(r.get());
    return o ? o->referent() : nullptr;
}

cRef<cObj> cat::make_valobj(const std::string& s) { return cRef<cObj>(new cObjD<std::string>(s)); }
cRef<cObj> cat::make_valobj(std::string&& s) {
    return cRef<cObj>(new cObjD<std::string>(std::move(s)));
}
// A null pointer becomes an empty string, because constructing a std::string from null is
// undefined.
cRef<cObj> cat::make_valobj(const char* s) { return make_valobj(std::string(s ? s : "")); }
cRef<cObj> cat::make_valobj(int i) { return cRef<cObj>(new cObjD<int>(i)); }

// Casting a double outside the int range is undefined, so NaN and both limits are dealt with
// before the cast, which then cuts towards zero: 3e9 gives INT_MAX, -2.9 gives -2 and NaN gives 0.
int cat::clamp_to_int(double d) noexcept {
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return INT_MAX;
    if (d <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(d);
}

bool cat::detail::report_no_converter(const char* method, const cObj& self, const cObj& source) {
    return cat::report(0x41800000u, std::string("Method '") + method + "', type '" +
                                        self.type().name() +
                                        "', without converter from type: " + source.type().name());
}

// ---------------------------------------------------------------------------------------------
// Number readers

namespace {
// True when the stream is usable again; else its state is cleared for the next reader.
bool settle(std::istream& is) {
    // fail() covers failbit and badbit but not eofbit, so a number that ends exactly at the end of
    // the text still counts as read.
    if (!is.fail())
        return true;
    is.clear();
    return false;
}
}  // namespace

// Reads decimal, 0x-prefixed hexadecimal and zero-led numbers. A leading zero does not mean octal
// here: "017" gives 17. The prefix is seen just when '0' is the very next character, since peek
// does not skip blanks.
bool cat::read_int(std::istream& is, int& target) {
    const int c = is.peek();
    if (c != '0') {
        int v;
        if (is >> v)
            target = v;
    } else {
        is.get();
        const int next = is.peek();
        if (next == 'x' || next == 'X') {
            is.get();
            const std::ios_base::fmtflags saved = is.flags();
            // Read as unsigned so that all 32 bits fit: "0xFFFFFFFF" becomes -1 after the cast.
            // More digits than that set failbit, and target keeps its value.
            unsigned u;
            is >> std::hex >> u;
            is.flags(saved);
            if (!is.fail())
                target = static_cast<int>(u);
        } else if (next != std::char_traits<char>::eof() && std::isdigit(next)) {
            // The base is forced to decimal for this one read and the caller's flags are put back
            // before the result is looked at, so a failure cannot leave them changed.
            const std::ios_base::fmtflags saved = is.flags();
            int v;
            is >> std::dec >> v;
            is.flags(saved);
            if (!is.fail())
                target = v;
        } else {
            target = 0;  // a lone "0"
        }
    }
    return settle(is) && !is.bad();
}

bool cat::read_unsigned(std::istream& is, unsigned& target) {
    unsigned v;
    // On this path the extraction has failed, so settle clears the state and returns false.
    if (!(is >> v))
        return settle(is);
    target = v;
    // Takes an optional suffix along, so that "7u" leaves nothing behind. Peeking at the end of
    // the text sets eofbit alone, which does not undo the success.
    const int c = is.peek();
    if (c == 'u' || c == 'U')
        is.get();
    return true;
}

bool cat::read_float(std::istream& is, float& target) {
    float v;
    if (!(is >> v))
        return settle(is);
    target = v;
    // As with the unsigned suffix: "1.5f" is consumed whole, while in "1.5;" the separator stays
    // for the caller.
    const int c = is.peek();
    if (c == 'f' || c == 'F')
        is.get();
    return true;
}

bool cat::read_double(std::istream& is, double& target) {
    double v;
    if (!(is >> v))
        return settle(is);
    target = v;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writers, lengths, hashes and equality of the scalar types

namespace {
// The cast is unchecked. Callers must already know that the object holds a T, as the writers and
// converters do for the object they are registered for.
template <class T>
T& val(const cObj& o) {
    return static_cast<const cObjDR<T>&>(o).value();
}

// Writes a number with the show-point flag on, restoring the stream's flags on every way out.
template <class T>
bool write_point(cObj& self, cRef<cObj>& stream, const char* suffix) {
    std::ostream* os = cat::ostream_of(stream);
    if (!os)
        return false;
    const std::ios_base::fmtflags saved = os->flags();
    try {
        // Showpoint keeps the point and trailing zeros, so at the default precision 1.5 is written
        // 1.50000 and cannot be taken for an int; the suffix then tells a float from a double.
        os->setf(std::ios_base::showpoint);
        *os << val<T>(self) << suffix;
    } catch (...) {
        os->flags(saved);
        throw;
    }
    os->flags(saved);
    return true;
}

// Hashes the object representation byte by byte with wrapping unsigned arithmetic. Bytes 1 and 2
// give h = 1, then (1 * 31) ^ 2 = 29. T must be trivially copyable for the memcpy.
template <class T>
unsigned bytes_hash(const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    unsigned h = 0;
    for (unsigned char b : bytes)
        h = (h * 31u) ^ b;
    return h;
}
}  // namespace

bool kernel::write_int(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    if (!os)
        return false;
    *os << val<int>(self);
    return true;
}

bool kernel::write_float(cObj& self, cRef<cObj>& stream) {
    return write_point<float>(self, stream, "f");
}

bool kernel::write_double(cObj& self, cRef<cObj>& stream) {
    return write_point<double>(self, stream, "");
}

bool kernel::write_bool(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    if (!os)
        return false;
    // The two constants are recognised by address, not by value: another bool object holding true
    // is written as plain true, which keeps the two kinds apart in the text.
    if (&self == cat::btrue().get())
        *os << "#true";
    else if (&self == cat::bfalse().get())
        *os << "#false";
    else
        *os << (val<bool>(self) ? "true" : "false");
    return !os->bad();
}

// Something other than a string has length 0, and a size beyond INT_MAX is capped so that the cast
// to int cannot turn negative.
cRef<cObj> kernel::string_length(cRef<cObj> self) {
    const std::string* s = cat::value_of<std::string>(self);
    const std::size_t n = s ? s->size() : 0;
    return cRef<cObj>(new cObjD<int>(static_cast<int>(std::min<std::size_t>(n, INT_MAX))));
}

unsigned kernel::float_hash(const cRef<cObj>& r) {
    const float* f = cat::value_of<float>(r);
    return f ? bytes_hash(*f) : 0;
}

// Both sides must hold a float, so two references without one are unequal, and a NaN is unequal
// even to itself.
bool kernel::float_eq(const cRef<cObj>& a, const cRef<cObj>& b) {
    const float* fa = cat::value_of<float>(a);
    const float* fb = cat::value_of<float>(b);
    return fa && fb && *fa == *fb;
}

unsigned kernel::double_hash(const cRef<cObj>& r) {
    const double* d = cat::value_of<double>(r);
    return d ? bytes_hash(*d) : 0;
}

bool kernel::double_eq(const cRef<cObj>& a, const cRef<cObj>& b) {
    const double* da = cat::value_of<double>(a);
    const double* db = cat::value_of<double>(b);
    return da && db && *da == *db;
}

// ---------------------------------------------------------------------------------------------
// Converters: each reads the source's value and stores it into the target's.

namespace {
template <class From>
const From* source(const cRef<cObj>& s) {
    return cat::value_of<From>(s);
}

// The nearest float; values beyond the float range become infinities instead of undefined.
float to_float(double d) {
    // NaN fails both comparisons and reaches the cast, where it stays NaN; 1e39 is above the float
    // maximum of about 3.4e38 and becomes infinity.
    if (d > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (d < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}
}  // namespace

// The expression sees the source value through v. When the source is of another type the function
// returns false before the target is touched.
#define QL_CONVERTER(name, To, From, expr)      \
    bool kernel::name(cObj& t, cRef<cObj>& s) { \
        const From* v = source<From>(s);        \
        if (!v)                                 \
            return false;                       \
        val<To>(t) = (expr);                    \
        return true;                            \
    }

QL_CONVERTER(bool_from_int, bool, int, *v != 0)
QL_CONVERTER(int_from_bool, int, bool, *v ? 1 : 0)
QL_CONVERTER(int_from_float, int, float, cat::clamp_to_int(*v))
QL_CONVERTER(int_from_double, int, double, cat::clamp_to_int(*v))
QL_CONVERTER(double_from_bool, double, bool, *v ? 1.0 : 0.0)
QL_CONVERTER(double_from_float, double, float, double(*v))
QL_CONVERTER(double_from_int, double, int, double(*v))
QL_CONVERTER(float_from_bool, float, bool, *v ? 1.0f : 0.0f)
QL_CONVERTER(float_from_double, float, double, to_float(*v))
QL_CONVERTER(float_from_int, float, int, static_cast<float>(*v))

#undef QL_CONVERTER

// ---------------------------------------------------------------------------------------------
// Arguments of the global methods

bool kernel::arg_as_int(const cRef<cObj>& a, int& out) { return cat::key_to_int(a, out); }

// Takes a bool directly and lets anything else go through the type's own conversion on a
// temporary, so the argument object is not altered. The output is written on success alone.
bool kernel::arg_as_bool(const cRef<cObj>& a, bool& out) {
    if (cat::is_void(a))
        return false;
    if (const bool* b = cat::value_of<bool>(a)) {
        out = *b;
        return true;
    }
    cObjD<bool> tmp(&cat::type_bool());
    tmp.obid(0);
    if (!tmp.convert(*a))
        return false;
    out = tmp.value();
    return true;
}
