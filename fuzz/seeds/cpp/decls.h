/* Packs many declaration forms into a few lines, from a conditional include to a bit-field; MAX
   evaluates whichever argument it picks twice. */
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#if defined(X) && X > 1
# include "x.h"
#endif
namespace n { template <class T> class C : public B<T>, private D {
public:
    C() = default;
    virtual ~C();
    operator bool() const noexcept;
    int f(int a = 1, ...) override;
    static constexpr int k[] = {1, 2, 3};
protected:
    friend class E;
    enum class Kind : unsigned char { a = 1, b };
    union { int i; float g; } u;
    int (*fp)(int);
};
}
typedef struct tag { int x : 3; } T;
extern "C" void c_fn(void);
