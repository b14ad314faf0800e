/*
 * Converts ints and floating-point values to and from text in a selectable notation, and sets up
 * the type "intf", an int object that carries its notation with it. cIntFormat works on an int
 * through a pointer; parsing takes the notation from the text along with the value, so an int read
 * as "0x1F" is later written in hexadecimal. The floating formats keep their notation when they
 * parse. cIntValF and cIntRefF join an object and a cIntFormat over the same int, and the stream
 * functions and converters reach that format by a cast from the object. Their constructors look
 * the type up, so init_intf_type has to run first.
 */
#include "core/cnumfmt.h"

#include <cstdio>
#include <cstdint>
#include <locale>
#include <sstream>

#include "core/cutil.h"

namespace {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that is_hex_digit accepted; anything else falls through to the last line and
// yields a meaningless number.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The int whose 32 bits are u: hexadecimal and octal texts of negative values read back.
int from_bits(std::uint32_t u) { return static_cast<int>(u); }

}  // namespace

// Negative values appear as their 32-bit pattern in every form but decimal: -1 in hex gives
// "0xffffffff". Zero in octal gives "00", which set_str reads back as octal, whereas a plain "0"
// reads as decimal.
std::string cIntFormat::str() const {
    char buf[48];
    unsigned u = static_cast<unsigned>(*value_);
    int bits = 0;
    switch (format_) {
    case dec:
        std::snprintf(buf, sizeof buf, "%d", *value_);
        return buf;
    case hex:
        std::snprintf(buf, sizeof buf, "0x%x", u);
        return buf;
    case HEX:
        std::snprintf(buf, sizeof buf, "0x%X", u);
        return buf;
    case oct:
        std::snprintf(buf, sizeof buf, "0%o", u);
        return buf;
    case bin8:
        bits = 8;
        break;
    case bin16:
        bits = 16;
        break;
    case bin32:
        bits = 32;
        break;
    }
    if (bits == 0) {  // a form outside the table
        std::snprintf(buf, sizeof buf, "%d", *value_);
        return buf;
    }
    std::string s = "b";
    for (int i = bits - 1; i >= 0; --i) {
        // Bits 31, 27, ... 3 each open a group of four, so 5 as bin8 becomes "b 0000 0101". Only
        // the low 8, 16 or 32 bits are written.
        if (i % 4 == 3)
            s += ' ';
        s += (u >> i) & 1u ? '1' : '0';
    }
    return s;
}

// The first characters choose the notation: b or B for binary, "0x" for hexadecimal, another
// leading 0 for octal, otherwise decimal. The int is assigned only once the whole text has been
// accepted.
bool cIntFormat::set_str(const char* text) {
    std::string s = text ? text : "";
    cat::wsp_normalize(s);
    if (s.empty())
        return false;

    if (s[0] == 'b' || s[0] == 'B') {
        std::uint32_t v = 0;
        int digits = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            if (cat::is_wsp(c))
                continue;
            if (c != '0' && c != '1')
                return false;
            // A 33rd digit would shift the top bit out of v.
            if (++digits > 32)
                return false;
            v = (v << 1) | static_cast<std::uint32_t>(c - '0');
        }
        if (digits == 0)
            return false;
        // Leading zeros count, so the written width picks the form: 9 digits give bin16 even if
        // the value is 1.
        format_ = digits <= 8 ? bin8 : digits <= 16 ? bin16 : bin32;
        *value_ = from_bits(v);
        return true;
    }

    std::int64_t v = 0;
    bool ok = true;
    if (s == "0") {
        format_ = dec;
    } else if (s.compare(0, 2, "0x") == 0) {
        // Eight digits fill the 32 bits exactly; the shifts below would drop the upper digits of a
        // longer text.
        if (s.size() - 2 > 8)
            return false;
        int lower = 0, upper = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            char c = s[i];
            if (!is_hex_digit(c))
                return false;
            if (c >= 'a' && c <= 'f') ++lower;
            if (c >= 'A' && c <= 'F') ++upper;
        }
        // The majority of letters decides the case: "0xabC" gives hex. On a tie, or with digits
        // alone, a hexadecimal format already set stays and any other becomes HEX.
        if (lower > upper)
            format_ = hex;
        else if (upper > lower)
            format_ = HEX;
        else if (format_ != hex && format_ != HEX)
            format_ = HEX;
        std::uint32_t u = 0;
        for (std::size_t i = 2; i < s.size(); ++i)
            u = (u << 4) | static_cast<std::uint32_t>(hex_value(s[i]));
        ok = s.size() > 2;
        v = from_bits(u);
    } else if (s[0] == '0') {
        for (std::size_t i = 1; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '7')
                return false;
        format_ = oct;
        std::uint64_t u = 0;
        for (std::size_t i = 1; i < s.size() && ok; ++i) {
            u = u * 8 + static_cast<std::uint64_t>(s[i] - '0');
            // Tested after each digit, so the loop stops long before the 64-bit sum could wrap.
            // "037777777777" just fits and reads as -1; "040000000000" is refused.
            ok = u <= 0xFFFFFFFFu;
        }
        v = from_bits(static_cast<std::uint32_t>(u));
    } else {
        std::size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
        for (std::size_t j = i; j < s.size(); ++j)
            if (s[j] < '0' || s[j] > '9')
                return false;
        format_ = dec;
        ok = i < s.size();
        std::int64_t m = 0;
        for (std::size_t j = i; j < s.size() && ok; ++j) {
            m = m * 10 + (s[j] - '0');
            // The bound is one above INT32_MAX so that the digits of -2147483648 pass; the range
            // test after the sign is applied refuses the same digits without a minus.
            ok = m <= 2147483648LL;
        }
        v = s[0] == '-' ? -m : m;
        ok = ok && v >= INT32_MIN && v <= INT32_MAX;
    }
    if (!ok)
        return false;
    *value_ = static_cast<int>(v);
    return true;
}

std::string cFormatFloating::text_of(double v) const {
    std::ostringstream os;
    // The classic locale keeps the decimal point a '.' and leaves out digit grouping, whatever the
    // global locale is.
    os.imbue(std::locale::classic());
    os.setf(std::ios_base::showpoint);
    os.precision(precision_);
    switch (format_) {
    case fixed:
        os.setf(std::ios_base::fixed, std::ios_base::floatfield);
        break;
    case scientific:
        os.setf(std::ios_base::scientific, std::ios_base::floatfield);
        break;
    case general:
        os.unsetf(std::ios_base::floatfield);
        break;
    }
    os << v;
    return os.str();
}

// For sscanf the three conversions accept the same input, so "1e3" is read under fixed too. Text
// after the number is ignored.
bool cFormatFloating::read(const char* text, float& out) const {
    if (!text)
        return false;
    switch (format_) {
    case fixed:
        return std::sscanf(text, "%f", &out) == 1;
    case general:
        return std::sscanf(text, "%g", &out) == 1;
    case scientific:
        return std::sscanf(text, "%e", &out) == 1;
    }
    return false;
}

bool cFormatFloating::read(const char* text, double& out) const {
    if (!text)
        return false;
    switch (format_) {
    case fixed:
        return std::sscanf(text, "%lf", &out) == 1;
    case general:
        return std::sscanf(text, "%lg", &out) == 1;
    case scientific:
        return std::sscanf(text, "%le", &out) == 1;
    }
    return false;
}

bool cFloatFormat::set_str(const char* text) {
    bool changed = false;
    return set_str(text, changed);
}

// On failure the value stays as it was and changed is false. A NaN compares unequal to everything,
// so reading one always reports a change.
bool cFloatFormat::set_str(const char* text, bool& changed) {
    changed = false;
    float v = 0;
    if (!read(text, v))
        return false;
    changed = v != *value_;
    *value_ = v;
    return true;
}

bool cDoubleFormat::set_str(const char* text) {
    bool changed = false;
    return set_str(text, changed);
}

bool cDoubleFormat::set_str(const char* text, bool& changed) {
    changed = false;
    double v = 0;
    if (!read(text, v))
        return false;
    changed = v != *value_;
    *value_ = v;
    return true;
}

// ---- the type "intf" ----

cIntValF::cIntValF(int v, Format f)
    : cObjD<int>(&cat::type_intf(), v), cIntFormat(cObjD<int>::value(), f) {}

// The format must be bound to this object's own int; a memberwise copy would leave its pointer on
// the int of other.
cIntValF::cIntValF(const cIntValF& other)
    : cObjD<int>(&cat::type_intf(), other.cObjD<int>::value()),
      cIntFormat(cObjD<int>::value(), other.format()) {}

cIntValF::~cIntValF() = default;

cIntRefF::cIntRefF(int& ref, Format f) : cObjDR<int>(&cat::type_intf(), ref), cIntFormat(ref, f) {}

// Unlike a copied cIntValF, the copy is bound to the int that other refers to, so that int must
// outlive both.
cIntRefF::cIntRefF(const cIntRefF& other)
    : cObjDR<int>(&cat::type_intf(), other.cObjDR<int>::value()),
      cIntFormat(other.cObjDR<int>::value(), other.format()) {}

cIntRefF::~cIntRefF() = default;

namespace {

// Casts across to the cIntFormat base that cIntValF and cIntRefF have beside their object base;
// null for an object without one, which the callers test.
cIntFormat* format_of(cObj& o) { return dynamic_cast<cIntFormat*>(&o); }

cRef<cObj> intf_newobj(cRef<cObj>) { return cRef<cObj>(new cIntValF(0, cIntFormat::dec)); }

bool intf_write(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    cIntFormat* f = format_of(self);
    if (!os || !f)
        return false;
    *os << f->str();
    // Flushing first lets an error in writing out the buffer show up in the bad() test.
    os->flush();
    return !os->bad();
}

bool intf_read(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    cIntFormat* f = format_of(self);
    if (!is || !f)
        return false;
    std::string word;
    *is >> word;
    // Drops the first and last characters of a quoted word; a lone quote becomes empty text, which
    // set_str refuses.
    if (!word.empty() && word[0] == '"')
        word = word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string();
    if (is->fail())
        return false;
    // The binary form is written in groups of four digits: the groups belong to the word.
    if (!word.empty() && (word[0] == 'b' || word[0] == 'B')) {
        std::string group;
        // Runs until extraction fails, so a binary value takes in the rest of the stream, and
        // set_str refuses it if anything but binary digits follows.
        while (*is >> group)
            word += ' ' + group;
    }
    return f->set_str(word.c_str());
}

// The text sets the target's notation as well as its value, by the rules of set_str.
bool intf_from_string(cObj& target, cRef<cObj>& source) {
    cIntFormat* f = format_of(target);
    const std::string* s = cat::value_of<std::string>(source);
    return f && s && f->set_str(s->c_str());
}

bool intf_from_int(cObj& target, cRef<cObj>& source) {
    cIntFormat* f = format_of(target);
    const int* v = cat::value_of<int>(source);
    if (!f || !v)
        return false;
    f->set_value(*v);
    return true;
}

}  // namespace

cTypeObj& cat::type_intf() { return cat::find_type("intf"); }

// Needs t_int and t_string in so to be set already, as both are dereferenced here. The name given
// to the type must stay the one type_intf looks up.
void cat::init_intf_type(cStdObjects& so) {
    cRef<cTypeObj> t(new cTypeObj("intf", nullptr));
    t->inherit(*so.t_int);
    t->inherit_converters(*so.t_int);
    t->set_converter(*so.t_string, &intf_from_string);
    t->set_converter(*so.t_int, &intf_from_int);
    t->set_tmember("newobj", cat::exe_member(&intf_newobj));
    t->set_tmember("write", cat::exe_member(&intf_write));
    t->set_tmember("read", cat::exe_member(&intf_read));
    cTypeInsert::insert(t, true);
}
