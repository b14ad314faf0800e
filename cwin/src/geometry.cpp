/*
 * Reads and writes points, rectangles and colours as text and makes the three known to the type
 * system as streamed values. The stream operators define the text format, and Methods hands them
 * to the streamed base through put, adding an assign that accepts a foreign type by way of a
 * converter. The point type is built at load time, while the other two leave a named constructor
 * in the repository and are looked up by name on first use.
 */
#include "cwin/geometry.h"

#include <string>

#include "core/crepo.h"
#include "core/cstreamed.h"
#include "core/cvop.h"

std::ostream& operator<<(std::ostream& os, const cPoint& p) { return os << p.x << ' ' << p.y; }

// Accepts "3 4" as well as "3,4". The comma must follow the first number directly, and p keeps its
// old value when either number cannot be read.
std::istream& operator>>(std::istream& is, cPoint& p) {
    int x = 0, y = 0;
    is >> x;
    if (is && is.peek() == ',')
        is.get();
    is >> y;
    // Tests for failure only, because reading the last digit at the end of the text sets the
    // end-of-file flag on a good value.
    if (!is.fail())
        p = cPoint(x, y);
    return is;
}

std::ostream& operator<<(std::ostream& os, const cRect& r) {
    return os << r.left << ' ' << r.top << "   " << r.width() << ' ' << r.height();
}

std::istream& operator>>(std::istream& is, cRect& r) {
    int left = 0, top = 0, width = 0, height = 0;
    if (!(is >> left >> top >> width >> height))
        return is;
    // The text holds a width and a height, not the far corner. "10 10 -4 5" gives left 10 and
    // right 6, which the swap below turns into 6 and 10.
    cRect got{left, top, left + width, top + height};
    if (got.left > got.right)
        std::swap(got.left, got.right);
    if (got.top > got.bottom)
        std::swap(got.top, got.bottom);
    r = got;
    return is;
}

std::ostream& operator<<(std::ostream& os, const cColor& c) {
    return os << int(c.c2) << ' ' << int(c.c1) << ' ' << int(c.c0);
}

std::istream& operator>>(std::istream& is, cColor& c) {
    // Read as int so that 300 or -1 reaches the range check; a std::uint8_t would be read as a
    // single character.
    int v[3];
    if (!(is >> v[0] >> v[1] >> v[2]))
        return is;
    for (int n : v)
        if (n < 0 || n > 255) {
            is.setstate(std::ios::failbit);
            return is;
        }
    c.c2 = std::uint8_t(v[0]);
    c.c1 = std::uint8_t(v[1]);
    c.c0 = std::uint8_t(v[2]);
    return is;
}

namespace {

template <class T>
void put(std::ostream& os, const T& v) {
    os << v;
}

// The streamed methods, with an assign that takes another type only through a converter.
template <class T, cTypeObj& (*Type)()>
struct Methods {
    using Base = cStreamedValue<T, Type, &put<T>>;

    static bool assign(cObj& self, cRef<cObj>& source) {
        if (!source || source->type_ptr() == &Type())
            return Base::assign(self, source);
        if (cTypeObj::converter_fn conv = Type().converter(source->type()))
            return conv(self, source);
        return cat::detail::report_no_converter("assign", self, *source);
    }

    static void init(cTypeObj& t) {
        Base::init(t);
        t.set_tmember("assign", cat::exe_member(&assign));
    }
};

cTypeObj& point_type();
cTypeObj& rect_type();
cTypeObj& color_type();

cTypeObj& point_type() {
    static cTypeObj* type = [] {
        cRef<cTypeObj> t(new cTypeObj("cPoint", &Methods<cPoint, &point_type>::init));
        cTypeInsert::insert(t, true);
        return t.get();
    }();
    return *type;
}

// Built by the type system on first need through the constructors below.
template <class T, cTypeObj& (*Type)()>
class cTypeCtorOf : public cTypeCtor {
public:
    explicit cTypeCtorOf(const char* name) : name_(name) {
        entry_ = cRepoImpl::create(cRepoImpl::get(typeid(cTypeCtor)), name_, this,
                                   typeid(cTypeCtor), typeid(*this), "");
    }
    // Gives the entry back only if the name still leads to the one made here, so an entry that has
    // since taken the name is left alone.
    ~cTypeCtorOf() override {
        if (!name_.empty())
            if (cRepositoryEntry* e =
                    cRepoImpl::find(cRepoImpl::get(typeid(cTypeCtor)), name_);
                e && e == entry_)
                cRepoImpl::release(e);
        name_.clear();
    }
    cRef<cTypeObj> build() override {
        return cRef<cTypeObj>(new cTypeObj(name_.c_str(), &Methods<T, Type>::init));
    }

private:
    std::string name_;
    cRepositoryEntry* entry_ = nullptr;
};

using cTypeCtorRect = cTypeCtorOf<cRect, &rect_type>;
using cTypeCtorColor = cTypeCtorOf<cColor, &color_type>;

cTypeCtorRect rect_ctor("cRect");
cTypeCtorColor color_ctor("cColor");

// Looked up once by name and kept.
cTypeObj& rect_type() {
    static cTypeObj* type = &cat::find_type("cRect");
    return *type;
}
cTypeObj& color_type() {
    static cTypeObj* type = &cat::find_type("cColor");
    return *type;
}

// Registers "cPoint" when the library is loaded.
[[maybe_unused]] cTypeObj& point_registered = point_type();

}  // namespace

cTypeObj& cTypeOf(cPoint*) { return point_type(); }
cTypeObj& cTypeOf(cRect*) { return rect_type(); }
cTypeObj& cTypeOf(cColor*) { return color_type(); }
