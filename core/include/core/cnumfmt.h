// Number formats: a numeric variable bound to a text form, shown with str() and recognised
// back with set_str().
#pragma once

#include <string>

#include "core/cvop.h"

// An int shown in decimal, hexadecimal, octal or binary.
class cIntFormat {
public:
    enum Format : int { dec = 0, hex = 1, HEX = 2, oct = 3, bin8 = 4, bin16 = 5, bin32 = 6 };

    cIntFormat(int& value, Format f) : value_(&value), format_(f) {}
    cIntFormat(const cIntFormat&) = default;
    // Copies the value into this object's own bound int, and the form.
    cIntFormat& operator=(const cIntFormat& other) {
        *value_ = *other.value_;
        format_ = other.format_;
        return *this;
    }
    bool operator==(const cIntFormat& other) const {
        return *value_ == *other.value_ && format_ == other.format_;
    }
    bool operator!=(const cIntFormat& other) const { return !(*this == other); }

    Format format() const { return format_; }
    void set_format(Format f) { format_ = f; }
    int value() const { return *value_; }
    void set_value(int v) { *value_ = v; }

    std::string str() const;
    // Recognises the form from the text and stores value and form; false when the text is
    // no number of a known form (the value then stays).
    bool set_str(const char* text);

protected:
    // Points the format at another int (the own int of a copied value object).
    void rebind(int& value) { value_ = &value; }

private:
    int* value_;
    Format format_;
};

class cFormatFloating {
public:
    enum Format : int { fixed = 0, general = 1, scientific = 2 };

    cFormatFloating(Format f, short precision) : format_(f), precision_(precision) {}

    Format format() const { return format_; }
    void set_format(Format f) { format_ = f; }
    short precision() const { return precision_; }
    void set_precision(short p) { precision_ = p; }

protected:
    std::string text_of(double v) const;
    // Reads one number with the form's conversion; false for no number or an unknown form.
    bool read(const char* text, float& out) const;
    bool read(const char* text, double& out) const;

private:
    Format format_;
    short precision_;
};

class cFloatFormat : public cFormatFloating {
public:
    cFloatFormat(float& v, Format f, short precision) : cFormatFloating(f, precision), value_(&v) {}
    cFloatFormat(const cFloatFormat&) = default;
    cFloatFormat& operator=(const cFloatFormat& other) {
        *value_ = *other.value_;
        cFormatFloating::operator=(other);
        return *this;
    }

    float value() const { return *value_; }
    void set_value(float v) { *value_ = v; }
    std::string str() const { return text_of(*value_); }
    bool set_str(const char* text);
    bool set_str(const char* text, bool& changed);

private:
    float* value_;
};

class cDoubleFormat : public cFormatFloating {
public:
    cDoubleFormat(double& v, Format f, short precision)
        : cFormatFloating(f, precision), value_(&v) {}
    cDoubleFormat(const cDoubleFormat&) = default;
    cDoubleFormat& operator=(const cDoubleFormat& other) {
        *value_ = *other.value_;
        cFormatFloating::operator=(other);
        return *this;
    }

    double value() const { return *value_; }
    void set_value(double v) { *value_ = v; }
    std::string str() const { return text_of(*value_); }
    bool set_str(const char* text);
    bool set_str(const char* text, bool& changed);

private:
    double* value_;
};

// An int object of the type "intf": written in its display form ("intf(0x1F)"), and read
// back with the form recognised from the text.
class cIntValF : public cObjD<int>, public cIntFormat {
public:
    explicit cIntValF(int v = 0, Format f = dec);
    cIntValF(const cIntValF& other);
    ~cIntValF() override;
    int value() const { return cIntFormat::value(); }
    using cIntFormat::set_value;
    cIntValF& operator=(const cIntValF& other) {
        cObjD<int>::operator=(other);
        cIntFormat::operator=(other);
        return *this;
    }
};

// The same over an int held elsewhere, which must outlive the object.
class cIntRefF : public cObjDR<int>, public cIntFormat {
public:
    cIntRefF(int& ref, Format f);
    cIntRefF(const cIntRefF& other);
    ~cIntRefF() override;
    int value() const { return cIntFormat::value(); }
    using cIntFormat::set_value;
    cIntRefF& operator=(const cIntRefF& other) {
        cObjDR<int>::operator=(other);
        cIntFormat::operator=(other);
        return *this;
    }
};

namespace cat {
// The type "intf"; made with the standard objects.
cTypeObj& type_intf();
void init_intf_type(cStdObjects& so);
}  // namespace cat
