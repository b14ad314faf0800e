/*
 * Checks the text format for attribute trees from both sides: what the writer puts out, and what
 * the reader makes of good and broken text. Most tests go through read_text, which scans a string
 * and returns status, object, signalled errors and the remaining console output, or through
 * read_ok, which also expects no errors. Writing and reading are mostly checked against each
 * other, so text that was read and written once has to stay the same from then on. Types defined
 * in a text enter a global registry, and the tests that define them take them out again.
 */
#include "core/cattrfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/cattr.h"
#include "core/cattspec.h"
#include "core/citer.h"
#include "core/cnumfmt.h"
#include "core/cstd.h"
#include "core/ctrace.h"
#include "failingbuf.h"
#include "outsink.h"
#include "otheruser.h"
#include "privatens.h"
#include "testsupport.h"

namespace {

std::string text_of(const cObj& o) {
    std::ostringstream os;
    o.writeobj(os);
    return os.str();
}

// Catches what goes to the standard output and error streams while it lives.
class CerrCapture {
public:
    // Text still buffered from before is flushed first and then thrown away, so a test sees just
    // what it caused itself.
    CerrCapture() {
        OutSink::first_idle();
        std::cout.flush();
        std::cerr.flush();
        sink_.clear();
    }
    // Flushes before looking, and returns the text gathered since construction, so a second call
    // includes the first one's text.
    std::string str() {
        std::cout.flush();
        std::cerr.flush();
        return sink_.all();
    }

private:
    OutSink sink_;
};

// Every error sent on a scanner's signal, one line each: the kind (the code without its
// severity bit) or the code in hex, a blank and the text.
class ErrorLog {
public:
    explicit ErrorLog(const cSignal1<cErr&>& sig) : slot_(this, &ErrorLog::take) {
        sig.connect(slot_);
    }
    std::string lines;
    std::vector<std::string> texts;

private:
    void take(cErr& e) {
        texts.push_back(e.as_string());
        std::ostringstream os;
        // Code 0x40000002 is logged as "2". The lower bound is exclusive, so 0x40000000 itself
        // appears in hex, as the attspec tests expect.
        if (e.code() > 0x40000000u && e.code() <= 0x40000007u)
            os << (e.code() & 0xFFu);
        else
            os << std::hex << "0x" << e.code();
        os << ' ' << e.as_string() << '\n';
        lines += os.str();
    }
    cSlot1<ErrorLog, cErr&> slot_;
};

struct Read {
    int status = 0;
    cRef<cObj> obj;
    std::string errors;   // from the error signal
    std::string cerr;     // from the standard error stream
};

// Runs one scan with both outputs watched. The log is connected before scan_obj, since errors are
// signalled while it runs.
Read read_text(const std::string& text, bool comments = false) {
    Read r;
    std::istringstream is(text);
    CerrCapture capture;
    {
        cAttrScan scan(is, false);
        scan.return_com(comments);
        ErrorLog log(scan.sig_error());
        r.status = scan.scan_obj(r.obj);
        r.errors = log.lines;
        // Leave out what the error handler printed of them.
        r.cerr = capture.str();
        for (const std::string& t : log.texts) {
            // Each signalled error has also been printed; one printed copy per error is cut out,
            // so that `cerr` keeps just lines that came without a signal, such as "Cannot insert
            // key =b".
            std::size_t at = r.cerr.find(t + "\n");
            if (at != std::string::npos)
                r.cerr.erase(at, t.size() + 1);
        }
    }
    return r;
}

// The expectations do not stop the test, so the object returned can still be empty after a
// failure; callers that need it check it with ASSERT_TRUE.
cRef<cObj> read_ok(const std::string& text, bool comments = false) {
    Read r = read_text(text, comments);
    EXPECT_EQ(0, r.status) << text;
    EXPECT_EQ("", r.errors) << text;
    return r.obj;
}

// A file read the way settings with comments are read.
cRef<cObj> read_file_with_comments(const std::string& name) {
    // The scanner starts on a stream that is not open yet; openfile then opens the file by name,
    // so messages can name it.
    std::ifstream f;
    cAttrScan scan(f, false);
    scan.return_com(true);
    EXPECT_TRUE(scan.openfile(name.c_str(), false));
    cRef<cObj> o;
    EXPECT_EQ(0, scan.scan_obj(o));
    EXPECT_EQ(0u, scan.errcount());
    return o;
}

// Builds the map entry by entry in the given order. The reference takes hold of the new map at
// once, so the raw pointer stays valid throughout.
cRef<cObj> map_of(std::initializer_list<std::pair<const char*, cRef<cObj>>> entries) {
    auto* m = new cMapObj;
    cRef<cObj> r(m);
    for (const auto& [k, v] : entries)
        m->datamap().mapitem(k, v);
    return r;
}

cRef<cObj> str(const char* s) { return cat::make_valobj(s); }
cRef<cObj> num(int i) { return cat::make_valobj(i); }

// The result points into the tree and is valid just as long as the tree holds that object.
const cObj& at(const cRef<cObj>& o, const char* path) { return *o->getattrp(path); }

// ---- the format as a whole ----

TEST(AttrFile, FixtureWritesReadsAndWritesTheSameBytes) {
    testsupport::TempDir dir;
    cRef<cObj> first = read_file_with_comments(std::string(QL_TEST_DATA) + "/attrfile/fixture.atr");
    ASSERT_TRUE(first);
    std::string one = dir.file("one.atr"), two = dir.file("two.atr");
    ASSERT_TRUE(write2file(*first, one.c_str(), true));
    cRef<cObj> second = read_file_with_comments(one);
    ASSERT_TRUE(second);
    ASSERT_TRUE(write2file(*second, two.c_str(), true));
    // The two written files are compared with each other, not with the fixture, whose layout may
    // differ from the writer's. What matters is that a written file survives another round.
    EXPECT_EQ(testsupport::read_file(one), testsupport::read_file(two));

    // A #cRef is resolved while reading, so both paths lead to one object, not to two equal maps.
    EXPECT_EQ(second->getattrp("same").get(), second->getattrp("options/htm").get());
    EXPECT_EQ(cat::btrue().get(), second->getattrp("active").get());
    EXPECT_EQ("Demo \"quoted\" back\\slash it's", cat::as_string(second->getattrp("name")));
    // The vector keeps the repeated 2 and so has three entries, while the set has its two members.
    EXPECT_EQ(3, static_cast<const cMapObj&>(at(second, "options/list")).size());
    EXPECT_EQ(2, static_cast<const cMapObj&>(at(second, "options/tags")).size());
    EXPECT_EQ("RTF document", cat::as_string(second->getattrp("kind")->getattr(str("value"))));
    auto* spec = dynamic_cast<cAttspec*>(second->getattrp("title").get());
    ASSERT_TRUE(spec);
    EXPECT_TRUE(spec->is_fixref());
    EXPECT_EQ(&cat::type_string(), spec->get_type());

    const char* expected =
        "// Platform Orvanta(R), Attributes version 2.0\n"
        "// Written by the Quillory attribute writer\n"
        "\n"
        "{ // the settings of one project\n"
        "  name= \"Demo \\\"quoted\\\" back\\\\slash it\\'s\"; // the project name\n"
        "  count= 31; \n"
        "  shown= intf(0x1F); \n"
        "  limit= 7; \n"
        "  ratio= 1.50000f; \n"
        "  scale= 2.50000; \n"
        "  active= #true; \n"
        "  options= {\n"
        "      htm= {\n"
        "          out_dir= \"out/html\"; \n"
        "      }; \n"
        "      list= [1, 2, 2, ]; \n"
        "      tags= <a, b, >; \n"
        "  }; \n"
        "  same= #cRef(/options/htm); \n"
        "  kinds= choice({html= \"HTML pages\"; rtf= \"RTF document\"; }); \n"
        "  kind= kinds(rtf); \n"
        "  title= attspec(type=string; default=Untitled; flag=#FIXED;); \n"
        "}";
    EXPECT_EQ(expected, testsupport::read_file(one));
    // Reading the text registered "kinds" as a type for the whole process; left there, it would
    // affect tests that run later.
    cat::typemap().datamap().delitem("kinds");
}

TEST(AttrFile, WriterLayout) {
    cRef<cObj> shared = map_of({{"x", num(1)}});
    struct Case {
        const char* name;
        cRef<cObj> obj;
        const char* want;
    };
    // Some rules to keep in mind here: a key starting with '#' is not written, but one containing
    // it later is, in quotes. The string true is quoted so that it does not come back as a bool,
    // and a line break becomes a backslash followed by the break. An object met a second time is
    // written as a path to its first place, even when it is a constant.
    const Case cases[] = {
        {"empty map", map_of({}), "{\n}"},
        {"empty map inside", map_of({{"a", map_of({})}}), "{\n  a= {\n  }; \n}"},
        {"empty vector", cRef<cObj>(new cVectorObj), "[]"},
        {"hidden key", map_of({{"#no", num(1)}, {"a#b", num(2)}}), "{\n  \"a#b\"= 2; \n}"},
        {"strings", map_of({{"a", str("abc")}, {"b", str("a b")}, {"c", str("")},
                            {"d", str("true")}, {"e", str("two\nlines")}}),
         "{\n  a= abc; \n  b= \"a b\"; \n  c= \"\"; \n  d= \"true\"; \n"
         "  e= \"two\\\nlines\"; \n}"},
        {"shared map", map_of({{"a", shared}, {"b", shared}}),
         "{\n  a= {\n      x= 1; \n  }; \n  b= #cRef(/a); \n}"},
        {"shared constant", map_of({{"a", cat::btrue()}, {"b", cat::btrue()}}),
         "{\n  a= #true; \n  b= #cRef(/a); \n}"},
        {"int keys", [] {
             auto* m = new cMapObj;
             cRef<cObj> r(m);
             m->datamap().mapitem(num(1), str("x"));
             m->datamap().mapitem(num(2), str("y"));
             return r;
         }(),
         "{\n  1= x; \n  2= y; \n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is written on its own, so the references of one text do not carry over to the
        // next.
        EXPECT_EQ(c.want, text_of(*c.obj));
    }
    // A shared object is written in full again by a later write.
    EXPECT_EQ("{\n  a= {\n      x= 1; \n  }; \n}", text_of(*map_of({{"a", shared}})));
}

TEST(AttrFile, SetOpeningWithASetReadsBack) {
    cRef<cObj> inner(new cSetObj), outer(new cSetObj);
    inner->append(num(1));
    outer->append(inner);
    outer->append(num(2));
    // The blank after the first '<' keeps the two opening brackets apart; the text has to be
    // readable again as a set within a set.
    EXPECT_EQ("< <1, >, 2, >", text_of(*outer));
    cRef<cObj> back = read_ok(text_of(*outer));
    ASSERT_TRUE(back && back->is_set());
    // Members of a set can be fetched by position: index 0 is the inner set.
    EXPECT_TRUE(back->getattr(num(0))->is_set());
    EXPECT_EQ(text_of(*outer), text_of(*back));
}

// Random trees: every byte in strings and keys, every number type, shared objects, both
// layouts and comments. What is read back must be the tree that was written, and writing it
// again must give the same text.
class RandomTree {
public:
    explicit RandomTree(unsigned seed) : rng_(seed) {}

    // Makes one to six entries, as the loop runs from pick(6) down to 0 inclusive. Keys may
    // repeat, so the map can end up smaller.
    cRef<cObj> make() {
        cRef<cObj> top(new cMapObj);
        for (int i = pick(6); i >= 0; --i)
            top->setattr(key(), value(1));
        return top;
    }

private:
    // Gives 0 to n - 1, so n must be at least 1. All randomness comes through here, which is why
    // one seed fixes the whole tree.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Up to seven characters, mostly ones that mean something to the scanner, and about one in six
    // any byte at all, NUL included. One string in eight is replaced by a word that would read as
    // a bool without quotes.
    std::string text() {
        static const char syntax[] = "aZ_09 \"'\\\n\r\t/*#{}[]<>();,=+-.";
        std::string s;
        // The size less one leaves out the terminator of the character table.
        for (int i = pick(8); i > 0; --i)
            s += pick(6) == 0 ? static_cast<char>(pick(256)) : syntax[pick(sizeof syntax - 1)];
        if (pick(8) == 0)
            s = pick(2) ? "true" : "false";
        return s;
    }
    // Int keys run from -50 to 49. Double keys are multiples of 1/8 up to 12.375, which binary
    // floating point holds exactly.
    cRef<cObj> key() {
        switch (pick(3)) {
        case 0: return num(pick(100) - 50);
        case 1: return cRef<cObj>(new cObjD<double>(pick(100) / 8.0));
        default: {
            std::string s = text();
            // A key starting with '#' would be left out by the writer, and the trees would then
            // differ, so such a key gets an "x" in front.
            return cat::make_valobj(s.empty() || s[0] != '#' ? s : "x" + s);
        }
        }
    }
    cRef<cObj> scalar() {
        // A whole number from -2^23 to 2^23 - 1, which a float holds exactly. The exponents below
        // keep the results finite and out of the subnormal range: the largest float is about
        // 2^122, the largest double about 2^922.
        const double mantissa = pick(1 << 24) - (1 << 23);
        switch (pick(7)) {
        // One int in four is one of the two limits, where sign and overflow handling would show.
        case 0: return num(pick(4) == 0 ? (pick(2) ? INT_MIN : INT_MAX) : pick(2000) - 1000);
        case 1: return cRef<cObj>(new cObjD<float>(std::ldexp(float(mantissa), pick(200) - 100)));
        case 2: return cRef<cObj>(new cObjD<double>(std::ldexp(mantissa, pick(1800) - 900)));
        case 3: return cRef<cObj>(new cObjD<bool>(pick(2) == 1));
        case 4: return pick(2) ? cat::btrue() : cat::nil();
        default: return cat::make_valobj(text());
        }
    }
    void comment(const cRef<cObj>& o) {
        // The constants are single objects used by all trees, so they get no comment. One of the
        // texts has no opening marker but contains a closing one, which the writer has to cope
        // with.
        if (pick(6) == 0 && o->refs() < 3 && !o->is_void() && o.get() != cat::btrue().get())
            o->set_comment(pick(2) ? " // note" : "two\nlines */", true);
    }
    cRef<cObj> value(int depth) {
        // One value in eight is a container made earlier, which is how shared objects come about.
        if (!made_.empty() && pick(8) == 0)
            return made_[pick(static_cast<int>(made_.size()))];
        // Containers stop below depth 3, so the recursion ends whatever the random numbers are.
        if (depth > 3 || pick(3) == 0)
            return scalar();
        const int kind = pick(3);
        cRef<cObj> c = kind == 0 ? cRef<cObj>(new cMapObj)
                       : kind == 1 ? cRef<cObj>(new cVectorObj)
                                   : cRef<cObj>(new cSetObj);
        if (pick(3) == 0)
            c->set_omember("wformat", cat::make_valobj(pick(2) ? "sc" : "wc"));
        comment(c);
        for (int i = pick(5); i > 0; --i) {
            cRef<cObj> v = value(depth + 1);
            comment(v);
            if (kind == 0)
                c->setattr(key(), v);
            else
                c->append(v);
        }
        // Recorded once it is filled, so a container cannot be picked as its own descendant and
        // the tree has no cycles.
        made_.push_back(c);
        return c;
    }

    std::mt19937 rng_;
    std::vector<cRef<cObj>> made_;
};

// Types, keys, values and order of a tree, with every object met twice named by its number.
std::string dump(const cRef<cObj>& top) {
    std::map<const cObj*, int> seen;
    std::function<std::string(const cRef<cObj>&)> walk = [&](const cRef<cObj>& o) {
        // The number is the count of objects met so far and is given before the children are
        // visited. An object met again is printed as its number alone, such as @#3, so trees that
        // share objects differently give different text, and a cycle would end here.
        auto [at, first] = seen.emplace(o.get(), static_cast<int>(seen.size()));
        std::string id = "#" + std::to_string(at->second);
        if (!first)
            return "@" + id;
        if (!o->is_container())
            return id + " " + o->type().name() + " " + text_of(*o);
        std::string s = id + " " + o->type().name() + "{";
        auto& hash = static_cast<const cMapObj&>(*o).datamap();
        // Follows the stored order, so a change in the order of the entries shows up as a
        // difference too.
        for (cAttrNode* n = hash.first(); n; n = hash.next(n))
            s += text_of(*n->key) + ":" + walk(n->valref()) + ";";
        return s + "}";
    };
    return walk(top);
}

TEST(AttrFile, RandomTreesComeBack) {
    for (unsigned seed = 0; seed < 300; ++seed) {
        cRef<cObj> tree = RandomTree(seed).make();
        std::string written = text_of(*tree);
        // The trace carries the seed and the text, enough to make a failing tree again.
        SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + written);
        cRef<cObj> back = read_ok(written, true);
        ASSERT_TRUE(back);
        EXPECT_EQ(dump(tree), dump(back));
        // dump compares structure and values; this second round checks that the text settles, with
        // its layout and comments, when it is read and written once more.
        std::string again = text_of(*back);
        EXPECT_EQ(again, text_of(*read_ok(again, true)));
    }
}

TEST(AttrFile, OneLineAndMultiLineLayoutIsKept) {
    // The line break inside v makes both v and the map around it spread over several lines, while
    // a, written on one line, stays on one.
    cRef<cObj> o = read_ok("{ a = {x=1; y=2;}; v = [1,\n2]; }");
    EXPECT_EQ("{\n  a= {x= 1; y= 2; }; \n  v= [\n      1, \n      2, \n  ]; \n}", text_of(*o));
    cRef<cObj> again = read_ok(text_of(*o));
    EXPECT_EQ(text_of(*o), text_of(*again));
}

TEST(AttrFile, ValuesWithoutWriterAreLeftOut) {
    cRef<cObj> nowriter(new cObj(false));
    cRef<cObj> m = map_of({{"a", num(1)}});
    // An iterator cannot be written as a value, so the map leaves its entry out entirely instead
    // of writing a key with nothing behind it.
    static_cast<cMapObj&>(*m).datamap().mapitem("iter", cat::type_map().newobj()->iterobj());
    EXPECT_EQ("{\n  a= 1; \n}", text_of(*m));
    cRef<cObj> it = m->iterobj();
    std::string alone = text_of(*it);
    // On its own the iterator does give text, but with just a comment between the brackets; its id
    // changes from run to run and is taken from the object.
    EXPECT_EQ("iterator(/* id=" + std::to_string(it->obid()) + ", refs=1 */)", alone);
}

TEST(AttrFile, SelfReferenceIsWrittenAsReference) {
    cRef<cObj> m = map_of({{"a", num(1)}});
    static_cast<cMapObj&>(*m).datamap().mapitem("me", m);
    // The empty path stands for the outermost object, here the map itself. Without the reference
    // the writer would descend into it for ever.
    EXPECT_EQ("{\n  a= 1; \n  me= #cRef(); \n}", text_of(*m));
    static_cast<cMapObj&>(*m).datamap().mapitem("me", cat::nil());  // break the cycle
}

TEST(AttrFile, NumbersKeepTheirValue) {
    // Six significant digits are the usual form, so 0.1 becomes 0.100000. The first three values
    // need more digits than that and must get as many as it takes to read back the identical
    // number.
    cRef<cObj> m = map_of({{"d", cRef<cObj>(new cObjD<double>(0.1234567890123))},
                           {"big", cRef<cObj>(new cObjD<double>(1234567.0))},
                           {"f", cRef<cObj>(new cObjD<float>(3.14159274f))},
                           {"short", cRef<cObj>(new cObjD<double>(0.1))},
                           {"neg", num(-2147483647 - 1)}});
    std::string text = text_of(*m);
    EXPECT_NE(std::string::npos, text.find("short= 0.100000;")) << text;
    cRef<cObj> back = read_ok(text);
    EXPECT_EQ(0.1234567890123, *cat::value_of<double>(back->getattrp("d")));
    EXPECT_EQ(1234567.0, *cat::value_of<double>(back->getattrp("big")));
    EXPECT_EQ(3.14159274f, *cat::value_of<float>(back->getattrp("f")));
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be a plain int literal.
    EXPECT_EQ(-2147483647 - 1, *cat::value_of<int>(back->getattrp("neg")));
    EXPECT_EQ(text, text_of(*back));
}

// LF, CR LF, a lone CR and a mix read alike: the same object with the same comments, and
// the same errors on the same lines. A line comment ends at a lone CR too.
TEST(AttrFile, EveryLineEndReadsAlike) {
    const std::string good =
        "// head\n{\n  a= 1; // one\n  b= \"x\";\n  c= [1,\n 2, ];\n  /* block\n  */ d= { e= true; };\n}\n";
    const std::string want = text_of(*read_ok(good, true));
    const std::string bad = "{\n  a= 1; // one\n  b= ;\n\n  c= [1 2];\n}\n";
    const Read bad_want = read_text(bad);
    // Makes sure that the broken text does give errors; otherwise the comparisons below would just
    // match empty strings.
    EXPECT_NE(bad_want.errors, "");
    const auto goods = testsupport::line_end_variants(good);
    const auto bads = testsupport::line_end_variants(bad);
    // One index serves both lists, which relies on line_end_variants giving the same variants in
    // the same order for any text.
    for (std::size_t i = 0; i < goods.size(); ++i) {
        SCOPED_TRACE(goods[i].name);
        EXPECT_EQ(text_of(*read_ok(goods[i].text, true)), want);
        EXPECT_EQ(read_text(bads[i].text).errors, bad_want.errors);
    }
    // The first line end decides: where it is a lone CR, a line comment ends at one; in a file
    // of LF lines a lone CR is a blank.
    EXPECT_EQ(text_of(*read_ok("{ a= 1; // one\rb= 2; }")), text_of(*read_ok("{ a= 1; // one\nb= 2; }")));
    EXPECT_EQ(text_of(*read_ok("{\n a= 1;\rb= 2; }")), text_of(*read_ok("{\n a= 1; b= 2; }")));
    EXPECT_EQ(read_text("{\n a= 1;\r b= ; }").errors, read_text("{\n a= 1;  b= ; }").errors);
    // Vertical tab, form feed and tab count as blanks as well.
    EXPECT_EQ(text_of(*read_ok("{\va=\f1;\t}")), text_of(*read_ok("{ a= 1; }")));
    // A project file read from its path.
    testsupport::TempDir dir;
    EXPECT_EQ(text_of(*read_file_with_comments(dir.write("cr.qlp", "// head\r{\r  a= 1; // one\r  b= 2;\r}\r"))),
              text_of(*read_file_with_comments(dir.write("lf.qlp", "// head\n{\n  a= 1; // one\n  b= 2;\n}\n"))));
}

TEST(AttrFile, StringsAndKeysComeBackUnchanged) {
    const char* samples[] = {"abc", "a b", "", "true", "false", "q\"b\\s'",
                             "line\nbreak", "cr\r\nlf", "\xe4\xf6\xfc", "x#", "0x1F", "1"};
    auto* m = new cMapObj;
    cRef<cObj> r(m);
    // Each sample serves as key and as value. "1" and "0x1F" have to stay strings, and "true" must
    // not turn into a bool.
    for (const char* s : samples)
        m->datamap().mapitem(str(s), str(s));
    cRef<cObj> back = read_ok(text_of(*r));
    auto* b = dynamic_cast<cMapObj*>(back.get());
    ASSERT_TRUE(b);
    // Equal sizes show that no two keys fell together on the way.
    EXPECT_EQ(m->size(), b->size());
    for (const char* s : samples) {
        SCOPED_TRACE(s);
        cRef<cObj> v = b->datamap().getitem(str(s));
        ASSERT_TRUE(cat::value_of<std::string>(v));
        EXPECT_EQ(s, *cat::value_of<std::string>(v));
    }
    // A NUL byte is an ordinary character of a string, in keys too.
    const std::string nul("a\0b", 3);
    m->datamap().mapitem(cat::make_valobj(nul), cat::make_valobj(nul));
    back = read_ok(text_of(*r));
    b = dynamic_cast<cMapObj*>(back.get());
    ASSERT_TRUE(b);
    const std::string* v = cat::value_of<std::string>(b->datamap().getitem(cat::make_valobj(nul)));
    ASSERT_TRUE(v);
    EXPECT_EQ(nul, *v);
    // A key that starts with '#' is left out; such a value is kept.
    m->datamap().mapitem("#hidden", str("#x"));
    m->datamap().mapitem("shown", str("#x"));
    back = read_ok(text_of(*r));
    EXPECT_EQ("#x", cat::as_string(back->getattrp("shown")));
    // Within a path the key has to be quoted, because of its '#'. The result is the badfind
    // object, so the entry is really gone.
    EXPECT_EQ(cat::badfind().get(), back->getattrp("\"#hidden\"").get());
}

TEST(AttrFile, IntfKeepsItsForm) {
    cRef<cObj> o = read_ok("{ a = intf(0x1f); b = intf(b101); c = intf(\"017\"); }");
    // The form is kept with the number: 0x1f keeps its small letter, b101 is filled up to eight
    // digits in groups of four, and "017" is octal, 1 * 8 + 7 = 15, written back without its
    // quotes.
    EXPECT_EQ("{a= intf(0x1f); b= intf(b 0000 0101); c= intf(017); }", text_of(*o));
    auto* a = dynamic_cast<cIntValF*>(o->getattrp("a").get());
    ASSERT_TRUE(a);
    EXPECT_EQ(31, a->value());
    EXPECT_EQ(cIntFormat::hex, a->format());
    EXPECT_EQ(15, dynamic_cast<cIntValF&>(*o->getattrp("c")).value());
    // The binary form is written in groups of four digits and read back whole.
    cRef<cObj> again = read_ok(text_of(*o));
    EXPECT_EQ(text_of(*o), text_of(*again));
    // The blank between the groups must not end the number: all eight digits belong to one value.
    EXPECT_EQ(cIntFormat::bin8, dynamic_cast<cIntValF&>(*again->getattrp("b")).format());
}

// ---- comments ----

TEST(AttrFile, CommentsFollowTheValueTheyStandBehind) {
    cRef<cObj> o = read_ok("{ a = 1; // one\n  b = #true; // dropped\n  c = 2; /* two */\n}",
                           true);
    std::string c;
    EXPECT_TRUE(o->getattrp("a")->get_comment(c));
    // The stored text includes the blank in front of the marker, so the writer can put the comment
    // back exactly as it stood.
    EXPECT_EQ(" // one", c);
    // #true is one object for the whole process; a comment kept on it would turn up behind every
    // other #true.
    EXPECT_FALSE(cat::btrue()->get_comment(c));
    EXPECT_EQ("{\n  a= 1; // one\n  b= #true; \n  c= 2; /* two */\n}", text_of(*o));
}

TEST(AttrFile, CommentBeforeTheClosingBraceGoesToTheLastEntry) {
    cRef<cObj> o = read_ok("{\n  a = 1;\n  // about a\n}", true);
    std::string c;
    EXPECT_TRUE(o->getattrp("a")->get_comment(c));
    // No value follows this comment, so it goes to the one before it, with the line break that put
    // it on its own line.
    EXPECT_EQ("\n  // about a", c);
}

TEST(AttrFile, CommentsAreOffByDefault) {
    cRef<cObj> o = read_ok("{ a = 1; // one\n}");
    std::string c;
    EXPECT_FALSE(o->getattrp("a")->get_comment(c));
}

TEST(AttrFile, CommentWithoutMarkersIsWrittenAsLineComment) {
    cRef<cObj> v = num(5);
    v->set_comment("plain\ntext", true);
    cRef<cObj> m = map_of({{"a", v}});
    std::string text = text_of(*m);
    // Each line of the comment gets its own marker, since otherwise "text" would be read as the
    // next entry.
    EXPECT_EQ("{\n  a= 5; //plain\n//text\n}", text);
    Read r = read_text(text, true);
    EXPECT_EQ("", r.errors);
    EXPECT_EQ(5, *cat::value_of<int>(r.obj->getattrp("a")));
    v->set_comment("/* open", true);
    // An opened block comment that is not closed gets a line marker too; written as it stands, it
    // would swallow the rest of the file.
    EXPECT_EQ("{\n  a= 5; ///* open\n}", text_of(*m));
}

// ---- the reader's messages ----

TEST(AttrReader, Messages) {
    // `errors` has the form ErrorLog gives it, with the error kind as the leading digit; `cerr` is
    // what was printed beyond those errors.
    struct Case {
        const char* in;
        int status;
        const char* errors;
        const char* cerr;
        const char* result;  // the object read, or "" for none
    };
    // A map survives a bad entry: it reports the error, drops the entry and reads on, so the
    // status stays 0. A vector does not, so [#foo] gives status 1 and no object. A value without a
    // key gets a number instead: in { a 1; } the name is reported as lacking its '=', and 1 is
    // stored under key 0. Input that fits no other type, such as 12abc, is taken as a string with
    // a message.
    const Case cases[] = {
        {"{ a = 1 }", 0, "", "", "{a= 1; }"},
        {"{ a = 1; ; }", 0, "7 Line 1: Unnecessary separator: ;\n", "", "{a= 1; }"},
        {"{ a = {x=1;}; }", 0, "", "", "{a= {x= 1; }; }"},
        {"{ 1 = x; 2 = y; }", 0, "", "", "{1= x; 2= y; }"},
        {"[1, 2, 2]", 0, "", "", "[1, 2, 2, ]"},
        {"<1, 2, 2>", 0, "", "", "<1, 2, >"},
        // A set keeps one of equal values; values of different types never are equal.
        {"<a, 'a', \"b\", b, 1, \"1\", 1, true, true, false>", 0, "", "",
         "<a, b, 1, \"1\", true, false, >"},
        {"<0.5, 0.5f, 0.5, 0.0, -0.0, 2.0f, 2.0f>", 0, "", "",
         "<0.500000, 0.500000f, 0.00000, 2.00000f, >"},
        {"<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 5, 5.0, \"5\", "
         "19, a, 'a', 0.0, -0.0, true, true>",
         0, "", "",
         "<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 5.00000, "
         "\"5\", a, 0.00000, true, >"},
        {"{ b = #cRef(/a); a = 1; }", 0,
         "3 Line 1: ( /b ): Error in #cRef(/a): Referenced value is not defined before.\n",
         "Cannot insert key =b\n", "{\n  a= 1; \n}"},
        {"{ a = #foo; b = #cRef(/a); }", 0,
         "4 Line 1: ( /a ): Unknown #-value (no defined const): #foo\n"
         "3 Line 1: ( /b ): Bad path of #cRef(/a)\n",
         "Cannot insert key =a\nCannot insert key =b\n", "{\n}"},
        {"{ a = #cRef x; b = 2; }", 0, "2 Line 1: ( /a ): After #cRef delimiter '(' is missed\n",
         "Cannot insert key =a\n", "{\n  b= 2; \n}"},
        {"{ a 1; }", 0,
         "2 Line 1: Missing delimiter after: a\n1 Line 1: Pattern 'key =' is missed \n", "",
         "{0= 1; }"},
        {"{ a = ; }", 0, "1 Line 1: Pattern 'key =value' is missed in path: /a\n",
         "Cannot insert key =a\n", "{\n}"},
        {"[1 2]", 0, "2 Line 1: ( /0 ): Missing delimiter after value: 1\n", "", "[1, 2, ]"},
        {"{ a = 12abc; }", 0, "2 Line 1: Bad input: 12abc  String is assumed.\n", "",
         "{a= \"12abc\"; }"},
        {"{ a = 1", 0, "1 Line 1: Map is not closed by '}'\n", "", "{a= 1; }"},
        {"[1, 2", 0, "1 Line 1: Vector is not closed by ']'\n", "", "[1, 2, ]"},
        {"<1", 0, "1 Line 1: Set is not closed by '>'\n", "", "<1, >"},
        {"foo(1 (2)) x", 5, "5 Line 1: : Value with unknown type='foo\n", "", ""},
        {"{ a = foo(1); }", 0, "5 Line 1: ( /a ): Value with unknown type='foo\n",
         "Cannot insert key =a\n", "{\n}"},
        {"{ a = 1; ) b = 2; }", 0, "2 Line 1: Unexpected token ')\n", "", "{a= 1; b= 2; }"},
        {"{ = a = 1; }", 0, "1 Line 1: Wrong placed '=', path : \n", "", "{a= 1; }"},
        {"{ a = b = 1; }", 0,
         "1 Line 1: ( /a ): Wrong placed '=', path : /a\n"
         "1 Line 1: Pattern 'key =' is missed \n"
         "1 Line 1: Pattern 'key =value' is missed in path: /0\n",
         "Cannot insert key =a\nCannot insert key =0\n", "{\n}"},
        {"{ true = 1; }", 0,
         "1 Line 1: Key type 'bool' is not defined\n1 Line 1: Key value: true\n", "",
         "{0= 1; }"},
        {"{ a = 99999999999; }", 0,
         "1 Line 1: Failed to read value: /a Input of standard type: 99999999999\n",
         "Cannot insert key =a\n", "{\n}"},
        // Input that ends deep inside is reported once, by the innermost container.
        {"{ a = { b = { c = { d = 1", 0, "1 Line 1: Map is not closed by '}'\n", "",
         "{a= {b= {c= {d= 1; }; }; }; }"},
        {"{ a = [1, { b = <2", 0, "1 Line 1: Set is not closed by '>'\n", "",
         "{a= [1, {b= <2, >; }, ]; }"},
        {"{ a = { b = {", 0, "1 Line 1: Map is not closed by '}'\n", "", "{a= {b= {}; }; }"},
        {"{ a = intf(zz); }", 0, "1 Line 1: ( /a ): Failed to read value, type intf\n",
         "Cannot insert key =a\n", "{\n}"},
        {"{ a = intf(1", 0,
         "1 Line 1: Closing symbol is missed in type intf, path: /a\n"
         "1 Line 1: Map is not closed by '}'\n",
         "", "{a= intf(1); }"},
        {"{ a = exe(1); }", 0, "6 Line 1: ( /a ): Missing object ctor 'newobj' in type: exe\n",
         "Cannot insert key =a\n", "{\n}"},
        {"[#foo]", 1,
         "4 Line 1: ( /0 ): Unknown #-value (no defined const): #foo\n"
         "1 Line 1: : Failed to read container, type vector\n",
         "", ""},
        // References and messages deep inside: the path runs through maps, vector indexes
        // and quoted keys; a key read twice names the value read last.
        {"{ a = { b = [1, {c = 2; \"d e\" = 3;}]; }; x = #cRef(/a/b/1/c); y = #cRef(a/b/0); "
         "z = #cRef(/a/b/1/\"d e\"); }",
         0, "", "",
         "{a= {b= [1, {c= 2; \"d e\"= 3; }, ]; }; x= #cRef(/a/b/1/c); y= #cRef(/a/b/0); "
         "z= #cRef(/a/b/1/\"d e\"); }"},
        // Keys that are no plain names stand in the path as the writer writes them.
        {"{ \"d e\" = { \"true\" = { \"q\\\"t\" = { \"\" = #foo; }; }; }; }", 0,
         "4 Line 1: ( /\"d e\"/\"true\"/\"q\\\"t\"/\"\" ): Unknown #-value (no defined const): "
         "#foo\n",
         "Cannot insert key =\n", "{\"d e\"= {\"true\"= {\"q\\\"t\"= {}; }; }; }"},
        {"{ a = 1; a = 2; b = #cRef(/a); c = #cRef(/a/b); }", 0,
         "3 Line 1: ( /c ): Error in #cRef(/a/b): Referenced value is not defined before.\n",
         "Cannot insert key =c\n", "{\n  a= 2; \n  b= 2; \n}"},
        {"{ a = [0, { b = #foo; }]; c = #cRef(/a/1); }", 0,
         "4 Line 1: ( /a/1/b ): Unknown #-value (no defined const): #foo\n",
         "Cannot insert key =b\n", "{a= [0, {}, ]; c= #cRef(/a/1); }"},
        {"{\n  a = 1;\n  b = x y;\n}", 0,
         "2 Line 3: Missing delimiter after: x\n"
         "1 Line 3: Pattern 'key =' is missed \n"
         "1 Line 4: Pattern 'key =value' is missed in path: /0\n",
         "Cannot insert key =0\n", "{\n  a= 1; \n  b= x; \n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Read r = read_text(c.in);
        // The status belongs to the outermost value: 5 where its type is unknown, 1 where the
        // container could not be read, and 0 even when entries inside were dropped.
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.errors, r.errors);
        EXPECT_EQ(c.cerr, r.cerr);
        EXPECT_EQ(c.result, r.obj ? text_of(*r.obj) : std::string());
    }
}

// Containers nest by recursion; a text nested deeper than any settings tree is refused
// before the stack runs out.
TEST(AttrReader, DeepNestingIsRefused) {
    // A local receiver that keeps the first message and ignores the rest, which merely follow from
    // it.
    struct FirstError {
        std::string text;
        void take(cErr& e) {
            if (text.empty())
                text = e.as_string();
        }
    };
    // Maps nest through their values and vectors directly, so both ways into the recursion are
    // tried, each a hundred times deeper than the limit.
    std::string maps;
    for (int i = 0; i < 100000; ++i)
        maps += "{a=";
    for (const std::string& in : {std::string(100000, '['), maps}) {
        std::istringstream is(in);
        cAttrScan scan(is, false);
        // Only the first of the many follow-up reports is of interest.
        FirstError first;
        cSlot1<FirstError, cErr&> slot(&first, &FirstError::take);
        scan.sig_error().connect(slot, true);
        cRef<cObj> o;
        // Swallows the flood of printed reports, which would otherwise fill the test output.
        CerrCapture quiet;
        scan.scan_obj(o);
        EXPECT_NE(std::string::npos, first.text.find("Nesting deeper than 1000 levels in type "))
            << first.text.substr(0, 200);
        EXPECT_NE(0u, scan.errcount());
    }
    // One level below the limit named in the message, 999 nested vectors with a value inside still
    // read without complaint.
    std::string fine = std::string(999, '[') + "1" + std::string(999, ']');
    EXPECT_EQ(0, read_text(fine).status);
}

// A scalar written with its type name: the body is read as one value of the text, then
// assigned or converted.
TEST(AttrReader, ScalarTypedValues) {
    EXPECT_EQ("{a= \"a b\"; b= 31; c= 2.50000f; d= 1.00000; e= true; }",
              text_of(*read_ok("{ a = string(\"a b\"); b = int(0x1F); c = float(2.5); "
                               "d = double(1); e = bool(true); }")));
    // A quoted 7 is a string, and strings are not converted to int. Two messages come of it, one
    // from the conversion and one from the reader that wanted the value.
    Read r = read_text("{ a = int(\"7\"); }");
    EXPECT_EQ("1 Line 1: ( /a ): Convert failed in read of type: int\n"
              "1 Line 1: ( /a ): Failed to read value, type int\n",
              r.errors);
}

TEST(AttrReader, RepeatedKeys) {
    cRef<cObj> o = read_ok("{ a = 1; a = 2; }");
    // For scalars the later value replaces the earlier one.
    EXPECT_EQ(2, *cat::value_of<int>(o->getattrp("a")));

    Read r = read_text("{ a = {x=1;}; a = {y=2;}; }");
    cRef<cObj> first = r.obj->getattrp("a");
    // Two maps under one key are merged instead: the second adds y and leaves x in place.
    EXPECT_EQ("{x= 1; y= 2; }", text_of(*first));
}

TEST(AttrReader, OneLineTextsHaveNoPosition) {
    cRef<cObj> o;
    CerrCapture capture;
    EXPECT_EQ(0, cObj::readobj("{ a = 12abc; }", o));
    EXPECT_EQ("Bad input: 12abc  String is assumed.\n", capture.str());
}

TEST(AttrReader, MessagesNameTheFileAndLine) {
    testsupport::TempDir dir;
    std::string name = dir.write("bad.atr", "{\n  a = 1;\n  b = 12abc;\n}\n");
    cRef<cObj> o;
    CerrCapture capture;
    // False reports the error, yet the object is filled: b was taken as a string. Callers have to
    // go by the result, not by whether there is an object.
    EXPECT_FALSE(file2obj(name.c_str(), o));
    EXPECT_EQ(name + "(3): Bad input: 12abc  String is assumed.\n", capture.str());
    ASSERT_TRUE(o);
    EXPECT_EQ("12abc", cat::as_string(o->getattrp("b")));
}

TEST(AttrReader, SummaryOfAReportingScanner) {
    std::istringstream is("{ a = ; } b");
    CerrCapture capture;
    cRef<cObj> o;
    // The summary line counts the errors. The stray b behind the closing brace causes no message,
    // since reading stops at the end of the container.
    EXPECT_EQ(1, cat::scan_container(is, o, false));
    EXPECT_EQ("Line 1: Pattern 'key =value' is missed in path: /a\nCannot insert key =a\n"
              "Line 1: Attributes scanner with *** 1 errors ***\n",
              capture.str());
}

TEST(AttrReader, ScanContainer) {
    struct Case {
        const char* in;
        // Decides what happens to a map with a bad entry: with true the good entries are kept,
        // with false the case below gives no object at all.
        bool partial;
        int result;
        const char* errors;  // on the standard output and error streams
        const char* out;
    };
    // Entries without braces around them are read as a map. The result is a flag, not a count: a =
    // #foo has two errors and still gives 1. A lone 5 is neither a container nor the start of an
    // entry.
    const Case cases[] = {
        {"a = 1; b = 2", false, 0, "", "{\n  a= 1; \n  b= 2; \n}"},
        {"[1, 2]", false, 0, "", "[1, 2, ]"},
        {"5", false, 1,
         "Line 1: Missing start pattern 'key =' at pattern: 5\n"
         "Line 1: Attributes scanner with *** 1 errors ***\n",
         ""},
        {"a = #foo", false, 1,
         "Line 1: ( /a ): Unknown #-value (no defined const): #foo\n"
         "Line 1: Input is no valid container\n"
         "Line 1: Attributes scanner with *** 2 errors ***\n",
         ""},
        {"a = 1; b = #foo", true, 1,
         "Line 1: ( /b ): Unknown #-value (no defined const): #foo\nCannot insert key =b\n"
         "Line 1: Attributes scanner with *** 1 errors ***\n",
         "{\n  a= 1; \n}"},
        {"a = {x = 1;}; b = #cRef(/a)", false, 0, "",
         "{\n  a= {x= 1; }; \n  b= #cRef(/a); \n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::istringstream is(c.in);
        cRef<cObj> o;
        CerrCapture capture;
        int result = cat::scan_container(is, o, c.partial);
        std::string errors = capture.str();
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.errors, errors);
        EXPECT_EQ(c.out, o ? text_of(*o) : std::string());
    }
}

// make_thrower is a plain function without any state, so it finds its type through this pointer,
// which has to be set before the text is read.
cTypeObj* thrower_type = nullptr;
cRef<cObj> make_thrower(cRef<cObj>) { return cRef<cObj>(new cObjD<int>(thrower_type, 0)); }
bool read_thrower(cObj&, cRef<cObj>&) { throw std::runtime_error("boom"); }

TEST(AttrReader, FatalExceptionBecomesAnError) {
    cRef<cTypeObj> t(new cTypeObj("attrfile_thrower", nullptr));
    thrower_type = t.get();
    t->set_tmember("newobj", cat::exe_member(&make_thrower));
    t->set_tmember("read", cat::exe_member(&read_thrower));
    // The scanner looks types up by name, so the type has to be registered before
    // "attrfile_thrower(1)" can reach the throwing reader.
    ASSERT_TRUE(cTypeInsert::insert(t, false));
    cRef<cObj> o;
    CerrCapture capture;
    try {
        cObj::readobj("attrfile_thrower(1)", o);
        ADD_FAILURE() << "no exception";
    } catch (const cErr& e) {
        // The runtime_error does not pass through as it is: the scanner turns it into its own
        // error type with a code that marks it fatal.
        EXPECT_EQ(0x80000000u, e.code());
        EXPECT_EQ("Fatal exception in attr scanner!", e.as_string());
    }
    // Takes the name out of the registry, so that later texts cannot reach a type whose reader
    // throws.
    cat::typemap().datamap().delitem("attrfile_thrower");
}

TEST(AttrReader, CrLfFilesReadLikeLfFiles) {
    testsupport::TempDir dir;
    // The three leading bytes are the UTF-8 byte order mark, which has to be skipped. The line
    // break inside the quoted string is CR LF as well and comes back as a single LF.
    std::string name = dir.write("crlf.atr",
                                 "\xEF\xBB\xBF// header\r\n\r\n{\r\n  a= \"x\\\r\ny\"; \r\n  b= [1, 2, ]; "
                                 "\r\n}\r\n");
    cRef<cObj> o;
    EXPECT_TRUE(file2obj(name.c_str(), o));
    ASSERT_TRUE(o);
    EXPECT_EQ("{\n  a= \"x\\\ny\"; \n  b= [1, 2, ]; \n}", text_of(*o));
}

TEST(AttrReader, HighBytesOutsideQuotesAreReported) {
    // Outside quotes the byte 0xE4 belongs to no word, so x ends before it and the byte is
    // reported by itself. Neither message costs an entry: a and b are both there.
    Read r = read_text("{ a = x\xe4; b = y; }");
    EXPECT_EQ("2 Line 1: Missing delimiter after: x\n"
              "2 Line 1: Unexpected token '\xe4\n",
              r.errors);
    EXPECT_EQ("x", cat::as_string(r.obj->getattrp("a")));
    EXPECT_EQ("y", cat::as_string(r.obj->getattrp("b")));
}

// ---- files ----

TEST(AttrFiles, EmptyFileLeavesTheObject) {
    testsupport::TempDir dir;
    std::string name = dir.write("empty.atr", "");
    cRef<cObj> o = num(7);
    // An empty file is no error, and the object that the caller passed in is not reset.
    EXPECT_TRUE(file2obj(name.c_str(), o));
    EXPECT_EQ(7, *cat::value_of<int>(o));
}

TEST(AttrFiles, OnlyTheFirstObjectIsRead) {
    testsupport::TempDir dir;
    std::string name = dir.write("two.atr", "{ a = 1; b = 2 } c = 3");
    cRef<cObj> o;
    // The text after the closing brace is ignored without a message here; file2obj_whole is the
    // reader that refuses it.
    EXPECT_TRUE(file2obj(name.c_str(), o));
    EXPECT_EQ("{a= 1; b= 2; }", text_of(*o));

    cMapObj* m = new cMapObj;
    cRef<cObj> keep(m);
    EXPECT_TRUE(file2map(name.c_str(), *m));
    // Just a and b were stored; c lies outside the object.
    EXPECT_EQ(2, m->size());
}

// A file that holds one object and nothing more: any text after its end is an error with
// the file and line, whatever the object read before it. The message says where the object
// ended and which closing bracket does not line up with the one it closes.
TEST(AttrFiles, WholeFileReaderRefusesTextAfterTheObject) {
    struct Case {
        const char* text;
        bool ok;
        const char* message;  // after the file name
        const char* object;
    };
    const Case cases[] = {
        {"{ a = 1; }\n// a note\n/* and { another } */\n\n", true, "", "{a= 1; }"},
        {"// only a note\n", true, "", "none"},
        {"{\n  a = {\n    b = 1;\n  };\n  };\n  c = 2;\n}\n", false,
         "(5): The '}' of line 5 closes the '{' of line 1, which is indented differently: the "
         "object ends at line 5, and text follows it: ;\n",
         "{\n  a= {\n      b= 1; \n  }; \n}"},
        // A stray bracket deep inside: the message points at it.
        {"{\n  ana = {\n    alloc = {\n      a = 1;\n    };\n    };\n    b = 2;\n  };\n  c = 3;\n}\n",
         false,
         "(6): The '}' of line 6 closes the '{' of line 2, which is indented differently: the "
         "object ends at line 8, and text follows it: ;\n",
         "{\n  ana= {\n      alloc= {\n          a= 1; \n      }; \n  }; \n  b= 2; \n}"},
        {"{\n  a = x;}}}\n", false,
         "(2): Unexpected text after the end of the object: } (the object ends at line 2)\n",
         "{\n  a= x; \n}"},
        {"{ a = 1; b = 2 }\n\n c = 3", false,
         "(3): Unexpected text after the end of the object: c (the object ends at line 1)\n",
         "{a= 1; b= 2; }"},
        {"\n}\n", false, "(2): Unexpected text after the end of the object: }\n", "none"},
        {"5; 6", false, "(1): Unexpected text after the end of the object: 6\n", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::TempDir dir;
        const std::string name = dir.write("whole.atr", c.text);
        cRef<cObj> o;
        CerrCapture capture;
        EXPECT_EQ(c.ok, file2obj_whole(name.c_str(), o));
        // A case without a message expects no output at all, not even the file name.
        EXPECT_EQ(*c.message ? name + c.message : std::string(), capture.str());
        // On a refusal the object read up to that point is still handed over.
        EXPECT_EQ(c.object, o ? text_of(*o) : std::string("none"));
    }
}

TEST(AttrFiles, MissingFileIsReported) {
    cRef<cObj> o;
    CerrCapture capture;
    EXPECT_FALSE(file2obj("/nonexistent/x.atr", o));
    EXPECT_EQ("Cannot open file: /nonexistent/x.atr\n", capture.str());
}

TEST(AttrFiles, WriteWithHeader) {
    testsupport::TempDir dir;
    std::string name = dir.file("h.atr");
    ASSERT_TRUE(write2file(*map_of({{"a", num(1)}}), name.c_str(), true));
    EXPECT_EQ("// Platform Orvanta(R), Attributes version 2.0\n"
              "// Written by the Quillory attribute writer\n"
              "\n"
              "{\n  a= 1; \n}",
              testsupport::read_file(name));
    // The same file is read into an existing map; the header consists of comments and adds nothing
    // to it.
    cMapObj* m = new cMapObj;
    cRef<cObj> keep(m);
    EXPECT_TRUE(file2map(name.c_str(), *m));
    EXPECT_EQ(1, *cat::value_of<int>(m->getattrp("a")));
}

TEST(AttrFiles, WriteIntoMissingFolderFails) {
    CerrCapture capture;
    EXPECT_FALSE(write2file(*map_of({}), "/nonexistent-dir/x.atr", false));
    EXPECT_EQ("Cannot open file for write: /nonexistent-dir/x.atr: No such file or directory\n", capture.str());
}

// The project and the settings are written through a link only when it is the user's own
// (or root's): a link that another user put in the project's place, or in the place of a
// folder on its way, is refused with its name, and the file it leads to is neither replaced
// nor written in place.
TEST(AttrFiles, AnotherUsersLinkIsNeverWrittenThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "the project's folder a link" : "the project a link");
        testsupport::TempDir dir;
        const std::string secret = dir.write("private/project.qlp", "root's own\n");
        const std::string link = dir.file(folder ? "proj" : "project.qlp");
        // In the first round the link stands for the file itself, in the second for the folder
        // that the path passes through.
        ASSERT_TRUE(testsupport::make_others_link(folder ? dir.file("private") : secret, link));
        const std::string name = folder ? link + "/project.qlp" : link;
        CerrCapture capture;
        EXPECT_FALSE(write2file(*map_of({{"a", num(1)}}), name.c_str(), true));
        EXPECT_EQ("Cannot open file for write: " + name + ": '" + link +
                      "' is a symbolic link of another user, which is never followed: name the "
                      "file by a path that does not pass through it\n",
                  capture.str());
        // Two things could go wrong: writing through the link would change this text, and renaming
        // a new file over the link would replace it, which the next line checks.
        EXPECT_EQ("root's own\n", testsupport::read_file(secret));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

// A name so long that no temporary name fits beside it is still written, straight away.
TEST(AttrFiles, WriteLongNewName) {
    testsupport::TempDir dir;
    // The name has 254 characters, just below the 255 that common Linux file systems allow, so
    // adding a suffix would exceed the limit.
    std::string name = dir.file(std::string(250, 'n') + ".atr");
    ASSERT_TRUE(write2file(*map_of({{"a", num(1)}}), name.c_str(), false));
    EXPECT_EQ("{\n  a= 1; \n}", testsupport::read_file(name));
    // The second write meets an existing file of that name and has to replace its contents.
    ASSERT_TRUE(write2file(*map_of({{"a", num(2)}}), name.c_str(), false));
    EXPECT_EQ("{\n  a= 2; \n}", testsupport::read_file(name));
}

// A type whose writer breaks the stream halfway.
bool broken_write(cObj&, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    *os << "half";
    // Sets the stream bad after some output has gone out, as a failing disk would in the middle of
    // a save.
    os->setstate(std::ios_base::badbit);
    return false;
}

TEST(AttrFiles, FailedWriteKeepsTheOldFile) {
    testsupport::TempDir dir;
    std::string name = dir.write("keep.atr", "{ a = 1; }");
    cRef<cTypeObj> t(new cTypeObj("attrfile_broken", nullptr));
    t->set_tmember("write", cat::exe_member(&broken_write));
    // The object gets a raw pointer to its type. t is declared first and so is destroyed after o.
    cRef<cObj> o(new cObjD<int>(t.get(), 5));
    {
        CerrCapture capture;
        EXPECT_FALSE(write2file(*o, name.c_str(), true));
        EXPECT_EQ("Write error in file: " + name + ": Input/output error\n", capture.str());
    }
    // The half-written text must not show here, so the new contents cannot have gone straight into
    // the old file.
    EXPECT_EQ("{ a = 1; }", testsupport::read_file(name));
    // No temporary file is left behind.
    std::string listing;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        listing += e.path().filename().string() + "\n";
    EXPECT_EQ("keep.atr\n", listing);
}

// No new file can be made beside the old one (a full disk, no inodes, a quota): the save fails
// with the system's reason, and the old file is never rewritten in place. A file system of
// two inodes, the folder and the file, in a mount namespace of a child of its own.
TEST(AttrFiles, SaveWithoutRoomForANewFileKeepsTheOldOne) {
    testsupport::TempDir dir;
    const std::string folder = dir.file("full");
    std::filesystem::create_directory(folder);
    // The lambda returns its findings as one string, which is compared below; a text starting with
    // "skip: " means that the surroundings did not allow the test.
    const std::string said = testsupport::in_private_mounts([&]() -> std::string {
        // The two inodes are used up by the top folder and project.qlp, so creating any further
        // file fails with "No space left on device".
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,nr_inodes=2,mode=0700") != 0)
            return std::string("skip: no small file system: ") + std::strerror(errno);
        const std::string name = folder + "/project.qlp";
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before it is read back.
        std::ofstream(name) << "{ a = 1; }";
        if (testsupport::read_file(name) != "{ a = 1; }")
            return "skip: the old file could not be made";
        CerrCapture capture;
        const bool saved = write2file(*map_of({{"a", num(2)}}), name.c_str(), true);
        const std::string after = testsupport::read_file(name);
        return std::string(saved ? "saved" : "failed") + "\n" + after + "\n" + capture.str();
    });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said;
    EXPECT_EQ("failed\n{ a = 1; }\nCannot open file for write: " + folder +
                  "/project.qlp: No space left on device\n",
              said);
}

TEST(AttrFiles, WriteKeepsModeGroupAndLinks) {
    testsupport::TempDir dir;
    std::string real = dir.write("real.atr", "old");
    ::chmod(real.c_str(), 0640);
    // Root may give the file any group; others keep their own.
    const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
    // An owner of -1 tells chown to leave the owner as it is and change just the group.
    ASSERT_EQ(0, ::chown(real.c_str(), static_cast<uid_t>(-1), group));
    std::string link = dir.file("link.atr");
    ASSERT_EQ(0, ::symlink(real.c_str(), link.c_str()));
    // Written through the link: the link has to stay a link, and the file behind it gets the text
    // and keeps its mode and group.
    ASSERT_TRUE(write2file(*map_of({}), link.c_str(), false));
    struct stat st;
    // lstat looks at the link itself, the later stat at the file it leads to; the second call
    // reuses st, so the link has to be checked first.
    ASSERT_EQ(0, ::lstat(link.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(0, ::stat(real.c_str(), &st));
    // The mask removes the file type bits and leaves the permission bits.
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(group, st.st_gid);
    EXPECT_EQ("{\n}", testsupport::read_file(real));
}

}  // namespace

namespace {

// Types that a test text defines are taken out of the registry again.
class TypedValues : public testing::Test {
protected:
    // Runs even when an assertion ended the test early, so a failing test leaves no types behind
    // for the next one. Both names are deleted whichever of them the test defined.
    void TearDown() override {
        for (const char* name : {"Point", "Kinds"})
            cat::typemap().datamap().delitem(name);
    }
};

TEST_F(TypedValues, Attspecs) {
    struct Case {
        const char* in;
        const char* out;
    };
    // #IMPLIED is the default and is not written, so attspec() reads back as implied. The type may
    // be given with or without quotes and is written without.
    const Case cases[] = {
        {"attspec(type=string; default=x; flag=#FIXED;)",
         "attspec(type=string; default=x; flag=#FIXED;)"},
        {"attspec(flag=#REQUIRED;)", "attspec(flag=#REQUIRED;)"},
        {"attspec(default=5;)", "attspec(default=5; )"},
        {"attspec(type=\"int\"; flag=#IMPLIED;)", "attspec(type=int; )"},
        {"attspec()", "attspec()"},
        {"attspec(  )", "attspec()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        cRef<cObj> o = read_ok(c.in);
        ASSERT_TRUE(o);
        EXPECT_EQ(c.out, text_of(*o));
        // The written form has to be stable: reading it and writing it again changes nothing.
        EXPECT_EQ(c.out, text_of(*read_ok(c.out)));
    }
    cRef<cObj> empty = read_ok("attspec()");
    auto* implied = dynamic_cast<cAttspec*>(empty.get());
    ASSERT_TRUE(implied);
    EXPECT_TRUE(implied->is_implied());

    // A type made in the text itself and held by nothing else is no fixed type: the attspec
    // would outlive it.
    for (const char* in : {"{ a = attspec(type=nosuchtype;); }",
                           "{ a = attspec(type=attlist();); }"}) {
        SCOPED_TRACE(in);
        Read r = read_text(in);
        EXPECT_EQ("0x40000000 Wrong type-entry in attspec\n"
                  "1 Line 1: ( /a ): Failed to read value, type attspec\n",
                  r.errors);
        ASSERT_TRUE(r.obj);
        // The failed attspec is dropped, and the map around it is read to its end.
        EXPECT_EQ("{\n}", text_of(*r.obj));
    }
}

TEST_F(TypedValues, AttributeSetsAndTheirTypes) {
    // The entry Point defines a type under its own key, and p uses it as a constructor further
    // down in the same text, so the definition has to be registered while the text is still being
    // read.
    const char* text =
        "{\n"
        "  Point= attlist(\n"
        "      x= attspec(type=int; default=0; ); \n"
        "      y= attspec(flag=#REQUIRED;); \n"
        "  ); \n"
        "  p= Point(\n"
        "      x= 3; \n"
        "      y= 4; \n"
        "  ); \n"
        "}";
    cRef<cObj> o = read_ok(text);
    ASSERT_TRUE(o);
    EXPECT_EQ(text, text_of(*o));
    EXPECT_TRUE(cat::find_type("Point").is_type());
    EXPECT_EQ(4, *cat::value_of<int>(o->getattrp("p/y")));

    // This text relies on Point still being registered from the first one. q lacks the required y
    // and is refused, whereas the empty Point() gives no error and takes 0 for x from the default.
    Read r = read_text("{ q = Point(x= 1;); e = Point(); }");
    EXPECT_EQ("0x40000000 Validate error in read of type: Point\n"
              "1 Line 1: ( /q ): Failed to read value, type Point\n",
              r.errors);
    EXPECT_EQ(0, *cat::value_of<int>(r.obj->getattrp("e/x")));

    // Point exists as an attribute list type by now, so a choice may not take over the name.
    r = read_text("{ Point = choice([a]); }");
    EXPECT_EQ("6 Line 1: Type name from input is registered with another type-type!\n",
              r.errors);
}

TEST_F(TypedValues, ChoiceTypesAndValues) {
    // The choices come from a vector, so they are picked by index: Kinds(1) is the second one,
    // rtf. Empty brackets mean that nothing is chosen, which is kept in writing.
    cRef<cObj> o = read_ok("{ Kinds= choice([html, rtf, ]); k= Kinds(1); n= Kinds(); }");
    ASSERT_TRUE(o);
    EXPECT_EQ("{Kinds= choice([html, rtf, ]); k= Kinds(1); n= Kinds(); }", text_of(*o));
    EXPECT_EQ("rtf", cat::as_string(o->getattrp("k")->getattr(str("value"))));
    // Index 7 lies outside the two choices. The type is still known from the text above, so the
    // value is refused and not the type name.
    Read r = read_text("{ k = Kinds(7); }");
    EXPECT_EQ("1 Line 1: ( /k ): Failed to read value, type Kinds\n", r.errors);
}

}  // namespace

namespace {

TEST(AttrReader, PathsOfEntriesGoToTheTracer) {
    CerrCapture capture;
    cSetTracing("cat_io:cerr");
    cRef<cObj> o;
    cObj::readobj("{ a = { b = 1 }; v = [x] }", o);
    // Tracing is a setting of the whole process, so it is switched off before the check; later
    // tests would otherwise print paths too.
    cSetTracing("");
    // One path for each entry, the outer one before those inside it; vector elements appear by
    // index.
    EXPECT_EQ("/a\n/a/b\n/v\n/v/0\n", capture.str());
}

TEST(AttrReader, ReadErrorEndsTheTextWithAnError) {
    // The buffer hands out this text and then fails in the middle of an entry, instead of
    // reporting an ordinary end.
    FailingBuf buf("{ a = 1; b = ");
    std::istream is(&buf);
    CerrCapture capture;
    cAttrScan scan(is, false);
    ErrorLog log(scan.sig_error());
    cRef<cObj> o;
    EXPECT_EQ(0, scan.scan_obj(o));
    // Searched for instead of compared whole, as the unfinished entry and map may add messages of
    // their own. What was complete before the failure, a = 1, is kept.
    EXPECT_NE(std::string::npos, log.lines.find("1 Line 1: Read error in file: (stream)\n"))
        << log.lines;
    EXPECT_EQ(1, *cat::value_of<int>(o->getattrp("a")));
}

}  // namespace

namespace {

TEST(AttrFile, SingleEntries) {
    cRef<cObj> m = map_of({{"a", num(1)}, {"b c", str("x y")}});
    std::ostringstream os;
    EXPECT_TRUE(cAttr(m, "b c").write_attr(os));
    EXPECT_TRUE(static_cast<cMapObj&>(*m).datamap().find("a")->write(os));
    // A single entry is written without quotes around its key and without the blank after '=' that
    // the map writer puts there, so this is not quite the form a whole map has.
    EXPECT_EQ("b c=\"x y\"; a=1; ", os.str());
}

TEST(AttrReader, SkippingHelpers) {
    std::istringstream is("x ( a ( b ) c ) y; z , w { q } ] end");
    cAttrScan scan(is, false);
    cAttrLiteral t;
    scan.read_to_endcontainer('x');  // to the next opening bracket, then to its close
    EXPECT_EQ(ATTR_IDENT, scan.gettok(t));
    EXPECT_EQ("y", t.text);
    // The delimiter found is returned and consumed, so each call goes on behind the last one. The
    // third passes over { q } as a unit and stops at the closing bracket; the fourth meets the end
    // of the text and gives 0.
    EXPECT_EQ(';', scan.read_to_delimiter("]"));
    EXPECT_EQ(',', scan.read_to_delimiter("]"));
    EXPECT_EQ(']', scan.read_to_delimiter("]"));
    EXPECT_EQ(0, scan.read_to_delimiter("]"));

    std::istringstream body("a (b) 'c' ) rest");
    cAttrScan sub(body, false);
    std::string text;
    // Reading starts inside the brackets. The inner pair is counted and skipped, so the second ')'
    // ends the entry; the text keeps nested brackets and quotes but not the closing bracket
    // itself.
    EXPECT_EQ(')', sub.read_subentry(cat::Brackets('('), &text));
    EXPECT_EQ("a (b) 'c' ", text);
    // A character that opens no container gives zeros for both brackets.
    EXPECT_EQ(0, cat::Brackets('x').open);
    EXPECT_EQ(0, cat::Brackets('x').close);
}

TEST(AttrReader, ReportOnRequest) {
    std::istringstream is("1");
    CerrCapture capture;
    cAttrScan scan(is, false);
    scan.scan_report(true);
    EXPECT_EQ("Line 1: Attributes scanner OK\n", capture.str());
}

}  // namespace
