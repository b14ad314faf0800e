/*
 * Exercises access by path to nested attribute objects: reading with getattrp, writing with
 * setattrp, which takes either a path and a value or a whole text of assignments, and the helpers
 * that append split text or keys. Objects are parsed from text by read() and compared through
 * text_of(), or by address where it matters that an object was kept or replaced. The error cases
 * create an Output before the call, because the details of an error appear only on the standard
 * error stream.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/cattr.h"
#include "core/cattrfile.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "outsink.h"

namespace {

// A null reference gives an empty string, so a comparison fails with a message instead of a crash.
std::string text_of(const cRef<cObj>& o) {
    std::ostringstream os;
    if (o)
        o->writeobj(os);
    return os.str();
}

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one.
cRef<cObj> read(const char* text) {
    cRef<cObj> o;
    EXPECT_EQ(0, cObj::readobj(text, o)) << text;
    return o;
}

// What reaches the standard output and error streams while it lives.
class Output {
public:
    // The sink exists before this body runs; whatever was still buffered is flushed into it and
    // dropped, so each case sees only its own output.
    Output() {
        OutSink::first_idle();
        std::cerr.flush();
        sink_.clear();
    }
    std::string str() {
        std::cerr.flush();
        return sink_.all();
    }

private:
    OutSink sink_;
};

TEST(AttrPath, Get) {
    cRef<cObj> o = read("{ a = {b = 5; 'a b' = 6; 3 = seven}; v = [x, y, z, w] }");
    struct Case {
        const char* path;
        const char* want;   // the object's text; "bad" and "badfind" for the sentinels
        const char* error;  // on the standard error stream
    };
    // A number step reaches the integer key 3 of the map as well as the fourth element of the
    // vector, and quotes allow names with blanks. A well formed path that leads nowhere gives
    // badfind in silence; a malformed one gives bad and a message. Constants such as true or #nil
    // are no keys.
    const Case cases[] = {
        {"a/b", "5", ""},
        {"/a/b", "5", ""},
        {" a / b ", "5", ""},
        {"a/x", "badfind", ""},
        {"x/y", "badfind", ""},
        {"a/'a b'", "6", ""},
        {"a/\"a b\"", "6", ""},
        {"a/3", "seven", ""},
        {"v/3", "w", ""},
        {"a//", "bad", "ERROR in call of getattrp, path 'a//'  Wrong final / \n"},
        {"a//b", "bad", "ERROR in call of getattrp, path 'a//b', bad entry: /\n"},
        {"a/", "bad", "ERROR in call of getattrp, path 'a/', bad entry: \n"},
        {"a/true", "bad", "ERROR in call of getattrp, path 'a/true', bad entry: true\n"},
        {"#nil", "bad", "ERROR in call of getattrp, path '#nil', bad entry: #nil\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Output out;
        cRef<cObj> r = o->getattrp(c.path);
        // Both sentinels are ordinary objects, so they are told apart by address before anything
        // is written as text.
        std::string got = r.get() == cat::bad().get()       ? "bad"
                          : r.get() == cat::badfind().get() ? "badfind"
                                                            : text_of(r);
        EXPECT_EQ(c.want, got);
        EXPECT_EQ(c.error, out.str());
    }
    // The last step answers what getattr of the object reached gives.
    EXPECT_EQ(o->getattrp("a/b")->getattr(cat::make_valobj("c")).get(),
              o->getattrp("a/b/c").get());
}

TEST(AttrPath, SetWithOperators) {
    cRef<cObj> o = read("{ list = [1]; e = x; n = 1 }");
    // The last argument allows missing steps to be made: x does not exist yet and is created on
    // the way to y.
    EXPECT_TRUE(o->setattrp("x/y", cat::make_valobj("v"), true));
    EXPECT_EQ("v", cat::as_string(o->getattrp("x/y")));

    // Keeps hold of the value object, so that a replacement would show as a different address.
    cRef<cObj> n_before = o->getattrp("n");
    EXPECT_TRUE(o->setattrp("n", cat::make_valobj(5), false));
    EXPECT_EQ(n_before.get(), o->getattrp("n").get());  // assigned into the present value
    EXPECT_EQ("5", text_of(n_before));

    // The operator stands at the end of the path; << appends to the present list.
    EXPECT_TRUE(o->setattrp("list <<", cat::make_valobj(2), false));
    EXPECT_EQ("[1, 2, ]", text_of(o->getattrp("list")));

    cRef<cObj> y = cat::make_valobj("y");
    // With &= the entry takes the given object itself, while the plain assignment to n above kept
    // the old object and changed its content.
    EXPECT_TRUE(o->setattrp("e &=", y, false));
    EXPECT_EQ(y.get(), o->getattrp("e").get());
}

TEST(AttrPath, SetReportsMissingPaths) {
    cRef<cObj> o = read("{ a = 1 }");
    struct Case {
        const char* path;
        const char* error;
    };
    // The first three paths are well formed but lead to something missing, and the message names
    // the first missing step: /x for x/y. The others fail while the path is still being split.
    const Case cases[] = {
        {"x/y", "Call of setattrp with not existing path: /x\n"},
        {"list <<", "Call of setattrp with operator '<<' is not allowed in case of not "
                    "existing path: /list\n"},
        {"x/b += ", "Call of setattrp with operator '+=' is not allowed in case of not "
                    "existing path: /x\n"},
        {"a//b", "ERROR in setattrp:  Bad final or duplicate /\n"},
        {"a 1", "ERROR in setattrp: Separator / or operator expected, bad entry: 1\n"},
        {"#x", "ERROR in setattrp: Bad no-key entry: #x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Output out;
        EXPECT_FALSE(o->setattrp(c.path, cat::make_valobj(7), false));
        EXPECT_EQ(c.error, out.str());
    }
    // All the cases ran on the same object, so this shows that none of the failed calls left a
    // trace.
    EXPECT_EQ("{a= 1; }", text_of(o));
}

TEST(AttrPath, SetText) {
    cRef<cObj> o = read("{ a = 0; e = q }");
    cRef<cObj> a = o->getattrp("a");
    // Semicolon and comma both separate assignments. The steps b and c are created, and += then
    // works on the new entry, so d can be read below it.
    EXPECT_TRUE(o->setattrp("a = 1; b/c += {d = 2}, e &= 'x'", true));
    EXPECT_EQ(a.get(), o->getattrp("a").get());
    EXPECT_EQ("1", text_of(a));
    EXPECT_EQ("2", text_of(o->getattrp("b/c/d")));
    EXPECT_EQ("x", cat::as_string(o->getattrp("e")));
    // Separators alone or an empty text hold no assignment, and doing nothing counts as success.
    EXPECT_TRUE(o->setattrp(";;", false));
    EXPECT_TRUE(o->setattrp("", false));

    struct Case {
        const char* text;
        const char* error;
    };
    // The order matters: the cases share one object, and the check behind the loop expects the 4
    // that the last text assigns after its first part failed.
    const Case cases[] = {
        {"a 1", "ERROR in setattrp: Separator / or operator expected, bad entry: 1\n"},
        {"a", "ERROR in setattrp: Operator and value missed \n"},
        {"x/y = 1; a = 3", "Call of setattrp with not existing path: /x\n"},
        {"a = #foo; a = 4", "Unknown #-value (no defined const): #foo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Output out;
        EXPECT_FALSE(o->setattrp(c.text, false));
        std::string got = out.str();
        // Searches for the message instead of comparing everything, so further output around it
        // does not fail the case.
        EXPECT_NE(std::string::npos, got.find(c.error)) << got;
    }
    // A failed assignment does not stop the later ones.
    EXPECT_EQ("4", text_of(o->getattrp("a")));
}

TEST(AttrPath, DissectionAndKeys) {
    cRef<cObj> v(new cVectorObj);
    // The gap between two separators gives an empty entry, but the separator at the end adds none:
    // four elements.
    v->append_dissection("x;y;;z;", ';');
    EXPECT_EQ("[x, y, \"\", z, ]", text_of(v));
    v->append_dissection("", ';');
    EXPECT_EQ(4, static_cast<cMapObj&>(*v).size());

    cRef<cObj> m = read("{ a = 1 }");
    // Only missing keys are added, with nil as their value; a keeps its 1.
    static_cast<cMapObj&>(*m).append_keys("a,b", ',');
    EXPECT_EQ("{a= 1; b= #nil; }", text_of(m));
    // A vector takes no named keys, so the call leaves its four elements as they are.
    static_cast<cVectorObj&>(*v).append_keys("q", ',');
    EXPECT_EQ(4, static_cast<cMapObj&>(*v).size());
}

}  // namespace
