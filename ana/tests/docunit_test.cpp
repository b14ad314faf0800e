/*
 * Follows documentation units from their making to the markup they are written as. A unit gets a
 * name, attributes and lists of text pieces, is hooked into the global manager, cloned, resolved
 * and written, and the result is compared literally, often with "|" between pieces so that piece
 * boundaries show. Where both resolving steps run, resolve_tables comes before resolve_text,
 * because the first can put in a variable that the second replaces. Manager, bookmark ids,
 * citations, options and the break flag are global, so what a test puts there has to be cleared
 * before the next.
 */
#include "ana/docunit.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "ana/anaglobals.h"
#include "ana/docmanager.h"
#include "ana/outctx.h"
#include "ana/secthead.h"
#include "ana/textunit.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"

namespace {

// Each argument stays a piece of its own. The boundaries matter, since a marker such as "@cref"
// and its arguments are separate pieces.
gStrList parts(std::initializer_list<const char*> ps) {
    gStrList l;
    for (const char* p : ps)
        l << gString(p);
    return l;
}

gStrList lines(std::initializer_list<const char*> ls) { return parts(ls); }

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as it would match at every position and
// the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

class Units : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        g_doc_manager.init();
        g_doc_manager.add_section(new gSectHeader("s"));
    }
    // These globals outlive the fixture. A break flag left set would make write_atx throw in a
    // later test, and a leftover bookmark id would change how a clone treats a user bookmark of
    // the same name. The base class goes last, in reverse of SetUp.
    void TearDown() override {
        g_doc_manager.reset();
        g_bookmark_ids.reset();
        g_citations.reset();
        Qapp::user_break = false;
        CapturedLog::TearDown();
    }
    // Returns a unit that the manager does not know yet; a test that needs it there adds it
    // itself. The comma in the path is deliberate test data: it comes out escaped, as "/p/a\,b.h".
    cRef<gTextUnit> text_unit(std::initializer_list<const char*> name,
                              std::initializer_list<const char*> body) {
        cRef<gTextUnit> u(new gTextUnit(gStrList(), "::"));
        u->set_name(parts(name));
        u->location = gLoc(gPathstring("/p/a,b.h"), 7);
        u->set_subentry("text", lines(body));
        return u;
    }
    // Writes u with its bookmark shown as BM.
    static std::string written(const cRef<gDocUnit>& u) {
        std::ostringstream os;
        u->write_atx(os);
        // The bookmark differs from unit to unit, so a fixed BM lets the expected strings be
        // literals.
        return replace_all(os.str(), u->bookmark(), "BM");
    }
};

// The flags decide both the fourth field and the index entries: f_all gives "pos" and @xe lines,
// while reference target plus print gives "p" and no @xe line. A name of two parts is indexed
// twice, as C::f and as f.
TEST_F(Units, HeadOfTextUnitWithIndexEntries) {
    struct Case {
        std::initializer_list<const char*> name;
        int flags;
        const char* want;
    } cases[] = {
        {{"f"}, gDocUnit::f_all,
         "\n@unit<1><main><undefined><pos></p/a\\,b.h><7><BM>\n@bkmk<BM>\n"
         "@xe<BM><><f><><><>\n@end\n"},
        {{"C", "f"}, gDocUnit::f_all,
         "\n@unit<1><main><undefined><pos></p/a\\,b.h><7><BM>\n@bkmk<BM>\n"
         "@xe<BM><><C::f><><><>\n@xe<BM><><f><><><>\n@end\n"},
        {{"f"}, gDocUnit::f_reftarget | gDocUnit::f_print,
         "\n@unit<1><main><undefined><p></p/a\\,b.h><7><BM>\n@bkmk<BM>\n@end\n"},
    };
    for (const Case& c : cases) {
        // A body of one blank adds nothing to the output, so only the head and the closing @end
        // are compared.
        cRef<gTextUnit> u = text_unit(c.name, {" "});
        u->flags = c.flags;
        g_doc_manager.add_unit(u);
        EXPECT_EQ(written(u), c.want);
    }
}

TEST_F(Units, LevelsFollowTheTree) {
    cRef<gTextUnit> cls = text_unit({"C"}, {});
    cls->setattr("UNITTYPE", "class");
    cls->setattr("WINTYPE", "popup");
    // Units added between push_class and pop_class go below the class, which puts m at level 2
    // while C is at level 1.
    g_doc_manager.push_class(cls);
    cRef<gTextUnit> member = text_unit({"C", "m"}, {});
    g_doc_manager.add_unit(member);
    g_doc_manager.pop_class();
    // With no class open, the level set here applies directly, so g is written at level 3.
    g_doc_manager.set_hdlevel(3);
    cRef<gTextUnit> deep = text_unit({"g"}, {});
    g_doc_manager.add_unit(deep);
    // The first 25 characters end just inside the fourth field, so they cover the level, the
    // WINTYPE and the UNITTYPE. The 9 characters compared below end right after the level.
    EXPECT_EQ(written(cls).substr(0, 25), "\n@unit<1><popup><class><p");
    EXPECT_EQ(written(member).substr(0, 9), "\n@unit<2>");
    EXPECT_EQ(written(deep).substr(0, 9), "\n@unit<3>");
}

TEST_F(Units, LinkLinesAndBody) {
    cRef<gTextUnit> u = text_unit({"f"}, {"Body ", "\n", "", "more\n"});
    // With f_reftarget alone the fourth field is empty and there are no @xe lines.
    u->flags = gDocUnit::f_reftarget;
    u->set_srclink_text(lines({"Source Code"}));
    g_doc_manager.add_unit(u);
    // The source link takes path and line from the unit's location. In the body the piece that is
    // only a newline shows as a blank, so "Body " is followed by two blanks in all before "more",
    // and the empty piece adds nothing.
    EXPECT_EQ(written(u),
              "\n@unit<1><main><undefined><></p/a\\,b.h><7><BM>\n@bkmk<BM>\n"
              "@b_ll\n@macro<srclink></p/a\\,b.h><7>{Source Code}\n@e_ll\n"
              "Body  more\n@end\n");
    cRef<gTextUnit> v = text_unit({"g"}, {" ", ""});
    v->flags = gDocUnit::f_reftarget;
    // Link lines put in directly are written as they stand between @b_ll and @e_ll. The blank body
    // then leaves nothing between the link block and @end.
    v->edit_link_lines() = lines({"@link{x}\n"});
    g_doc_manager.add_unit(v);
    EXPECT_EQ(written(v), "\n@unit<1><main><undefined><></p/a\\,b.h><7><BM>\n@bkmk<BM>\n"
                          "@b_ll\n@link{x}\n@e_ll\n@end\n");
}

TEST_F(Units, BreakStopsBeforeWriting) {
    cRef<gTextUnit> u = text_unit({"f"}, {"x"});
    g_doc_manager.add_unit(u);
    Qapp::user_break = true;
    std::ostringstream os;
    EXPECT_THROW(u->write_atx(os), gExcUserBreak);
    // The empty stream shows that the flag is looked at before the first character of the unit
    // goes out.
    EXPECT_EQ(os.str(), "");
}

TEST_F(Units, ClonesGetOwnBookmarksAndUserBookmarkOnce) {
    cRef<gTextUnit> u = text_unit({"A", "f"}, {"@_qlbkmk", "mark", "hid", "@_qlxe", "<x>"});
    // Declarators are initialised from left to right, so c1 is the first clone and the one that
    // gets the user bookmark.
    cRef<gDocUnit> c1 = u->clone(), c2 = u->clone();
    EXPECT_NE(c1->bookmark(), u->bookmark());
    EXPECT_NE(c1->bookmark(), c2->bookmark());
    EXPECT_EQ(c1->bookmark_name(), "Af");
    const gSubText& t1 = c1->subentries["text"];
    const gSubText& t2 = c2->subentries["text"];
    // The marker and its two arguments become "@bkmk", "<MARK>" and "<hid> ", with the bookmark
    // name in upper case.
    EXPECT_EQ(t1.make_string("|").substr(0, 23), "@bkmk|<MARK>|<hid> |@bk");
    // MARK is taken by now, so in the second clone the same three pieces are emptied rather than
    // removed. This keeps the bookmark from being defined twice.
    EXPECT_EQ(t2.make_string("|").substr(0, 4), "|||@");
    // The original keeps its markers.
    EXPECT_EQ(u->subentries["text"].make_string("|").substr(0, 8), "@_qlbkmk");
    int v = 0;
    EXPECT_TRUE(g_bookmark_ids.find("MARK", v));
    EXPECT_EQ(v, 1);
}

// A copy reads the text and the attributes of the unit it was made from until one of the two
// changes them; what either changes then stays its own.
TEST_F(Units, CopiesShareTextUntilOneChangesIt) {
    cRef<gTextUnit> u = text_unit({"N", "f"}, {"plain ", "$name"});
    u->add_subentry("@note", lines({"note"}));
    cRef<gDocUnit> c = u->clone();
    const gSubentries& shared = c->subentries;
    // Both sides are read through const access, so that looking cannot count as a change. Equal
    // addresses show that one stored text serves both units.
    EXPECT_EQ(&shared.find("text")->second, &std::as_const(u->subentries).find("text")->second);
    c->resolve_text();
    EXPECT_EQ(std::string(c->subentries["text"].make_string("|")), "plain |f");
    EXPECT_EQ(std::string(u->subentries["text"].make_string("|")), "plain |$name");
    // Now the other direction: d is cloned before the original grows, and must keep the shorter
    // note.
    cRef<gDocUnit> d = u->clone();
    u->add_subentry("@note", lines({" more"}));
    EXPECT_EQ(std::string(d->subentries["@note"].make_string("|")), "note");
    EXPECT_EQ(std::string(u->subentries["@note"].make_string("|")), "note| more");
    u->setattr("UNITTYPE", "function");
    cRef<gDocUnit> e = u->clone();
    e->setattr("UNITTYPE", "method");
    EXPECT_EQ(u->getattr("UNITTYPE"), "function");
    EXPECT_EQ(e->getattr("UNITTYPE"), "method");
}

TEST_F(Units, TakenTextKeepsNoPieceThatOthersHold) {
    cRef<gTextUnit> u = text_unit({"f"}, {});
    gStrList kept = lines({"shared"});
    gStrList given = lines({"own "});
    // The same string object is now held by two lists, whereas "own " is held by given alone. The
    // null reference added next tests the third kind of piece.
    given.push_back(kept.front());
    given.push_back(cRef<gString>());
    const gString* own = given.front().get();
    // Taking the list over keeps a piece nobody else holds, copies one that is shared and puts an
    // empty string in place of a null reference. The second call then appends to what was taken.
    u->add_subentry("@note", std::move(given));
    u->add_subentry("@note", lines({" more"}));
    EXPECT_TRUE(given.empty());
    *kept.front() = "changed";
    const gSubText& note = u->subentries["@note"];
    // The change made through kept does not show, so "shared" was copied. The empty third piece
    // stands for the null reference.
    EXPECT_EQ(std::string(note.make_string("|")), "own |shared|| more");
    // The same address as before means that this piece was moved in without a copy.
    EXPECT_EQ(note.front().get(), own);
    for (const cRef<gString>& piece : note)
        EXPECT_TRUE(piece);
}

TEST_F(Units, TableMarkersAndCurclass) {
    cRef<gTextUnit> u = text_unit({"f"}, {"$curclass", "@_qltbeg", "no", "<a><b><c><d>\n",
                                          "@_qltrow", "cell", "@_qltend"});
    gOutContext ctx;
    // With an empty class stack $curclass becomes an empty piece. The "no" after the opening
    // marker appears nowhere in the result, so seven pieces come out as six.
    u->resolve_tables(ctx);
    EXPECT_EQ(std::string(u->subentries["text"].make_string("|")),
              "|@b_table|<a><b><c><d>\n|@row |cell|@e_table\n");
    cRef<gTextUnit> v = text_unit({"f"}, {"$curclass"});
    ctx.class_stack.push_back("Outer");
    // The name pushed last wins, so $curclass gives Inner and not Outer.
    ctx.class_stack.push_back("Inner");
    v->resolve_tables(ctx);
    EXPECT_EQ(std::string(v->subentries["text"].make_string("|")), "Inner");
}

// A unit notes its markers once; a marker that comes into its text after the note, by each way
// in, is still resolved in a copy, and so is a class name that reads as a marker.
TEST_F(Units, MarkersAfterTheNoteAreResolved) {
    struct Case {
        const char* name;
        const char* sub;
        // The list comes by value, so each way can either pass it as an lvalue or move it on,
        // which reaches both forms of add_subentry.
        std::function<void(gDocUnit&, gStrList)> add;
    };
    const Case ways[] = {
        {"add_subentry", "text", [](gDocUnit& u, gStrList l) { u.add_subentry("text", l); }},
        {"add_subentry taking", "text",
         [](gDocUnit& u, gStrList l) { u.add_subentry("text", std::move(l)); }},
        {"set_subentry", "text", [](gDocUnit& u, gStrList l) { u.set_subentry("text", l); }},
        {"a new subentry", "@note",
         [](gDocUnit& u, gStrList l) { u.add_subentry("@note", std::move(l)); }},
    };
    for (const Case& way : ways) {
        SCOPED_TRACE(way.name);
        cRef<gTextUnit> u = text_unit({"N", "f"}, {"plain ", "words"});
        // Only plain words are present at this point, so the note has no marker to record and
        // everything resolved below must have been noticed afterwards.
        u->note_markers();
        way.add(*u, lines({"$name", "@_qlbkmk", "late", "", "$curclass", "@_qltrow"}));
        cRef<gDocUnit> c = u->clone();
        gOutContext ctx;
        // resolve_tables replaces $curclass by this name, which is itself a variable; resolve_text
        // then turns it into N::f. In the opposite order "$qname" would be left in the text.
        ctx.class_stack.push_back("$qname");
        c->resolve_tables(ctx);
        c->resolve_text();
        const gSubentries& all = c->subentries;
        const std::string text = all.find(way.sub)->second.make_string("|");
        // Only the end is compared, because the ways that add to "text" may keep "plain " and
        // "words" in front while a new subentry has nothing there.
        EXPECT_TRUE(text.ends_with("f|@bkmk|<LATE>||N::f|@row ")) << text;
        // Without this the next way would find LATE already taken and get emptied pieces instead
        // of the bookmark.
        g_bookmark_ids.reset();
    }
}

TEST_F(Units, TextResolution) {
    cRef<gTextUnit> target = text_unit({"N", "g"}, {});
    // The target must be known to the manager before u is resolved, as the reference to "g" is
    // looked up there. From inside N::f the short name finds N::g.
    g_doc_manager.add_unit(target);
    g_bookmark_ids.insert("USERMARK", 1);
    cRef<gTextUnit> u = text_unit({"N", "f"},
                                  {"$name", "$qname ", "$cname", "$curdate",
                                   "@cref", "<main>", "g", "{see g}",
                                   "@cref", "<main>", "nowhere", "{x}",
                                   "@hidalias", "usermark", "@hidalias", "ghost", "end"});
    g_doc_manager.add_unit(u);
    u->resolve_text();
    // A variable must fill its piece exactly: "$qname " with its blank stays as it is. The unknown
    // reference keeps its text {x} but gets <void> and an empty target, and the unknown alias
    // shrinks with its marker to one empty piece.
    EXPECT_EQ(std::string(u->subentries["text"].make_string("|")),
              "f|$qname |N|@macro<cur_date>{} |@cref|<main>|<" + target->bookmark() +
                  ">|{see g}|@cref|<void>|<>|{x}|@hidalias|<USERMARK>||end");
    EXPECT_NE(capture.got.find("320"), std::string::npos);
    EXPECT_NE(capture.got.find("\"nowhere\""), std::string::npos);
    EXPECT_NE(capture.got.find("\"ghost\""), std::string::npos);
}

TEST_F(Units, EmptyVariableInReferenceWarns) {
    // Built without text_unit, which would set a name; a unit with no name is what makes $qname
    // empty.
    cRef<gTextUnit> u(new gTextUnit(gStrList(), "::"));
    u->set_subentry("text", lines({"@cref", "<main>", "$qname", "{x}"}));
    g_doc_manager.add_unit(u);
    u->resolve_text();
    EXPECT_NE(capture.got.find("Unit variable has empty value: $qname"), std::string::npos)
        << capture.got;
}

TEST_F(Units, Citations) {
    std::string path = dir.write("cited.c", "    int a;\n      int b;\n");
    g_citations.insert("two", cRef<gCitation>(new gCitation(path, 1, 2)));
    // This range runs past the end of the two-line file. The line that exists is still cited, and
    // the log gets a warning.
    g_citations.insert("cut", cRef<gCitation>(new gCitation(path, 2, 9)));
    cRef<gTextUnit> u = text_unit({"f"}, {"@cite", "two", "@cite", "cut", "@cite", "none"});
    g_doc_manager.add_unit(u);
    u->resolve_text();
    EXPECT_EQ(std::string(u->subentries["text"].make_string("|")),
              "@endp\n@b_verbatim\n|int a;\n  int b;\n|\n@e_verbatim\n@endp\n|"
              "@endp\n@b_verbatim\n|int b;\n|\n@e_verbatim\n@endp\n|"
              "@endp\n@b_verbatim\n||\n@e_verbatim\n@endp\n");
    EXPECT_NE(capture.got.find("Unexpected end of file in source citation: cut"),
              std::string::npos);
    EXPECT_NE(capture.got.find("Undefined source citation: none"), std::string::npos);
}

TEST_F(Units, OutattrAndVerbatimSubentries) {
    Qapp::options.submap("attr").submap("VISIBILITY").submap("val")["public"] =
        cRef<cObj>(new cObjD<gStrList>(lines({"open ", "to all"})));
    // For units of type function this makes @code verbatim: its variables are left alone, though
    // table markers in it are still replaced.
    Qapp::options.submap("unitconfig").submap("function")["@code"] = cat::make_valobj(1);
    cRef<gTextUnit> u = text_unit({"f"}, {"@outattr", "VISIBILITY", "@outattr", "MISSING", "x"});
    u->setattr("VISIBILITY", "public");
    u->setattr("UNITTYPE", "function");
    u->set_subentry("@code", lines({"$name", "@_qltrow"}));
    gOutContext ctx;
    u->resolve_tables(ctx);
    u->resolve_text();
    // The marker and the attribute name together become one piece, with the configured list for
    // "public" joined into it. An attribute the unit lacks gives an empty piece.
    EXPECT_EQ(std::string(u->subentries["text"].make_string("|")), "open to all||x");
    EXPECT_EQ(std::string(u->subentries["@code"].make_string("|")), "$name|@row ");
    // TearDown does not touch the options, so the test empties its own entries. The checks above
    // are EXPECTs, which carry on after a failure, so this point is still reached.
    Qapp::options["attr"] = cRef<cObj>();
    Qapp::options["unitconfig"] = cRef<cObj>();
}

}  // namespace

// Units with attributes alike hold one map; a change still gives the one that makes it a map
// of its own, and leaves the others as they were.
TEST(DocUnit, AttributesAlikeShareOneMapUntilOneChanges) {
    gDocUnit a, b, c;
    for (gDocUnit* u : {&a, &b, &c})
        u->setattr("UNITTYPE", "method");
    c.setattr("VISIBILITY", "public");
    // One pool has to serve all three units, since a map can only be shared with an equal one the
    // pool has already met.
    gSharedMap<gString, gString>::pool maps;
    for (gDocUnit* u : {&a, &b, &c})
        u->attributes.share_alike(maps);
    const gDocUnit& ra = a;
    const gDocUnit& rb = b;
    const gDocUnit& rc = c;
    // Const references are used so that begin() cannot count as a change. The first elements of a
    // and b have one address, while c has an extra attribute and so keeps a different map.
    EXPECT_EQ(&*ra.attributes.begin(), &*rb.attributes.begin());
    EXPECT_NE(&*ra.attributes.begin(), &*rc.attributes.begin());
    b.setattr("UNITTYPE", "function");
    EXPECT_EQ(a.getattr("UNITTYPE"), "method");
    EXPECT_EQ(b.getattr("UNITTYPE"), "function");
    EXPECT_EQ(c.getattr("VISIBILITY"), "public");
}
