/*
 * Checks what gDocUnit::check_association does to a text unit once assoc_set_match has tied it to
 * a code element. Unit and element are built by hand, without a parser, and the outcome is read
 * from the unit's attributes, its subentries and the captured log. The settings under "ana" and
 * "unitconfig" decide between adopting and retaining a value, reporting a difference, and filling
 * subentries, so they are cleared after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "ana/docunit.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"

namespace {

class Association : public CapturedLog {
protected:
    void TearDown() override {
        Qapp::options["ana"] = cRef<cObj>();
        Qapp::options["unitconfig"] = cRef<cObj>();
        CapturedLog::TearDown();
    }
    static cRef<gCodeElem> elem(int kind, const char* vis = "public", int spec = 0,
                                const char* decl = "int f(int a, int b)") {
        gStrList parts;
        parts << gString("N") << gString("f");
        return cRef<gCodeElem>(new gCodeElem(parts, gSrcFile(gPathstring("/p/x.pas")), 4, kind,
                                             decl, false, vis, spec, false));
    }
    static void option(const char* key, bool value) {
        Qapp::options.submap("ana").submap("alloc")[key] = cat::make_valobj(value);
    }
    // The unit's three attributes after the check.
    static std::string attrs(gDocUnit& u) {
        return std::string(u.getattr("UNITTYPE")) + "/" + std::string(u.getattr("VISIBILITY")) +
               "/" + std::string(u.getattr("VIRTUALITY"));
    }
};

TEST_F(Association, UnitOfCodeElementTakesItsValuesSilently) {
    gDocUnit u;
    u.location = gLoc(gPathstring("/p/t.txt"), 9);
    u.assoc_set_match(elem(gCodeElem::k_method, "protected", gCodeElem::spec_virtual), 0);
    // A priority of 0 passed in is stored as 1.
    EXPECT_EQ(u.match_priority, 1);
    u.check_association();
    EXPECT_EQ(attrs(u), "method/protected/virtual");
    EXPECT_EQ(std::string(u.qualified_name()), "N.f");
    // The bookmark name is the qualified name without its separator.
    EXPECT_EQ(u.bookmark_name(), "Nf");
    EXPECT_EQ(capture.got, "");
}

TEST_F(Association, Contradictions) {
    // "function" against a method and "var" against a member count as agreeing: the element's more
    // exact word is taken with nothing logged. "class" against a function is a real difference,
    // where adopt picks the value that stays and report decides whether the log names it; the last
    // two rows switch them off one at a time.
    struct Case {
        const char* stated;   // UNITTYPE of the text unit
        int kind;
        bool adopt, report;
        const char* want;     // attributes afterwards
        const char* log;      // expected fragment, "" for no log at all
    } cases[] = {
        {"function", gCodeElem::k_method, true, true, "method/public/nonvirtual", ""},
        {"var", gCodeElem::k_member, true, true, "member/public/nonvirtual", ""},
        {"class", gCodeElem::k_function, true, true, "function/public/nonvirtual",
         "DOC ERROR 340: UNITTYPE of text unit differs from that of associated code element: "
         "class\n    Adopting the value of the code element: function\n"},
        {"class", gCodeElem::k_function, false, true, "class/public/nonvirtual",
         "Retaining the value of the text unit."},
        {"class", gCodeElem::k_function, true, false, "function/public/nonvirtual", ""},
    };
    for (const Case& c : cases) {
        capture.got.clear();
        option("diffattr_code", c.adopt);
        option("diffattr_err", c.report);
        gDocUnit u;
        u.setattr("UNITTYPE", c.stated);
        u.assoc_set_match(elem(c.kind), -3);
        u.check_association();
        EXPECT_EQ(attrs(u), c.want) << c.stated;
        if (*c.log)
            EXPECT_NE(capture.got.find(c.log), std::string::npos) << capture.got;
        else
            EXPECT_EQ(capture.got, "") << c.stated;
    }
    capture.got.clear();
    option("diffattr_code", true);
    option("diffattr_err", true);
    gDocUnit v;
    v.setattr("VIRTUALITY", "virtual");
    v.assoc_set_match(elem(gCodeElem::k_method), 2);
    v.check_association();
    EXPECT_NE(capture.got.find("VIRTUALITY of text unit differs from that of associated code "
                               "element: virtual"),
              std::string::npos);
    EXPECT_NE(capture.got.find("Adopting the value of the code element: nonvirtual"),
              std::string::npos);
}

TEST_F(Association, AutomaticSubentries) {
    Qapp::options.submap("unitconfig").submap("function")["@declaration"] = cat::make_valobj(10);
    gDocUnit u;
    // @declaration has a configuration entry for functions, so its old text gives way to the
    // element's declaration, with ',' and '@' escaped by a backslash; @heritage has none and keeps
    // its text.
    u.set_subentry("@declaration", gStrList(gString("old")));
    u.set_subentry("@heritage", gStrList(gString("kept")));
    u.assoc_set_match(elem(gCodeElem::k_function, "", 0, "f(a, b@c)"), 1);
    u.check_association();
    EXPECT_EQ(std::string(u.subentries["@declaration"].make_string("")), "f(a\\, b\\@c)");
    EXPECT_EQ(std::string(u.subentries["@heritage"].make_string("")), "kept");
}

TEST_F(Association, WithoutCodeElementNothingHappens) {
    gDocUnit u;
    u.setattr("UNITTYPE", "class");
    // With no match the stated UNITTYPE stays and the other two read as "undefined".
    u.check_association();
    EXPECT_EQ(attrs(u), "class/undefined/undefined");
}

}  // namespace
