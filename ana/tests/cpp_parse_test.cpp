#include "cpp_parse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "leftout.h"
#include "logcapture.h"

namespace {

class CppParse : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        if (gCppKeywords.size() == 0)
            gCppKeywords.init();
        parser.reset();
    }
    void TearDown() override {
        g_code_elems.reset();
        g_comments.reset();
        g_left_out_elems.reset();
        g_no_element_lines.reset();
        g_cpp_function_types.reset();
        g_cpp_other_types.reset();
        g_cpp_typed_by_name.reset();
        g_cpp_namespaces.reset();
        g_cpp_qualified_heads.reset();
        CapturedLog::TearDown();
    }

    void input(const std::string& text) {
        std::string path = dir.path() + "/in.cpp";
        std::ofstream(path) << text;
        parser.reset();
        parser.scanner()->reset();
        parser.set_infile(gSrcFile(path));
        parser.clearin();
    }
    int parse(const std::string& text) {
        input(text);
        return parser.parse();
    }

    // One "line kind name access flags d|b text" per recorded element, in line order.
    std::string elements() {
        std::string out;
        for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f) {
            for (const auto& [ln, e] : *f->value) {
                std::string name;
                for (const auto& p : e->name_parts())
                    name += (name.empty() ? "" : ".") + std::string(*p);
                if (!out.empty())
                    out += " | ";
                out += std::to_string(ln) + " " + std::to_string(e->kind()) + " " + name + " " +
                       std::string(e->visibility()) + " " + std::to_string(e->spec_flags()) +
                       (e->decl_only() ? " d " : " b ") + std::string(e->decl_text());
            }
        }
        return out;
    }

    // One declaration to parse, the elements it gives and whether it is left out with an
    // error; "-" for no element and an error, "" for neither.
    struct Row {
        const char* in;
        const char* out;
        bool left_out = false;
    };
    void expect_rows(std::initializer_list<Row> rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.in);
            g_code_elems.reset();
            g_cpp_function_types.reset();
            g_cpp_other_types.reset();
            g_cpp_typed_by_name.reset();
            capture.got.clear();
            EXPECT_EQ(parse(r.in), 0) << capture.got;
            const std::string want = r.out;
            EXPECT_EQ(elements(), want == "-" ? "" : want);
            if (want == "-" || r.left_out)
                EXPECT_NE(capture.got.find("in.cpp(1): ERROR: Declaration not read, left out: "),
                          std::string::npos)
                    << capture.got;
            else
                EXPECT_EQ(capture.got, "");
        }
    }

    cpp_parse parser{150};
};

TEST_F(CppParse, RecordsCodeElements) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"int a, b;", "1 128 b undefined 0 d int b;"},
        {"static int x;\nvoid f(int a);", "1 128 x undefined 4 d static int x; | 2 2 f undefined 0 d void f(int a);"},
        {"typedef struct {\n int x;\n} T;",
         "1 1 T undefined 256 d typedef struct { int x; } T; | 2 4 T.x public 0 d int x;"},
        {"class C : public B {\n void f() { g(); }\n int m;\n};",
         "1 1 C undefined 0 b class C : public B | 2 8 C.f private 0 b void f(); | "
         "3 4 C.m private 0 d int m;"},
        {"namespace N {\nvoid A::f() {}\nint *::g;\n}", "2 2 N.A.f undefined 0 b void A::f(); | 3 128 g undefined 0 d int *::g;"},
        {"struct S { struct { int x; } in; int y; };\nint z;",
         "1 1 S undefined 0 b struct S | 2 128 z undefined 0 d int z;"},
        {"template<class T> T max(T a, T b);", "1 2 max undefined 0 d template<class T> T max(T a, T b);"},
        {"extern \"C\" {\nvoid f();\n}", "2 2 f undefined 0 d extern \"C\" void f();"},
        {"X::X(int a) : b(a) {}", "1 2 X.X undefined 0 b X::X(int a);"},
        {"X::X(int a) : p(&x), q(1) {}", "1 2 X.X undefined 0 b X::X(int a);"},
        {"struct Q {\n int b : 3;\n operator char*() const;\n};",
         "1 1 Q undefined 0 b struct Q | 2 4 Q.b public 0 d int b : 3; | "
         "3 8 Q.operator char* public 0 d operator char*() const;"},
        {"int v[N] = { 1, 2 };", "1 128 v undefined 0 d int v[N] = { 1, 2 };"},
        {"int m[2][2] = { {1, 2}, {3, 4} };", "1 128 m undefined 0 d int m[2][2] = { {1, 2}, {3, 4} };"},
        {"void f() try { g(); } catch (int e) { }", "1 2 f undefined 0 b void f();"},
        {"template<> class X<int> { };", "1 1 X undefined 0 b class X<int>"},
        {"extern template class X<int>;\nint after;", "2 128 after undefined 0 d int after;"},
        {"class D; struct E;\nenum { A, B };", ""},
        {"enum E { A = 1, B };", "1 64 E undefined 0 b enum E { A = 1, B };"},
        {"class C {\npublic: virtual int f() const = 0; };",
         "1 1 C undefined 0 b class C | 2 8 C.f public 64 d virtual int f() const = 0;"},
        {"struct { int f() { return 1; } } s;",
         "1 128 s undefined 0 d struct { int f() { return 1; } } s;"},
        {"struct T { void g() try { h(); } catch (int) { k(); } } t;",
         "1 128 t undefined 0 d struct T{ void g() try { h(); } catch (int) { k(); } } t;"},
        // Member texts with several declarators, a template head or a linkage around them.
        {"struct {\n int a, *b;\n static const char*  c [2];\n template <class T> T f(T x);\n} v;\n"
         "extern \"C\" { struct W { int  m; }; }",
         "1 128 v undefined 0 d struct { int a , *b; static const char *c[2]; "
         "template<class T> T f(T x); } v; | "
         "2 128 v.b public 0 d int *b; | 3 128 v.c public 4 d static const char *c[2]; | "
         "4 2 v.f public 0 d template<class T> T f(T x); | 6 1 W undefined 0 b extern \"C\" struct W"},
        // A parenthesis before "*" or "&" inside skipped text opens a pair like any other.
        {"void f(int (*cb)(int), int x);\nint g;",
         "1 2 f undefined 0 d void f(int (*cb)(int), int x); | 2 128 g undefined 0 d int g;"},
        {"int q = (*a, b);\nint h;",
         "1 128 q undefined 0 d int q = (*a, b); | 2 128 h undefined 0 d int h;"},
        {"struct P {\n operator int*() const;\n C& operator=(const C&);\n};",
         "1 1 P undefined 0 b struct P | 2 8 P.operator int* public 0 d operator int*() const; | "
         "3 8 P.operator= public 0 d C &operator=(const C&);"},
    };
    for (const Case& c : cases) {
        g_code_elems.reset();
        EXPECT_EQ(parse(c.in), 0) << c.in << capture.got;
        EXPECT_EQ(elements(), c.out) << c.in;
    }
}

// "override", "final", "noexcept" and a macro after a parameter list belong to the function's
// text; a word the reader cannot place leaves the declaration out with an error, never renamed.
TEST_F(CppParse, WordsAfterTheParameterList) {
    EXPECT_EQ(parse("class C {\npublic:\n void f() override;\n int g() const noexcept;\n"
                    " void h() final;\n void i() noexcept(false);\n"
                    " virtual void j() const noexcept override = 0;\n"
                    " C() noexcept { }\n"
                    " void k() Q_DECL_NOTHROW;\n int *p MACRO;\n int m;\n};\n"
                    "DECLARE(X) int f();\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(),
              "1 1 C undefined 0 b class C | 3 8 C.f public 0 d void f() override; | "
              "4 8 C.g public 0 d int g() const noexcept; | 5 8 C.h public 0 d void h() final; | "
              "6 8 C.i public 0 d void i() noexcept(false); | "
              "7 8 C.j public 64 d virtual void j() const noexcept override = 0; | "
              "8 8 C.C public 0 b C() noexcept; | 9 8 C.k public 0 d void k() Q_DECL_NOTHROW; | "
              "11 4 C.m public 0 d int m; | 13 2 f undefined 0 d DECLARE(X) int f();");
    EXPECT_NE(capture.got.find("in.cpp(10): ERROR: Declaration not read, left out: int *p MACRO\n"),
              std::string::npos)
        << capture.got;
}

// "final" after a class name marks the class, with a base list or without; elsewhere it is
// the word after a parameter list or a name.
TEST_F(CppParse, FinalAfterAClassName) {
    EXPECT_EQ(parse("namespace N { class R final {\npublic: R();\n void f(); }; }\n"
                    "class S final : public B, C {\n"
                    " void g() final { }\n"
                    " void h() override final;\n"
                    " int final : 3;\n"
                    "};\n"
                    "template<class T> struct X<T*> final\n{ };\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(),
              "1 1 N.R undefined 0 b class R final | 2 8 N.R.R public 0 d R(); | "
              "3 8 N.R.f public 0 d void f(); | "
              "4 1 S undefined 0 b class S final : public B, private C | "
              "5 8 S.g private 0 b void g() final; | 6 8 S.h private 0 d void h() override final; | "
              "7 4 S.final private 0 d int final : 3; | "
              "9 1 X undefined 0 b template<class T> struct X<T*> final")
        << capture.got;
    EXPECT_EQ(capture.got, "");
}

// A word after a plain declarator whose type stands before it ("int count MACRO;") is no
// declared name: the declaration is left out with an error, never renamed. A macro-like word
// between the type and a plain name ("char FAR charf;") is no declarator.
TEST_F(CppParse, WordAfterAPlainDeclarator) {
    EXPECT_EQ(parse("class C {\npublic:\n"
                    " int count Q_DECL_UNUSED_MEMBER;\n"
                    " static const int value DEPRECATED;\n"
                    " std::string name MACRO;\n"
                    " QList<int> items MACRO;\n"
                    " struct S s MACRO;\n"
                    " int a, b MACRO;\n"
                    " unsigned long int;\n"
                    " unsigned long long total;\n"
                    " EXPORT int kept;\n"
                    " Handle h MACRO;\n"
                    " char FAR charf;\n"
                    " int MAX_SIZE DEPRECATED;\n"
                    " QMap<int, T>::const_iterator it;\n"
                    " typedef typename std::remove_cv<T>::type NoCV;\n"
                    "};\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(),
              "1 1 C undefined 0 b class C | 10 4 C.total public 0 d unsigned long long total; | "
              "11 4 C.kept public 0 d EXPORT int kept; | 12 4 C.MACRO public 0 d Handle h MACRO; | "
              "13 4 C.charf public 0 d char FAR charf; | "
              "15 4 C.it public 0 d QMap<int, T>::const_iterator it; | "
              "16 64 C.NoCV public 256 d typedef typename std::remove_cv<T> ::type NoCV;");
    const std::string e = "): ERROR: Declaration not read, left out: ";
    const std::string in = dir.path() + "/in.cpp(";
    EXPECT_EQ(capture.got, in + "3" + e + "int count Q_DECL_UNUSED_MEMBER\n" + in + "4" + e +
                               "static const int value DEPRECATED\n" + in + "5" + e +
                               "std::string name MACRO\n" + in + "6" + e + "QList<int> items MACRO\n" +
                               in + "7" + e + "struct S s MACRO\n" + in + "8" + e + "int a , b MACRO\n" +
                               in + "9" + e + "unsigned long int\n" + in + "14" + e +
                               "int MAX_SIZE DEPRECATED\n")
        << capture.got;
}

// A macro word or call after a declarator never names the element. After a plain name with
// its type before, also before an initialiser, a brace or a bit-field width, the declaration
// is left out with an error; a prototype macro of old C headers (zlib's "OF((...))") and a
// macro after a parameter list (libxml2's "LIBXML_ATTR_FORMAT(3,4)", glibc's "__THROW")
// stay in the text of the function they follow.
TEST_F(CppParse, MacroWordsNeverNameTheElement) {
    EXPECT_EQ(parse("class H {\npublic:\n"
                    " int count MACRO = 0;\n"
                    " static const int value DEPRECATED = 5;\n"
                    " int flags MACRO : 3;\n"
                    " int size MACRO { 4 };\n"
                    " int kept = 1;\n"
                    " unsigned bits : 2;\n"
                    " QString s = \"x\";\n"
                    " Handle h MACRO = 0;\n"
                    "};\n"
                    "ZEXTERN int ZEXPORT deflate OF((z_streamp strm, int flush));\n"
                    "ZEXTERN const char * ZEXPORT zError OF((int));\n"
                    "typedef voidpf (*alloc_func) OF((voidpf opaque, uInt items, uInt size));\n"
                    "int gzprintf Z_ARG((gzFile file, const char *format, ...));\n"
                    "ZEXTERN gzFile ZEXPORT gzopen OF((const char *path, const char *mode));\n"
                    "XMLPUBFUN int xmlStrPrintf(xmlChar *buf, int len, const char *msg, ...) "
                    "LIBXML_ATTR_FORMAT(3,4);\n"
                    "int xprintf(const char *fmt, ...) ATTR_FORMAT(1, 2);\n"
                    "extern char *strcpy (char *dest, const char *src) __THROW __nonnull ((1, 2));\n"
                    "void k() Q_DECL_NOTHROW;\n"
                    "int count DEPRECATED(x);\n"
                    "int EXPORT COUNT(int);\n"
                    "static MyType MYFUNC(int x);\n"
                    "Foo s((x));\n"
                    "void f() my_attr;\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(),
              "1 1 H undefined 0 b class H | 7 4 H.kept public 0 d int kept = 1; | "
              "8 4 H.bits public 0 d unsigned bits : 2; | 9 4 H.s public 0 d QString s = \"x\"; | "
              "10 4 H.MACRO public 0 d Handle h MACRO = 0; | "
              "12 2 deflate undefined 0 d ZEXTERN int ZEXPORT deflate OF((z_streamp strm, int flush)); | "
              "13 2 zError undefined 0 d ZEXTERN const char *ZEXPORT zError OF((int)); | "
              "14 64 alloc_func undefined 256 d typedef voidpf (*alloc_func) "
              "OF((voidpf opaque, uInt items, uInt size)); | "
              "15 2 gzprintf undefined 0 d int gzprintf Z_ARG((gzFile file, const char *format, ...)); | "
              "16 2 gzopen undefined 0 d ZEXTERN gzFile ZEXPORT gzopen "
              "OF((const char *path, const char *mode)); | "
              "17 2 xmlStrPrintf undefined 0 d XMLPUBFUN int xmlStrPrintf(xmlChar *buf, int len, "
              "const char *msg, ...) LIBXML_ATTR_FORMAT(3,4); | "
              "18 2 xprintf undefined 0 d int xprintf(const char *fmt, ...) ATTR_FORMAT(1, 2); | "
              "19 2 strcpy undefined 8 d extern char *strcpy(char *dest, const char *src) __THROW "
              "__nonnull((1, 2)); | "
              "20 2 k undefined 0 d void k() Q_DECL_NOTHROW; | "
              "22 2 COUNT undefined 0 d int EXPORT COUNT(int); | "
              "23 2 MYFUNC undefined 4 d static MyType MYFUNC(int x); | "
              "24 2 s undefined 0 d Foo s((x)); | 25 2 f undefined 0 d void f() my_attr;");
    const std::string e = "): ERROR: Declaration not read, left out: ";
    const std::string in = dir.path() + "/in.cpp(";
    EXPECT_EQ(capture.got, in + "3" + e + "int count MACRO = 0\n" + in + "4" + e +
                               "static const int value DEPRECATED = 5\n" + in + "5" + e +
                               "int flags MACRO : 3\n" + in + "6" + e + "int size MACRO\n" + in +
                               "21" + e + "int count DEPRECATED(x)\n");
}

// The word after a declarator never names the element, wherever the declarator stands: after
// a parameter list it is the function's attribute, after any other declarator the declaration
// is not read.
TEST_F(CppParse, WordAfterADeclaratorInEveryPlace) {
    expect_rows({
        {"int count MACRO[3];", "-"},
        {"extern char *gettext (const char *__msgid) __THROW __attribute_format_arg__ (1);",
         "1 2 gettext undefined 8 d extern char *gettext(const char *__msgid) __THROW "
         "__attribute_format_arg__(1);"},
        {"int g(int a) my_attr(1);", "1 2 g undefined 0 d int g(int a) my_attr(1);"},
        {"extern void *xmalloc (size_t n) __THROW __attribute_malloc__ __wur;",
         "1 2 xmalloc undefined 8 d extern void *xmalloc(size_t n) __THROW __attribute_malloc__ "
         "__wur;"},
        {"int (*hook)(int) my_attr(2);", "1 2 hook undefined 0 d int (*hook)(int) my_attr(2);"},
        {"int count my_attr(1);", "-"},
        {"static const int value DEPRECATED[2];", "-"},
        {"int *p my_attr(1);", "-"},
        {"int a[2] F(x);", "-"},
        {"int a[2] MACRO;", "-"},
        {"int a, b MACRO[3];", "-"},
        {"int f() my_attr, g();", "1 2 g undefined 0 d int g();"},
        {"int f() MACRO[2];", "-"},
        {"int f(int)(long);", "-"},
        {"GIT_EXTERN(int) git_open(void) my_attr;",
         "1 2 git_open undefined 0 d GIT_EXTERN(int) git_open(void) my_attr;"},
        // After a macro without a semicolon ("GIT_BEGIN_DECL", "FT_BEGIN_HEADER").
        {"GIT_BEGIN_DECL GIT_EXTERN(int) git_open(void);",
         "1 2 git_open undefined 0 d GIT_BEGIN_DECL GIT_EXTERN(int) git_open(void);"},
        {"FT_BEGIN_HEADER FT_EXPORT( FT_Error ) FT_Init( FT_Library *a );",
         "1 2 FT_Init undefined 0 d FT_BEGIN_HEADER FT_EXPORT(FT_Error ) FT_Init(FT_Library *a );"},
        {"char FAR names[3];", "1 128 names undefined 0 d char FAR names[3];"},
        {"int EXPORT COUNT[3];", "1 128 COUNT undefined 0 d int EXPORT COUNT[3];"},
        {"unsigned long table[4];", "1 128 table undefined 0 d unsigned long table[4];"},
        {"std::string names[3];", "1 128 names undefined 0 d std::string names[3];"},
        {"void (*signal(int sig, void (*func)(int)))(int);",
         "1 2 signal undefined 0 d void (*signal(int sig, void (*func)(int)))(int);"},
        {"struct S {\n int f() my_attr(1);\n};",
         "1 1 S undefined 0 b struct S | 2 8 S.f public 0 d int f() my_attr(1);"},
        {"struct S { int count MACRO[3]; };", "1 1 S undefined 0 b struct S", true},
        {"int f(x)(long);", "-"},
        {"struct Widget { Widget() my_attr(1); };", "1 1 Widget undefined 0 b struct Widget", true},
        {"struct Widget { Widget() my_attr; };", "1 1 Widget undefined 0 b struct Widget", true},
        {"struct Widget { Widget() Q_DECL_NOTHROW; };",
         "1 1 Widget undefined 0 b struct Widget"},
        {"int CB(int)(long);", "-"},
    });
}

// A word in capitals after "*" or "&" and before the name is a macro before the name, as one
// after the type is (SDL's "SDLCALL", libxml2's "XMLCALL"); a word after a pointer declarator
// that is no such macro is never the name.
TEST_F(CppParse, MacroBetweenAPointerAndTheName) {
    expect_rows({
        {"char * API_CONV ptr_of(int k);", "1 2 ptr_of undefined 0 d char *API_CONV ptr_of(int k);"},
        {"int & API_CONV ref_of(int k);", "1 2 ref_of undefined 0 d int &API_CONV ref_of(int k);"},
        {"int API_CONV count_of(int k);", "1 2 count_of undefined 0 d int API_CONV count_of(int k);"},
        {"extern DECLSPEC const char *SDLCALL SDL_GetError(void);",
         "1 2 SDL_GetError undefined 8 d extern DECLSPEC const char *SDLCALL SDL_GetError(void);"},
        {"XMLPUBFUN xmlChar * XMLCALL xmlStrdup(const xmlChar *cur);",
         "1 2 xmlStrdup undefined 0 d XMLPUBFUN xmlChar *XMLCALL xmlStrdup(const xmlChar *cur);"},
        {"char ** API_CONV pp_of(void);", "1 2 pp_of undefined 0 d char **API_CONV pp_of(void);"},
        {"char * const API_CONV cp_of(void);",
         "1 2 cp_of undefined 0 d char *const API_CONV cp_of(void);"},
        {"template <class T> T * INLINE_HINT maxp(T a);",
         "1 2 maxp undefined 0 d template<class T> T *INLINE_HINT maxp(T a);"},
        {"static inline char & API_CONV s_of(void);",
         "1 2 s_of undefined 36 d static inline char &API_CONV s_of(void);"},
        {"char * API_CONV API_EXTRA two_of(void);",
         "1 2 two_of undefined 0 d char *API_CONV API_EXTRA two_of(void);"},
        {"char * API_CONV PTR_OF(int);", "1 2 PTR_OF undefined 0 d char *API_CONV PTR_OF(int);"},
        {"char * __stdcall ptr_w(int k);", "1 2 ptr_w undefined 0 d char *__stdcall ptr_w(int k);"},
        {"extern char *__restrict buf_p;", "1 128 buf_p undefined 8 d extern char *__restrict buf_p;"},
        {"extern void __cdecl debug_break(void);",
         "1 2 debug_break undefined 8 d extern void __cdecl debug_break(void);"},
        {"char * API_CONV ptr_of(int k) ATTR_X;",
         "1 2 ptr_of undefined 0 d char *API_CONV ptr_of(int k) ATTR_X;"},
        {"const char * API_CONV name_ptr;", "1 128 name_ptr undefined 0 d const char *API_CONV name_ptr;"},
        {"char * API_CONV EXTRA p;", "1 128 p undefined 0 d char *API_CONV EXTRA p;"},
        // What tells no macro before a name keeps the declaration out.
        {"char * api_conv ptr_of(int k);", "-"},
        {"char *buf MACRO_ALIGN;", "-"},
        {"int *P MACRO;", "-"},
        {"char * API_CONV API_X;", "-"},
        {"const int *ptr UNUSED_VAR = 0;", "-"},
        {"unsigned long *arr MACRO_PACK[4];", "-"},
        {"Handle *p MACRO_A MACRO_B;", "-"},
    });
    g_code_elems.reset();
    EXPECT_EQ(parse("struct S {\n char * API_CONV m_of(int k);\n};"), 0);
    EXPECT_EQ(elements(), "1 1 S undefined 0 b struct S | "
                          "2 8 S.m_of public 0 d char *API_CONV m_of(int k);");
}

// A macro around a pointer declarator ("(*GIT_CALLBACK(gfree))") gives the name inside it; a
// call of names alone there declares nothing the reader can name, and a call with a parameter
// list is a function that returns a pointer to one. A calling convention before the star
// ("(__cdecl *pfn)") leaves the name after it.
TEST_F(CppParse, MacroAroundAPointerDeclarator) {
    expect_rows({
        {"struct alloc {\n void (*GIT_CALLBACK(gfree))(void *p);\n};",
         "1 1 alloc undefined 0 b struct alloc | "
         "2 8 alloc.gfree public 0 d void (*GIT_CALLBACK(gfree))(void *p);"},
        {"typedef void (*GIT_CALLBACK(cb_t))(int);",
         "1 64 cb_t undefined 256 d typedef void (*GIT_CALLBACK(cb_t))(int);"},
        {"int (**GIT_CALLBACK(pp))(int);", "1 2 pp undefined 0 d int (**GIT_CALLBACK(pp))(int);"},
        {"void (*SIGNAL_OF(int sig))(int);",
         "1 2 SIGNAL_OF undefined 0 d void (*SIGNAL_OF(int sig))(int);"},
        {"void (*CB(a, b))(int);", "-"},
        // A calling convention before the star of a pointer to a function.
        {"typedef uintptr_t (__cdecl * pfn_begin)(void *, unsigned);",
         "1 64 pfn_begin undefined 256 d typedef uintptr_t(__cdecl * pfn_begin)(void *, unsigned);"},
        {"void (XMLCALL *cb)(int);", "1 2 cb undefined 0 d void(XMLCALL *cb)(int);"},
        {"void (XMLCALL EXTRA **cbp)(int);", "1 2 cbp undefined 0 d void(XMLCALL EXTRA **cbp)(int);"},
        {"void (xmlcall *cb)(int);", "-"},
        {"void (XMLCALL *cb, int)(int);", "-"},
    });
}

// A word before a class, enum or typename specifier that no declarator follows is no name: a
// macro without a semicolon (glib's "G_BEGIN_DECLS") is left out as one, anything else has the
// declaration reported.
TEST_F(CppParse, MacroBeforeATypeSpecifierNamesNothing) {
    expect_rows({
        {"MY_BEGIN_DECLS\nstruct timeval;", ""},
        {"MY_BEGIN_DECLS struct timeval;\nint after;", "2 128 after undefined 0 d int after;"},
        {"QT_BEGIN_NAMESPACE class Foo { public: int x; };", "1 1 Foo undefined 0 b class Foo"},
        {"MY_BEGIN_DECLS enum E { A };", "1 64 E undefined 0 b enum E { A };"},
        {"DECLARE(X) struct S;", ""},
        {"BEGIN_A BEGIN_B union U;", ""},
        {"__extension__ struct ext;", ""},
        {"MY_BEGIN_DECLS struct timeval tv;",
         "1 128 tv undefined 0 d MY_BEGIN_DECLS struct timeval tv;"},
        {"my_begin struct timeval;", "-"},
        {"int *p struct timeval;", "-"},
    });
    g_code_elems.reset();
    capture.got.clear();
    EXPECT_EQ(parse("class C {\n Q_OBJECT\n struct Inner;\n int m;\n};"), 0);
    EXPECT_EQ(elements(), "1 1 C undefined 0 b class C | 4 4 C.m private 0 d int m;");
    EXPECT_EQ(capture.got, "");
}

// A function type named in parentheses declares that name, after a type word, a pointer or
// a type specifier, in every declarator place; after another plain word nothing tells a macro
// call from a type ("my_t (fn)(int)"), and the declaration is reported.
TEST_F(CppParse, NameInParenthesesIsTheDeclaredName) {
    expect_rows({
        {"typedef void (free_fn)(void *data);",
         "1 64 free_fn undefined 256 d typedef void(free_fn)(void *data);"},
        {"typedef int(json_fn)(struct json_object *jso, int level);",
         "1 64 json_fn undefined 256 d typedef int(json_fn)(struct json_object *jso, int level);"},
        {"typedef unsigned long (ul_fn)(int);",
         "1 64 ul_fn undefined 256 d typedef unsigned long(ul_fn)(int);"},
        {"typedef struct x *(mk_fn)(int);",
         "1 64 mk_fn undefined 256 d typedef struct x *(mk_fn)(int);"},
        {"typedef const char *(name_fn)(int);",
         "1 64 name_fn undefined 256 d typedef const char *(name_fn)(int);"},
        {"typedef void (*(pp_fn))(int);", "1 64 pp_fn undefined 256 d typedef void (*(pp_fn))(int);"},
        {"void (f)(int);", "1 2 f undefined 0 d void(f)(int);"},
        {"struct s {\n void (cb)(int);\n};",
         "1 1 s undefined 0 b struct s | 2 8 s.cb public 0 d void(cb)(int);"},
        {"int (x);", "1 128 x undefined 0 d int(x);"},
        {"int (y) = 3;", "1 128 y undefined 0 d int(y) = 3;"},
        {"typedef my_t (my_fn)(int);", "-"},
    });
}

// Of a function, a plain word with nothing but specifiers before it is the return type, and the
// one name in parentheses after it the function's (gobject's "(g_set_object)", kept from a
// function-like macro of its name): declared, defined, in a class, returning a pointer. A type
// before the word, a typedef, or arguments that are no parameter list leave it unread.
TEST_F(CppParse, FunctionNameInParenthesesAfterATypeName) {
    expect_rows({
        {"static inline gboolean\n(g_set_object) (GObject **object_ptr,\n  GObject *new_object)\n{\n return 1;\n}",
         "2 2 g_set_object undefined 36 b static inline gboolean(g_set_object)(GObject **object_ptr, GObject *new_object);"},
        {"gboolean (g_decl)(GObject **p);", "1 2 g_decl undefined 0 d gboolean(g_decl)(GObject **p);"},
        {"extern const gchar (g_c)(void);", "1 2 g_c undefined 8 d extern const gchar(g_c)(void);"},
        {"GObject *(g_ref)(gpointer o);", "1 2 g_ref undefined 0 d GObject *(g_ref)(gpointer o);"},
        {"namespace n {\nHandle (open_it)(const char *path) { return Handle(); }\n}",
         "2 2 n.open_it undefined 0 b Handle(open_it)(const char *path);"},
        {"class K {\npublic:\n static inline Result (make)(int a) { return Result(); }\n Result (get)() const;\n};",
         "1 1 K undefined 0 b class K | 3 8 K.make public 36 b static inline Result(make)(int a); | "
         "4 8 K.get public 0 d Result(get)() const;"},
        {"int cb(x)(int);", "-"},
        {"Foo (x)(1);", "-"},
        {"Foo (x, y)(int);", "-"},
        {"Foo (int)(long);", "-"},
    });
}

// An rvalue reference is a reference declarator wherever "&" is one: before a function's
// name, a member's, in a conversion operator's type; the file goes on after it.
TEST_F(CppParse, RvalueReferences) {
    expect_rows({
        {"B && f(B && b);\nint after;",
         "1 2 f undefined 0 d B &&f(B && b); | 2 128 after undefined 0 d int after;"},
        {"class C {\npublic:\n C(C&& o);\n C& operator=(C&&);\n B&& m;\n operator B&&();\n};",
         "1 1 C undefined 0 b class C | 3 8 C.C public 0 d C(C&& o); | "
         "4 8 C.operator= public 0 d C &operator=(C&&); | 5 4 C.m public 0 d B &&m; | "
         "6 8 C.operator B&& public 0 d operator B&&();"},
        {"template <class T> T&& fwd(T& t);",
         "1 2 fwd undefined 0 d template<class T> T &&fwd(T& t);"},
        {"int (&&r)[3] = g();", "1 128 r undefined 0 d int (&&r)[3] = g();"},
    });
}

// One word alone has no type to declare it: a macro that stands for fields
// ("jpeg_common_fields;") is reported, never documented as a member so named.
TEST_F(CppParse, LoneWordIsNoDeclaration) {
    expect_rows({
        {"struct jpeg_compress_struct { jpeg_common_fields;\n int dest;\n};",
         "1 1 jpeg_compress_struct undefined 0 b struct jpeg_compress_struct | "
         "2 4 jpeg_compress_struct.dest public 0 d int dest;",
         true},
        {"jpeg_common_fields;", "-"},
        {"COMMON_FIELDS;", "-"},
    });
}

// White space is the characters 9 to 13 and the blank: a lone CR, a vertical tab or a form
// feed part tokens as a blank does. A UTF-8 character in a name stands whole in the message.
TEST_F(CppParse, WhiteSpaceAndCharactersAboveAscii) {
    expect_rows({
        {"int b0;\nint\rb1\v(void)\f;\r\nint b2;",
         "1 128 b0 undefined 0 d int b0; | 2 2 b1 undefined 0 d int b1(void); | "
         "3 128 b2 undefined 0 d int b2;"},
    });
    EXPECT_EQ(parse("int b0;\nint caf\xC3\xA9;"), 1);
    EXPECT_NE(capture.got.find("in.cpp(2): ERROR 11: Syntax error with token: #195 \"\xC3\xA9\"\n"),
              std::string::npos)
        << capture.got;
    capture.got.clear();
    EXPECT_EQ(parse("int \xE2\x82\xAC;"), 1);
    EXPECT_NE(capture.got.find("#226 \"\xE2\x82\xAC\""), std::string::npos) << capture.got;
}

// A literal operator is one operator name, without the blanks, wherever it is declared.
TEST_F(CppParse, LiteralOperatorIsAnOperator) {
    expect_rows({
        {"long double operator\"\"_km(long double v);\nint after;",
         "1 2 operator\"\"_km undefined 0 d long double operator\"\"_km(long double v); | "
         "2 128 after undefined 0 d int after;"},
        {"long double operator\"\" _mi(long double v);",
         "1 2 operator\"\"_mi undefined 0 d long double operator\"\"_mi(long double v);"},
        {"int operator \"\" _x(const char *s, std::size_t n);",
         "1 2 operator\"\"_x undefined 0 d int operator\"\"_x(const char *s, std::size_t n);"},
        {"template <char... C> int operator\"\"_bin();",
         "1 2 operator\"\"_bin undefined 0 d template<char... C> int operator\"\"_bin();"},
        {"namespace lit { struct U { friend U operator\"\"_u(unsigned long long v); }; }",
         "1 1 lit.U undefined 0 b struct U"},
    });
}

// A macro around the declarator ("GIT_CALLBACK(name)", which stands for "(*name)") gives the
// name inside it, as a member, a typedef or a variable; it never names the element. So does
// a pointer to a member function, whose parenthesis the scanner does not take for one
// before a star.
TEST_F(CppParse, MacroAroundTheDeclarator) {
    EXPECT_EQ(parse("typedef struct git_allocator {\n"
                    " void * GIT_CALLBACK(gmalloc)(size_t n, const char *file, int line);\n"
                    " void GIT_CALLBACK(gfree)(void *ptr);\n"
                    "} git_allocator;\n"
                    "typedef int GIT_CALLBACK(my_cb)(int a);\n"
                    "int GIT_CALLBACK( spaced )(void);\n"
                    "STDMETHOD(Release)(void) PURE;\n"
                    "typedef void (QTextStream::*QTSMFI)(int);\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(),
              "1 1 git_allocator undefined 0 b struct git_allocator | "
              "2 8 git_allocator.gmalloc public 0 d void *GIT_CALLBACK(gmalloc)(size_t n, const "
              "char *file, int line); | "
              "3 8 git_allocator.gfree public 0 d void GIT_CALLBACK(gfree)(void *ptr); | "
              "4 64 git_allocator undefined 256 d typedef struct git_allocator{ void "
              "*GIT_CALLBACK(gmalloc)(size_t n, const char *file, int line); void "
              "GIT_CALLBACK(gfree)(void *ptr); } git_allocator; | "
              "5 64 my_cb undefined 256 d typedef int GIT_CALLBACK(my_cb)(int a); | "
              "6 2 spaced undefined 0 d int GIT_CALLBACK(spaced )(void); | "
              "7 2 Release undefined 0 d STDMETHOD(Release)(void) PURE; | "
              "8 64 QTSMFI undefined 256 d typedef void(QTextStream::*QTSMFI)(int);");
    EXPECT_EQ(capture.got, "");
}

// The fields of a struct or union without a name that a typedef names are members of the
// typedef's name, which declares the class where the struct begins, as a struct with a name
// does; a struct without a name inside another gives its fields to that one, named by their
// path from its declarator ("in.x"), or by their own name when it has none.
TEST_F(CppParse, MembersOfAnUnnamedStructNamedByATypedef) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"typedef struct {\n\n unsigned int version;\n int flags;\n} diff_options;",
         "1 1 diff_options undefined 256 d typedef struct { unsigned int version; int flags; } "
         "diff_options; | 3 4 diff_options.version public 0 d unsigned int version; | "
         "4 4 diff_options.flags public 0 d int flags;"},
        {"typedef union {\n int i;\n float f;\n} u;",
         "1 1 u undefined 256 d typedef union { int i; float f; } u; | "
         "2 4 u.i public 0 d int i; | 3 4 u.f public 0 d float f;"},
        {"typedef struct {\n int x;\n} a,\n *pa;",
         "1 1 a undefined 256 d typedef struct { int x; } a; | 2 4 a.x public 0 d int x; | "
         "4 64 pa undefined 256 d typedef struct { int x; } *pa;"},
        {"typedef struct {\n int x;\n} *pb, b;",
         "1 1 b undefined 256 d typedef struct { int x; } b; | 2 4 b.x public 0 d int x; | "
         "3 64 pb undefined 256 d typedef struct { int x; } *pb;"},
        {"typedef struct {\n int x;\n} *px;",
         "1 1 px undefined 256 d typedef struct { int x; } *px; | 2 4 px.x public 0 d int x;"},
        {"typedef struct {\n struct {\n  int deep;\n } inner;\n union {\n  int u;\n };\n"
         " struct In {\n  int z;\n } in;\n} T;",
         "1 1 T undefined 256 d typedef struct { struct { int deep; } inner; union { int u; }; "
         "struct In{ int z; } in; } T; | "
         "2 4 T.inner public 0 d struct { int deep; } inner; | 3 4 T.inner.deep public 0 d int deep; | "
         "6 4 T.u public 0 d int u; | 8 1 T.In public 0 b struct In | "
         "9 4 T.In.z public 0 d int z; | 10 4 T.in public 0 d struct In{ int z; } in;"},
        {"struct S {\n struct {\n  int x;\n } in;\n int y;\n};",
         "1 1 S undefined 0 b struct S | 2 4 S.in public 0 d struct { int x; } in; | "
         "3 4 S.in.x public 0 d int x; | 5 4 S.y public 0 d int y;"},
        // libyaml's parser: two fields of one name in two unnamed structs, told apart.
        {"struct parser {\n struct {\n  char *start;\n  char *end;\n } buffer;\n"
         " struct {\n  char *start;\n } raw;\n struct {\n  struct {\n   int deep;\n  } in;\n"
         " } out[2];\n};",
         "1 1 parser undefined 0 b struct parser | "
         "2 4 parser.buffer public 0 d struct { char *start; char *end; } buffer; | "
         "3 4 parser.buffer.start public 0 d char *start; | "
         "4 4 parser.buffer.end public 0 d char *end; | "
         "6 4 parser.raw public 0 d struct { char *start; } raw; | "
         "7 4 parser.raw.start public 0 d char *start; | "
         "9 4 parser.out public 0 d struct { struct { int deep; } in; } out[2]; | "
         "10 4 parser.out.in public 0 d struct { int deep; } in; | "
         "11 4 parser.out.in.deep public 0 d int deep;"},
        {"typedef struct {\n int x;\n int y;\n} point_t;\nint after;",
         "1 1 point_t undefined 256 d typedef struct { int x; int y; } point_t; | "
         "2 4 point_t.x public 0 d int x; | 3 4 point_t.y public 0 d int y; | "
         "5 128 after undefined 0 d int after;"},
        {"namespace N {\ntypedef struct {\n int x;\n} T;\n}",
         "2 1 N.T undefined 256 d typedef struct { int x; } T; | 3 4 N.T.x public 0 d int x;"},
        {"struct {\n int x;\n} v;\nint after;",
         "1 128 v undefined 0 d struct { int x; } v; | 2 128 v.x public 0 d int x; | "
         "4 128 after undefined 0 d int after;"},
        {"typedef struct tag {\n int x;\n} T;",
         "1 1 tag undefined 0 b struct tag | 2 4 tag.x public 0 d int x; | "
         "3 64 T undefined 256 d typedef struct tag{ int x; } T;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        g_code_elems.reset();
        EXPECT_EQ(parse(c.in), 0) << capture.got;
        EXPECT_EQ(elements(), c.out);
    }
    EXPECT_EQ(capture.got, "");
}

// "<=>" is one operator: a defaulted three-way comparison is read like the other operators,
// and the file goes on.
TEST_F(CppParse, ThreeWayComparisonIsAnOperator) {
    EXPECT_EQ(parse("class Version {\npublic:\n auto operator<=>(const Version&) const = default;\n"
                    " bool operator<=(const Version& o) const;\n"
                    " friend bool operator<=>(const Version&, int);\n};\n"
                    "std::strong_ordering operator<=>(const Version& a, const Version& b);\n"
                    "int after;\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(),
              "1 1 Version undefined 0 b class Version | "
              "3 8 Version.operator<=> public 1 d operator<=>(const Version&) const = default; | "
              "4 8 Version.operator<= public 0 d bool operator<=(const Version& o) const; | "
              "5 2 operator<=> undefined 512 d friend bool operator<=>(const Version&, int); | "
              "7 2 operator<=> undefined 0 d std::strong_ordering operator<=>(const Version& a, "
              "const Version& b); | "
              "8 128 after undefined 0 d int after;");
    EXPECT_EQ(capture.got, "");
}

// A call of a word in capitals standing alone outside a class is a macro used as a statement
// ("QT_REQUIRE_CONFIG(thread);"), no function; in a class it may be the constructor of a class
// named in capitals.
TEST_F(CppParse, MacroStatementsDeclareNothing) {
    EXPECT_EQ(parse("QT_REQUIRE_CONFIG(thread);\nQ_DECLARE_TYPEINFO(QPoint, Q_PRIMITIVE_TYPE);\n"
                    "int f();\nclass URI {\npublic:\n URI(int);\n};\nQFoo(int);\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(), "3 2 f undefined 0 d int f(); | 4 1 URI undefined 0 b class URI | "
                          "6 8 URI.URI public 0 d URI(int); | 8 2 QFoo undefined 0 d QFoo(int);");
    EXPECT_EQ(capture.got, "");
}

// A linkage block gives its prefix to the names at namespace scope only: the members of a
// class, struct or union in it (nested ones too) have no linkage of their own.
TEST_F(CppParse, LinkagePrefixOnlyAtNamespaceScope) {
    EXPECT_EQ(parse("extern \"C\" {\nstruct S {\n int type;\n struct In {\n  int deep;\n } in;\n"
                    " union { int u; };\n};\nint g(void);\nextern \"C++\" {\n class K {\n"
                    " public: void m();\n };\n int h();\n}\nenum E { A };\nstruct T {\n"
                    " enum F { B };\n};\n}\nextern \"C\" int one(void);\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(),
              "2 1 S undefined 0 b extern \"C\" struct S | 3 4 S.type public 0 d int type; | "
              "4 1 S.In public 0 b struct In | 5 4 S.In.deep public 0 d int deep; | "
              "6 4 S.in public 0 d struct In{ int deep; } in; | 7 4 S.u public 0 d int u; | "
              "9 2 g undefined 0 d extern \"C\" int g(void); | "
              "11 1 K undefined 0 b extern \"C++\" class K | 12 8 K.m public 0 d void m(); | "
              "14 2 h undefined 0 d extern \"C++\" int h(); | "
              "16 64 E undefined 0 b extern \"C\" enum E { A }; | "
              "17 1 T undefined 0 b extern \"C\" struct T | 18 64 T.F public 0 b enum F { B }; | "
              "21 2 one undefined 0 d extern \"C\" int one(void);");
    EXPECT_EQ(capture.got, "");
}

// One element stands per line: the others are left out and noted for the association's
// report. A class keeps its line against the members written on it.
TEST_F(CppParse, ElementsLeftOutOfTheirLineAreNoted) {
    EXPECT_EQ(parse("int a, b;\nstruct P { int x; int y; };\nvoid f(); void f();\n"
                    "namespace N { class C { public: C(); struct In { int z; }; }; int w; }\n"
                    "struct Q {\n  int q; };\n"),
              0)
        << capture.got;
    EXPECT_EQ(elements(), "1 128 b undefined 0 d int b; | 2 1 P undefined 0 b struct P | "
                          "3 2 f undefined 0 d void f(); | 4 128 N.w undefined 0 d int w; | "
                          "5 1 Q undefined 0 b struct Q | 6 4 Q.q public 0 d int q;");
    EXPECT_EQ(left_out_elems(),
              "1 a | 2 P::x | 2 P::y | 4 N::C::C | 4 N::C::In | 4 N::C::In::z | 4 N::C");
    EXPECT_EQ(capture.got, "");
}

TEST_F(CppParse, DeclarationMacroRecordsNothing) {
    gCppMacro m;
    m.name = "DECLARE";
    m.parameterized = true;
    m.code = gCppMacro::code_declaration;
    Qapp::options.submap("cppmacros")["DECLARE"] =
        cRef<cObj>(new cObjD<gCppMacro>(&cppmacro_type(), m));
    parser.scanner()->reset();
    EXPECT_EQ(parse("DECLARE(X, y);\nint z;"), 0);
    Qapp::options["cppmacros"] = cRef<cObj>();
    EXPECT_EQ(elements(), "2 128 z undefined 0 d int z;");
}

// A test framework's macros: a declaration of its own with a body ("MATCHER(IsEmpty, ...) {
// ... }", "TEST_F(S, T) { ... }"), and arguments that hold parentheses ("DEFINE(f, g(h(1)), \"(\");").
TEST_F(CppParse, DeclarationMacroWithABodyOrNestedArgumentsRecordsNothing) {
    gCppMacro m;
    m.parameterized = true;
    m.code = gCppMacro::code_declaration;
    for (const char* name : {"MATCHER", "DEFINE"}) {
        m.name = name;
        Qapp::options.submap("cppmacros")[name] = cRef<cObj>(new cObjD<gCppMacro>(&cppmacro_type(), m));
    }
    parser.scanner()->reset();
    EXPECT_EQ(parse("namespace t {\nMATCHER(IsEmpty, n ? \"isn't\" : \"is\") {\n  if (a) { return 1; }\n}\n"
                    "DEFINE(flag, g(h(\"x\", 1)), \"doc (y)\");\nint z;\n}\n"),
              0);
    Qapp::options["cppmacros"] = cRef<cObj>();
    EXPECT_EQ(elements(), "6 128 t.z undefined 0 d int z;");
    EXPECT_EQ(capture.got, "");
}

TEST_F(CppParse, ElementsBeforeASyntaxErrorStay) {
    EXPECT_EQ(parse("int a;\nint 5;\nint b;"), 1);
    EXPECT_EQ(elements(), "1 128 a undefined 0 d int a;");
    EXPECT_NE(capture.got.find("in.cpp(2): ERROR 11: Syntax error with token: #292 \"5\""),
              std::string::npos)
        << capture.got;
}

// A forward declaration records no element: its template head ends with it, and is not the
// next element's.
TEST_F(CppParse, TemplateHeadOfAForwardDeclarationEndsWithIt) {
    EXPECT_EQ(parse("template<class T> class C;\nint x;"), 0);
    EXPECT_EQ(elements(), "2 128 x undefined 0 d int x;");
}

// A member of a class template defined outside it ("R<C>::m", however spaced) is the class's
// member, under every head it writes; a specialisation of a function or a class is named as its template.
TEST_F(CppParse, MembersOfATemplateDefinedOutsideItAndSpecialisations) {
    expect_rows({
        {"template <class C> const int R<C>::m;",
         "1 128 R.m undefined 0 d template<class C> const int R<C>::m;"},
        {"template <class C> int N::R<C> ::size() const { return 1; }",
         "1 2 N.R.size undefined 0 b template<class C> int N::R<C>::size() const;"},
        // A member template keeps its class's head and its own, and the next template its own.
        {"template <class T>\ntemplate <class U> V<T> &V<T>::add(U s) { return *this; }\ntemplate <class W> int g(W w);",
         "2 2 V.add undefined 0 b template<class T> template<class U> V<T> &V<T>::add(U s); | "
         "3 2 g undefined 0 d template<class W> int g(W w);"},
        {"template <> void w<char>(char t);\nbool operator<(const Q& a, const Q& b);",
         "1 2 w undefined 0 d void w<char>(char t); | "
         "2 2 operator< undefined 0 d bool operator<(const Q& a, const Q& b);"},
    });
}

// A qualified head's first name is looked up from the scope around it outward, over the classes
// and namespaces of the whole run (a class later in the file too): "A::f" in namespace N is N's
// A where N holds one, else that of the nearest enclosing scope that holds one; where none
// does, the name stays as read. The members of a class of a qualified head follow it.
TEST_F(CppParse, QualifiedHeadsAreLookedUpFromTheirScopeOutward) {
    struct Case {
        const char* in;
        const char* names;  // "line name" of each element
    };
    const Case cases[] = {
        // A class at global scope, its templated members defined in a namespace.
        {"class L {\n template <class T> L(const T& t);\n template <class T> T get() const;\n};\n"
         "namespace d {\ntemplate <class T> L::L(const T& t) {}\ntemplate <class T> T L::get() const { return T(); }\n}",
         "1 L | 2 L.L | 3 L.get | 6 L.L | 7 L.get"},
        // The class is declared after the definition: the run's classes tell, not their order.
        {"namespace d {\nint L::get() { return 0; }\n}\nclass L {\n int get();\n};", "2 L.get | 4 L | 5 L.get"},
        // The enclosing namespace's own name.
        {"namespace n {\nstruct C {\n void f();\n};\nvoid n::C::f() {}\n}", "2 n.C | 3 n.C.f | 5 n.C.f"},
        // A class of the same name in the namespace itself hides the outer one.
        {"struct A {\n void f();\n};\nnamespace n {\nstruct A {\n void f();\n};\nvoid A::f() {}\n}",
         "1 A | 2 A.f | 5 n.A | 6 n.A.f | 8 n.A.f"},
        // Nested namespaces: the class of the outer one; a namespace reopened keeps its own.
        {"namespace o {\nstruct A {\n void f();\n};\nnamespace i {\nvoid A::f() {}\n}\n}\n"
         "namespace o {\nnamespace i {\nstruct B {\n int g();\n};\n}\n}\n"
         "namespace o {\nnamespace i {\nint B::g() { return 0; }\n}\n}",
         "2 o.A | 3 o.A.f | 6 o.A.f | 11 o.i.B | 12 o.i.B.g | 18 o.i.B.g"},
        // Inside linkage blocks, as outside them.
        {"extern \"C++\" {\nstruct A {\n void f();\n};\nnamespace n {\nextern \"C++\" void A::f() {}\n}\n}",
         "2 A | 3 A.f | 6 A.f"},
        // A member of a class template; the members of a class of a qualified head follow it.
        {"template <class T> struct Box {\n int size() const;\n struct In;\n};\nnamespace n {\n"
         "template <class T> int Box<T>::size() const { return 0; }\nstruct Box::In {\n int m;\n};\n}",
         "1 Box | 2 Box.size | 6 Box.size | 7 Box.In | 8 Box.In.m"},
        // Nothing of the name anywhere: the name stays as read.
        {"namespace n {\nvoid U::f() {}\n}", "2 n.U.f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        g_code_elems.reset();
        g_left_out_elems.reset();
        g_cpp_namespaces.reset();
        g_cpp_qualified_heads.reset();
        capture.got.clear();
        EXPECT_EQ(parse(c.in), 0) << capture.got;
        settle_qualified_heads();
        std::string names;
        for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f)
            for (const auto& [line, e] : *f->value) {
                std::string name;
                for (const auto& p : e->name_parts())
                    name += (name.empty() ? "" : ".") + std::string(*p);
                names += (names.empty() ? "" : " | ") + std::to_string(line) + " " + name;
            }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(capture.got, "");
    }
}

TEST_F(CppParse, BaseClausesAreEntered) {
    struct Case {
        const char* in;
        const char* clause;
    };
    const Case cases[] = {
        {"class D : public virtual B, private C { };", "public virtual B, private C"},
        {"class D : public ::N::B { };", "public ::N::B"},
        {"class D : virtual protected ::B, ::C { };", "protected virtual ::B, private ::C"},
        // A struct's or union's base without an access word is public.
        {"struct D : B, virtual C, private E { };", "public B, public virtual C, private E"},
        {"union D : B { };", "public B"},
    };
    for (const Case& c : cases) {
        g_code_elems.reset();
        EXPECT_EQ(parse(c.in), 0) << c.in << capture.got;
        cRef<gBaseClause> clause;
        ASSERT_TRUE(g_base_clauses.bases.find(gString("D"), clause)) << c.in;
        EXPECT_EQ(std::string(clause->decl_text()), c.clause) << c.in;
        const std::string head(c.in, std::string(c.in).find(':'));  // "class D "
        EXPECT_EQ(elements(), "1 1 D undefined 0 b " + head + ": " + c.clause) << c.in;
        g_base_clauses.bases.reset();
        g_base_clauses.derived.reset();
    }
}

TEST_F(CppParse, ShiftTokenClosesTwoTemplateArgumentLists) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"std::vector<std::vector<int>> v;\nint w;",
         "1 128 v undefined 0 d std::vector<std::vector<int>> v; | 2 128 w undefined 0 d int w;"},
        {"template<class T = A<B<C>>> class X;\nint w;\ntemplate<class U = A<B<C>>> int t(U u);",
         "2 128 w undefined 0 d int w; | 3 2 t undefined 0 d template<class U = A<B<C>>> int t(U u);"},
        // Inside parentheses ">>" is a shift.
        {"A<(1 >> 2)> a;\nint w;",
         "1 128 a undefined 0 d A<(1 >> 2)> a; | 2 128 w undefined 0 d int w;"},
    };
    for (const Case& c : cases) {
        g_code_elems.reset();
        EXPECT_EQ(parse(c.in), 0) << c.in << capture.got;
        EXPECT_EQ(elements(), c.out) << c.in;
    }
}

TEST_F(CppParse, UnclosedBodyEndsTheFile) {
    input("int a;\nvoid f() { if (x) {");
    try {
        parser.parse();
        FAIL() << "no exception";
    } catch (const gExcFatalAt& e) {
        EXPECT_NE(std::string(e.what()).find("Unexpected end of file"), std::string::npos);
        EXPECT_EQ(std::string(e.where().make_string()), dir.path() + "/in.cpp(2)");
    }
    EXPECT_EQ(elements(), "1 128 a undefined 0 d int a;");
    // The same parser serves the next file from a clean state.
    EXPECT_EQ(parse("class C {"), 1);
    g_code_elems.reset();
    EXPECT_EQ(parse("int z;"), 0);
    EXPECT_EQ(elements(), "1 128 z undefined 0 d int z;");
}

TEST_F(CppParse, AcceptsDeclarationsAndRejectsTheRest) {
    struct Case {
        const char* in;
        int result;
    };
    for (const Case& c : {Case{"", 0}, Case{"int x;", 0}, Case{"unsigned long x, *p;", 0},
                          Case{"class C : public B { public: int m; };", 0},
                          Case{"namespace A { namespace { int x; } int y; } int z;", 0},
                          Case{"extern \"C\" int f;", 0}, Case{"using namespace std;", 0},
                          Case{"typedef struct S T;", 0}, Case{"int x", 1},
                          Case{"int 5;", 1}}) {
        EXPECT_EQ(parse(c.in), c.result) << c.in;
    }
}

TEST_F(CppParse, SyntaxErrorNamesTheToken) {
    EXPECT_EQ(parse("int x"), 1);
    EXPECT_NE(capture.got.find("Syntax error with token: #0 \"end of file\""), std::string::npos)
        << capture.got;
    EXPECT_EQ(parse("int 12345678901234567890123;"), 1);
    EXPECT_NE(capture.got.find("#292 \"12345678901234567890...\""), std::string::npos)
        << capture.got;
}

// The end of the file inside a class or namespace is reported where the innermost one began,
// not on a line after the last one.
TEST_F(CppParse, EndOfFileInsideAClassNamesWhereItBegan) {
    struct Case {
        const char* in;
        const char* line;
    };
    for (const Case& c : {Case{"int a;\nclass Open {\npublic:\n    int x;\n", "(2)"},
                          Case{"namespace n {\nint a;\nclass Open {\n    int x;\n", "(3)"},
                          Case{"namespace n {\nclass Shut {\n    int x;\n};\nint b;\n", "(1)"},
                          Case{"struct S {\n    int a;\n    struct {\n        int x;\n", "(3)"},
                          // A base list ending before the "{" line: the class began at its key.
                          Case{"class Open : public B\n{ int x;\n", "(1)"},
                          Case{"namespace n {\ntemplate <class T>\nstruct Open : B<T>,\n    C\n{\n", "(3)"},
                          Case{"int a;\nint b\n", "(3)"}}) {
        capture.got.clear();
        EXPECT_EQ(parse(c.in), 1) << c.in;
        EXPECT_NE(capture.got.find(std::string("in.cpp") + c.line + ": ERROR 11: Syntax error with token: #0 \"end of file\""),
                  std::string::npos)
            << c.in << capture.got;
    }
}

TEST_F(CppParse, CollectsBalancedText) {
    input("a, (b), c) rest");
    EXPECT_EQ(std::string(parser.skip_balanced('(', ')')), "a, (b), c)");
    EXPECT_EQ(parser.scanner()->mode(), 0);
    EXPECT_EQ(parser.lookahead(), -1);
    // Keywords, names before "::" or "(" and operators keep their text as written.
    input("const std ::string& s, unsigned int (f)(int), this->x, ::g(y)) rest");
    EXPECT_EQ(std::string(parser.skip_balanced('(', ')')),
              "const std ::string& s, unsigned int (f)(int), this->x, ::g(y))");
    EXPECT_EQ(parser.scanner()->mode(), 0);
}

TEST_F(CppParse, SkipsBalancedTextWithoutCollectingIt) {
    input("a, (b), c) rest;");
    EXPECT_EQ(std::string(parser.skip_balanced('(', ')', false)), "");
    EXPECT_EQ(parser.scanner()->mode(), 0);
    EXPECT_EQ(parser.lookahead(), -1);
    EXPECT_EQ(std::string(parser.skip_until(gString(";"))), " rest");
}

TEST_F(CppParse, CollectsUpToAStopCharacter) {
    input("{ {1, 2}, {3, 4} };");
    EXPECT_EQ(std::string(parser.skip_until(gString(",;"))), "{ {1, 2}, {3, 4} }");
    EXPECT_EQ(parser.lookahead(), ';');
    input("f(a, b), y;");
    EXPECT_EQ(std::string(parser.skip_until(gString(",;"))), "f(a, b)");
    EXPECT_EQ(parser.lookahead(), ',');
}

TEST_F(CppParse, CollectingToTheEndOfInputFails) {
    input("int f() { return 1;");
    try {
        parser.skip_balanced('{', '}');
        FAIL() << "no exception";
    } catch (const gExcFatalErr& e) {
        EXPECT_NE(std::string(e.what()).find("Unexpected end of file"), std::string::npos);
    }
    EXPECT_EQ(parser.scanner()->mode(), 0);
    input("x = 1");
    EXPECT_THROW(parser.skip_until(gString(",;")), gExcFatalErr);
}

TEST_F(CppParse, ScopesClassesAndLinkage) {
    parser.enter_scope(gStrList(gString("A")), 1);
    parser.enter_scope(gStrList(), 1);
    gStrList cls;
    cls.push_back(gString("N"));
    cls.push_back(gString("C"));
    parser.enter_class(cls, gString("class "), 1);
    EXPECT_EQ(std::string(parser.current_access()), "private");
    parser.enter_class(gStrList(gString("D")), gString("struct "), 1);
    EXPECT_EQ(std::string(parser.current_access()), "public");
    EXPECT_EQ(parser.scope().size(), 4u);
    parser.leave_class();
    EXPECT_EQ(std::string(parser.current_access()), "private");
    EXPECT_EQ(parser.scope().size(), 3u);
    parser.leave_class();
    EXPECT_FALSE(parser.in_class());
    EXPECT_EQ(std::string(parser.current_access()), "undefined");
    parser.leave_scope();
    ASSERT_EQ(parser.scope().size(), 1u);
    EXPECT_EQ(std::string(*parser.scope().front()), "A");
    parser.leave_scope();
    EXPECT_TRUE(parser.scope().empty());

    EXPECT_EQ(std::string(parser.linkage_prefix()), "");
    parser.push_linkage(gString("\"C\""));
    EXPECT_EQ(std::string(parser.linkage_prefix()), "extern \"C\" ");
    parser.template_prefix(gString("template<class T> "));
    parser.enter_class(cls, gString("union "), 1);
    parser.reset();
    EXPECT_EQ(std::string(parser.current_access()), "undefined");
    EXPECT_EQ(std::string(parser.linkage_prefix()), "");
    EXPECT_EQ(std::string(parser.template_prefix()), "");
    EXPECT_TRUE(parser.scope().empty());
}

}  // namespace

// An attribute of any syntax, in every place a compiler takes one, is skipped whole: each
// element keeps the name, kind, line and text it has without it, and none is named after it.
TEST_F(CppParse, AttributesChangeNoElement) {
    // "@" stands for the attribute.
    const char* const forms[] = {
        "@ int g;", "int @ g;", "int g @;", "int g @ = 0;", "static @ const int k = 1;",
        "int @ checked_fn(int);", "@ int f(int);", "int f(int) @;", "int f @ (int);",
        "void f(int a @, @ int b);", "int * @ p;", "int *p @;", "extern \"C\" @ int ec(void);",
        "static __inline__ void @ inl(void *p) { }",
        "int fmt(const char *f, ...) @;",
        "struct pk { int a; } @;", "struct @ pk { int a; };", "class @ D : public B { };",
        ("class @ C {\npublic:\n @ int m() const;\n int x @;\n @ int y;\n unsigned b : 3 @;\n"
         " int n() const @;\n void set(@ int v @);\n};"),
        "enum @ E { A @, B @ = 2 };", "typedef int @ aint;", "typedef int aint @;",
        "typedef struct @ { int q; } packed_t;", "typedef struct { int q; } @ packed_t;",
        "namespace @ ns { int nv; }", "template <class T> @ T tf(T);",
        "struct bits { unsigned : 4 @; int v; };", "typedef void (@ *fp)(int);",
        "void (@ *fp)(int);", "typedef void (* @ fp)(int);",
    };
    const char* const attributes[] = {"__attribute__((unused))", "[[maybe_unused]]",
                                      "__declspec(dllexport)", "alignas(8)",
                                      "__attribute__ ((format(printf, 1, (2))))",
                                      "[[deprecated(\"use ]] g\"), gnu::unused]]"};
    auto replaced = [](std::string s, const std::string& by) {
        for (std::size_t at; (at = s.find('@')) != std::string::npos;)
            s.replace(at, 1, by);
        return s;
    };
    for (const char* form : forms) {
        g_code_elems.reset();
        capture.got.clear();
        EXPECT_EQ(parse(replaced(form, "")), 0) << form;
        const std::string want = elements();
        EXPECT_NE(want, "") << form;
        for (const char* a : attributes) {
            const std::string in = replaced(form, a);
            SCOPED_TRACE(in);
            g_code_elems.reset();
            EXPECT_EQ(parse(in), 0) << capture.got;
            EXPECT_EQ(elements(), want);
        }
        EXPECT_EQ(capture.got, "");
    }
}

// "static_assert" and C11's "_Static_assert" declare nothing, at namespace and class scope; a
// bit-field width without a name ("unsigned : 4;") neither, while a name after it and a comma
// is a bit-field of its type. The next element keeps its name.
TEST_F(CppParse, StaticAssertionsAndUnnamedBitFieldsDeclareNothing) {
    expect_rows({
        {"static_assert(sizeof(struct s) == 4, \"size\");\nint after;",
         "2 128 after undefined 0 d int after;"},
        {"_Static_assert(sizeof(int) == 4, \"size\");\nint after;",
         "2 128 after undefined 0 d int after;"},
        {"static_assert(f(a, (b)), \"x\"); static_assert(true);", ""},
        {"struct s {\n static_assert(sizeof(int) == 4, \"in\");\n int k;\n};",
         "1 1 s undefined 0 b struct s | 3 4 s.k public 0 d int k;"},
        {"struct s {\n unsigned int : 4;\n int : 0;\n unsigned : 2, named : 3;\n"
         " const unsigned : 1;\n uint32_t : 3;\n unsigned int flags : 3;\n};",
         "1 1 s undefined 0 b struct s | 4 4 s.named public 0 d unsigned : 2 named : 3; | "
         "7 4 s.flags public 0 d unsigned int flags : 3;"},
        {"union u {\n unsigned : 4;\n int v;\n};",
         "1 1 u undefined 0 b union u | 3 4 u.v public 0 d int v;"},
    });
}

// A call of a word in capitals whose arguments are no parameter list stands for a whole
// declaration (libpng's "PNG_EXPORT(1, int, f, (void))"): the declaration is left out with an
// error, never documented under the macro's name. Before another declaration such a call is
// left out alone, and the declaration after it is read.
TEST_F(CppParse, MacroCallWithoutParametersNamesNothing) {
    expect_rows({
        {"typedef PNG_CALLBACK(void, *png_error_ptr, (png_structp, png_const_charp));", "-"},
        {"PNG_FP_EXPORT(32, void, png_set_gamma, (png_structrp png_ptr, double g)) "
         "PNG_EXPORT(33, void, png_f, (void));",
         "-"},
        {"PNG_EXPORT(33, void, png_f, (void)) int after;", "1 128 after undefined 0 d int after;", true},
        {"int F(\"x\") g;", "-"},
        {"PNG_EXPORT(33, void, png_f, (void));", ""},
        {"GIT_EXTERN(int) git_open(void);", "1 2 git_open undefined 0 d GIT_EXTERN(int) git_open(void);"},
        {"int F(void);", "1 2 F undefined 0 d int F(void);"},
        {"int F(int a, ...);", "1 2 F undefined 0 d int F(int a, ...);"},
        {"int F(::T a, const char *b);", "1 2 F undefined 0 d int F(::T a, const char *b);"},
    });
}

// A call of a macro that writes its own ";" ("MAKE_API(int, made, (int w))") before the next
// declaration is a declaration of its own, left out with an error at its line; the declaration
// after it is read, with the comment before it, wherever the call stands and however many calls
// come in a row. A comment before the call is the call's.
TEST_F(CppParse, DeclarationMacroCallBeforeADeclarationIsLeftOutAlone) {
    struct Case {
        const char* in;
        const char* out;
        std::vector<int> told;  // the lines of the calls left out
        const char* no_element;
    };
    const Case cases[] = {
        {"MAKE_API(int, made, (int w))\nint nxt(int id);", "2 2 nxt undefined 0 d int nxt(int id);", {1}, "1:2"},
        {"MAKE_API(int, made, (int w)) int nxt(int id);", "1 2 nxt undefined 0 d int nxt(int id);", {1}, ""},
        {"namespace ns {\nMAKE_API(int, f, (int w))\nint nxt(int id);\n}",
         "3 2 ns.nxt undefined 0 d int nxt(int id);", {2}, "1:3 2:2 4:4"},
        {"extern \"C\" {\nMAKE_API(int, a, (int w)) MAKE_API(void, b, (void))\n"
         "MAKE_API(int,\n   c,\n   (int w, int (*cb)(int)))\nint nxt(int id);\n}",
         "6 2 nxt undefined 0 d extern \"C\" int nxt(int id);", {2, 2, 3}, "1:3 2:2 3:2 7:4"},
        {"class K {\npublic:\n MAKE_API(int, f, (int w))\n int mem(int q);\n};",
         "1 1 K undefined 0 b class K | 4 8 K.mem public 0 d int mem(int q);", {3}, "3:2"},
        {"MAKE_API(int, f, (int w))\nint defn(int z) { return z; }\nint after;",
         "2 2 defn undefined 0 b int defn(int z); | 3 128 after undefined 0 d int after;", {1}, "1:2"},
        {"MAKE_API(int, f, (int w))\nstatic const char *name;", "2 128 name undefined 4 d static const char *name;",
         {1}, "1:2"},
        // A call for a type or a return type stays part of its declaration.
        {"GIT_EXTERN(int)\ngit_open(void);", "2 2 git_open undefined 0 d GIT_EXTERN(int) git_open(void);", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        g_code_elems.reset();
        g_no_element_lines.reset();
        capture.got.clear();
        EXPECT_EQ(parse(c.in), 0) << capture.got;
        EXPECT_EQ(elements(), c.out);
        std::string told;
        for (const int line : c.told)
            told += "in.cpp(" + std::to_string(line) + "): ERROR: Declaration not read, left out: ";
        std::string got;
        for (std::size_t at = capture.got.find("in.cpp("); at != std::string::npos;
             at = capture.got.find("in.cpp(", at + 1))
            got += capture.got.substr(at, capture.got.find("left out: ", at) + 10 - at);
        EXPECT_EQ(got, told) << capture.got;
        std::string lines;
        for (auto f = g_no_element_lines.begin(); f != g_no_element_lines.end(); ++f)
            for (const auto& [ln, v] : *f->value)
                lines += (lines.empty() ? "" : " ") + std::to_string(ln) + ":" + std::to_string(v);
        EXPECT_EQ(lines, c.no_element);
    }
}

// A macro call for the type of a member or variable ("TAILQ_ENTRY(event) next;", libevent) is
// read as one before a function's name is: the name after it is declared.
TEST_F(CppParse, MacroCallForTheTypeOfAName) {
    expect_rows({
        {"struct event {\n TAILQ_ENTRY(event) next;\n LIST_ENTRY(x) *p;\n"
         " TAILQ_HEAD(, event) head;\n static TAILQ_ENTRY(x) arr[2];\n};",
         "1 1 event undefined 0 b struct event | "
         "2 4 event.next public 0 d TAILQ_ENTRY(event) next; | "
         "3 4 event.p public 0 d LIST_ENTRY(x) *p; | "
         "4 4 event.head public 0 d TAILQ_HEAD(, event) head; | "
         "5 4 event.arr public 4 d static TAILQ_ENTRY(x) arr[2];"},
        {"TAILQ_HEAD(, event) head;", "1 128 head undefined 0 d TAILQ_HEAD(, event) head;"},
        {"LIST_ENTRY(x) *p, q;", "1 128 q undefined 0 d LIST_ENTRY(x) q;"},
    });
}

namespace {

// The lines of the parsed file that declare no element but keep the comment before them.
std::string no_element_lines() {
    std::string out;
    for (auto f = g_no_element_lines.begin(); f != g_no_element_lines.end(); ++f)
        for (const auto& [ln, v] : *f->value)
            out += (out.empty() ? "" : " ") + std::to_string(ln) + ":" + std::to_string(v);
    return out;
}

}  // namespace

// A definition in the old style of C ("int f(a, b) int a; char *b; { ... }") is one function
// definition, standing where its parameter list closed; its parameter declarations are no
// elements, and what follows its body is read as before.
TEST_F(CppParse, OldStyleDefinitionIsOneFunction) {
    expect_rows({
        {"int f(a, b)\nint a;\nchar *b;\n{ return a; }\nint after;",
         "1 2 f undefined 0 b int f(a, b); | 5 128 after undefined 0 d int after;"},
        {"static char *s(p) char *p; { return p; }\nint after;",
         "1 2 s undefined 4 b static char *s(p); | 2 128 after undefined 0 d int after;"},
        {"int many(a, b, c, cb)\n register int a, *b;\n struct pt *c;\n int (*cb)();\n{\n return a;\n}\n"
         "int after;",
         "1 2 many undefined 0 b int many(a, b, c, cb); | 8 128 after undefined 0 d int after;"},
        {"char **\npret(p)\n char **p;\n{ return p; }", "2 2 pret undefined 0 b char **pret(p);"},
        {"__attribute__((unused)) static int attrf(a)\n int a __attribute__((unused));\n{ return 0; }",
         "1 2 attrf undefined 4 b static int attrf(a);"},
        {"EXPORT int ex(a)\n unsigned long a;\n{ return 0; }", "1 2 ex undefined 0 b EXPORT int ex(a);"},
        // Names never declared are ints: the head is a definition as it stands.
        {"int implicit(a, b) { return a; }\nint g() { }\nint olddecl();\nextern char *oldext();",
         "1 2 implicit undefined 0 b int implicit(a, b); | 2 2 g undefined 0 b int g(); | "
         "3 2 olddecl undefined 0 d int olddecl(); | 4 2 oldext undefined 8 d extern char *oldext();"},
        {"extern \"C\" {\nint kf(a)\n int a;\n{ return a; }\nint after;\n}",
         "2 2 kf undefined 0 b extern \"C\" int kf(a); | 5 128 after undefined 0 d extern \"C\" int after;"},
        {"namespace n {\nint nf(a)\n int a;\n{ return a; }\nint after;\n}",
         "2 2 n.nf undefined 0 b int nf(a); | 5 128 n.after undefined 0 d int after;"},
        // Names that a declaration of parameters does not declare: no old-style head.
        {"int f(a, b);\nint h(a) MACRO;", "1 2 f undefined 0 d int f(a, b); | 2 2 h undefined 0 d int h(a) MACRO;"},
        {"X x(a), a;", "1 128 a undefined 0 d X a;"},
    });
    // Its parameter declarations keep the comments before them from later elements.
    g_code_elems.reset();
    g_no_element_lines.reset();
    ASSERT_EQ(parse("int f(a, b)\nint a;\nchar *b;\n{ return a; }\nint after;"), 0) << capture.got;
    EXPECT_EQ(no_element_lines(), "2:2 3:2");
    // A "{" after a declaration that no old-style head opened stays an error.
    capture.got.clear();
    EXPECT_EQ(parse("int x;\n{ }\n"), 1);
    EXPECT_NE(capture.got.find("in.cpp(2): ERROR 11: Syntax error with token: #123 \"{\""), std::string::npos)
        << capture.got;
    capture.got.clear();
    EXPECT_EQ(parse("int f(a)\nint a;\nint other;\n{ }\n"), 1);
    EXPECT_NE(capture.got.find("in.cpp(4): ERROR 11: Syntax error with token: #123 \"{\""), std::string::npos)
        << capture.got;
}

// The old-style form where C has none (in a class body, after a template head) is a
// declaration not read, told at its line: its parameter declarations and body go with it,
// and the members and declarations after it are read. The forms near it that C++ reads (a
// const member, a variable with an initialiser, a template member before a declaration)
// stay what they are.
TEST_F(CppParse, OldStyleFormWhereCHasNoneIsToldAndSkipped) {
    struct Case {
        const char* in;
        const char* out;
        int told;  // the line of the error; 0: none
    };
    const Case cases[] = {
        {"struct S {\n int kr(a, b)\n int a;\n char *b;\n { return a; }\n int after;\n};\nint next;",
         "1 1 S undefined 0 b struct S | 6 4 S.after public 0 d int after; | "
         "8 128 next undefined 0 d int next;",
         3},
        {"class C {\npublic:\n int kr(a) int a; { return a; }\n int after;\n};\nint next;",
         "1 1 C undefined 0 b class C | 4 4 C.after public 0 d int after; | 6 128 next undefined 0 d int next;",
         3},
        {"template <class T> T tf(a)\nT a;\n{ return a; }\nint after;", "4 128 after undefined 0 d int after;", 2},
        {"template <class T>\nstruct B {\n T kr(v)\n  T v;\n { return v; }\n T after;\n};\nint next;",
         "2 1 B undefined 0 b template<class T> struct B | 6 4 B.after public 0 d T after; | "
         "8 128 next undefined 0 d int next;",
         4},
        {"class C {\n int f(a) const;\n Widget g(x);\n int h;\n};\nWidget w(x);\nint x;",
         "1 1 C undefined 0 b class C | 2 8 C.f private 0 d int f(a) const; | 3 8 C.g private 0 d Widget g(x); | "
         "4 4 C.h private 0 d int h; | 6 2 w undefined 0 d Widget w(x); | 7 128 x undefined 0 d int x;",
         0},
        {"template <class T>\nstruct B {\n T get(v) const;\n int v;\n};\ntemplate <class T> T tf(T a);\nT a;",
         "2 1 B undefined 0 b template<class T> struct B | 3 8 B.get public 0 d T get(v) const; | "
         "4 4 B.v public 0 d int v; | 6 2 tf undefined 0 d template<class T> T tf(T a); | 7 128 a undefined 0 d T a;",
         0},
    };
    const auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        g_code_elems.reset();
        capture.got.clear();
        EXPECT_EQ(parse(c.in), 0) << capture.got;
        EXPECT_EQ(elements(), c.out);
        const std::string told = "in.cpp(" + std::to_string(c.told) + "): ERROR: Declaration not read, left out: ";
        EXPECT_EQ(count(capture.got, told), c.told ? 1 : 0) << capture.got;
        EXPECT_EQ(count(capture.got, "ERROR"), c.told ? 1 : 0) << capture.got;
    }
}

// A name declared with a typedef of a function type read before ("typedef int handler_fn(int);"
// then "handler_fn on_event;") is a function, a method in a class; a typedef of a pointer to a
// function, or a pointer to such a function, declares a variable. Without the typedef read,
// nothing tells the name from a variable.
TEST_F(CppParse, NameOfAFunctionTypeIsAFunction) {
    expect_rows({
        {"typedef int handler_fn(int code);\nhandler_fn my_handler;\nextern handler_fn ext;\n"
         "static handler_fn st;\nhandler_fn *ptr;",
         "1 64 handler_fn undefined 256 d typedef int handler_fn(int code); | "
         "2 2 my_handler undefined 0 d handler_fn my_handler; | 3 2 ext undefined 8 d extern handler_fn ext; | "
         "4 2 st undefined 4 d static handler_fn st; | 5 128 ptr undefined 0 d handler_fn *ptr;"},
        {"typedef char *(retp_fn)(int);\ntypedef retp_fn other_fn;\nother_fn a;\nretp_fn b;",
         "1 64 retp_fn undefined 256 d typedef char *(retp_fn)(int); | "
         "2 64 other_fn undefined 256 d typedef retp_fn other_fn; | 3 2 a undefined 0 d other_fn a; | "
         "4 2 b undefined 0 d retp_fn b;"},
        {"typedef void (paren_fn)(void *p);\n__attribute__((unused)) paren_fn ph;",
         "1 64 paren_fn undefined 256 d typedef void(paren_fn)(void *p); | "
         "2 2 ph undefined 0 d paren_fn ph;"},
        {"typedef int (*ptr_fn)(int);\nptr_fn pv;\ntypedef int arr_t[3];\narr_t av;",
         "1 64 ptr_fn undefined 256 d typedef int (*ptr_fn)(int); | 2 128 pv undefined 0 d ptr_fn pv; | "
         "3 64 arr_t undefined 256 d typedef int arr_t[3]; | 4 128 av undefined 0 d arr_t av;"},
        {"namespace ns {\ntypedef int fn_t(int);\nfn_t in_ns;\n}\nns::fn_t outside;\n"
         "struct S {\n ns::fn_t on_event;\n int plain;\n};",
         "2 64 ns.fn_t undefined 256 d typedef int fn_t(int); | 3 2 ns.in_ns undefined 0 d fn_t in_ns; | "
         "5 2 outside undefined 0 d ns::fn_t outside; | 6 1 S undefined 0 b struct S | "
         "7 8 S.on_event public 0 d ns::fn_t on_event; | 8 4 S.plain public 0 d int plain;"},
        {"extern \"C\" {\ntypedef void c_fn(void);\nc_fn c_handler;\n}",
         "2 64 c_fn undefined 256 d extern \"C\" typedef void c_fn(void); | "
         "3 2 c_handler undefined 0 d extern \"C\" c_fn c_handler;"},
        {"unknown_fn h;", "1 128 h undefined 0 d unknown_fn h;"},
        // A type of the name in another scope: the plain name tells no function type.
        {"namespace a {\ntypedef int cb(int);\n}\nnamespace b {\ntypedef int cb;\ncb value;\n}\na::cb fn;",
         "2 64 a.cb undefined 256 d typedef int cb(int); | 5 64 b.cb undefined 256 d typedef int cb; | "
         "6 128 b.value undefined 0 d cb value; | 8 2 fn undefined 0 d a::cb fn;"},
    });
}
