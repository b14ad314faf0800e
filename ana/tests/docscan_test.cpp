#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ana/keywords.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "doc_scan.h"
#include "logcapture.h"

namespace {

const std::map<int, const char*> token_names = {
    {CODE_BEGIN, "CODE_BEGIN"}, {CODE_END, "CODE_END"}, {VARCODE_MARK, "VARCODE"},
    {COMMENT_BEGIN, "BEGIN"}, {KW_CLASS, "KW_CLASS"}, {SCOPE, "SCOPE"},
    {KW_CONSTRUCTOR, "KW_CONSTRUCTOR"}, {KW_DESTRUCTOR, "KW_DESTRUCTOR"},
    {COMMENT_END, "END"}, {PARAM_EQ, "EQ"}, {KW_EXPORT, "KW_EXPORT"},
    {KW_FUNCTION, "KW_FUNCTION"}, {PARAM_NE, "NE"}, {KW_PROCEDURE, "KW_PROCEDURE"},
    {SUBJECT, "SUBJECT"}, {SUBJECT_END, "SUBJECT_END"}, {KW_STRUCT, "KW_STRUCT"},
    {KW_TEMPLATE, "KW_TEMPLATE"}, {KW_UNION, "KW_UNION"}, {BASE_END, "BASE_END"},
    {PARENS, "PARENS"}, {TARGS_END, "TARGS_END"}, {DECL_NAME, "NAME"},
    {PARAM_TEXT, "PARAM"}, {TEXT, "TEXT"}, {UNIT_IDENT, "IDENT"}, {SLINE_KWD, "SLINE"},
    {SUBENTRY_KWD, "SUB"}, {UNIT_KWD, "UNIT"}, {TEXT_UNIT_KWD, "TEXT_UNIT"}};

std::string token_name(int t) {
    auto it = token_names.find(t);
    if (it != token_names.end())
        return it->second;
    if (t >= 257 && t <= 333)
        return "cmd" + std::to_string(t);
    if (t > 0 && t < 256)
        return std::string("'") + static_cast<char>(t) + "'";
    return "?" + std::to_string(t);
}

struct Kw { const char* word; int kind; const char* seps; const char* sub; int idspec, slspec;
            const char* slsep; };

class DocScan : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
        gUEKeywords.gGlobalHash<cRef<gKwd>>::reset();
        for (const Kw& k : std::vector<Kw>{
                 {"@func", 0, "", "", 1, 0, ""},
                 {"@brief", 0, ":", "", 0, 1, ":"},
                 {"@class", 0, "", "", 2, 1, "-"},
                 {"@method", 0, "", "", 2, 0, ""},
                 {"Function", 0, ":", "", 1, 0, ""},
                 {"@text", 1, "", "", 0, 0, ""},
                 {"@param", 2, "", "param", 0, 0, ""},
                 {"See also", 2, ":", "seealso", 0, 0, ""},
                 {"@sline", 2, "", "sline", 0, 0, ""},
                 {"@code", 2, "", "code", 0, 0, ""}}) {
            cRef<gSrcPattern> pat(new gSrcPattern);
            pat->idspec = k.idspec;
            pat->slspec = k.slspec;
            pat->slsep = k.slsep;
            gUEKeywords.insert(k.word, cRef<gKwd>(new gKwd(k.word, k.kind, k.seps, k.sub, pat)));
        }
        cMapObj& ana = Qapp::options.submap("ana");
        ana["auto_enum"] = cat::make_valobj(true);
        ana["auto_num"] = cat::make_valobj(false);
        ana["start_on_par"] = cat::make_valobj(false);
        Qapp::options.submap("unitconfig").submap("func")["code"] = cat::make_valobj(1);
    }
    void TearDown() override {
        Qapp::options["ana"] = cRef<cObj>();
        Qapp::options["unitconfig"] = cRef<cObj>();
        gUEKeywords.gGlobalHash<cRef<gKwd>>::reset();
        doc_lval.clear();
        CapturedLog::TearDown();
    }
    void option(const char* name, bool on) {
        Qapp::options.submap("ana")[name] = cat::make_valobj(on);
    }

    // The tokens of one file as a line: names, text values in quotes, keywords in brackets.
    std::string scan(const std::string& text, const char* file = "in.cpp") {
        doc_scan s(1024);
        s.set_infile(gSrcFile(dir.write(file, text)));
        s.reset();
        s.unit_type = unit_type;
        std::string out;
        int guard = 0;
        for (int t; (t = s.lex()) != 0 && ++guard < 500;) {
            out += (out.empty() ? "" : " ") + token_name(t);
            if (doc_lval.text)
                out += "\"" + std::string(*doc_lval.text) + "\"";
            if (doc_lval.kwd)
                out += "[" + std::string(doc_lval.kwd->name) + "]";
        }
        return out;
    }
    // One comment framed as the preprocessor frames it.
    std::string comment(const std::string& body, const char* file = "in.cpp") {
        return scan("int a; @_qlbcom " + body + " @_qlecom \nint b;\n", file);
    }

    testsupport::TempDir dir;
    gString unit_type;
};

TEST_F(DocScan, Tokens) {
    struct Case { const char* body; const char* want; };
    const std::vector<Case> cases = {
        {"plain words", "BEGIN END"},
        {"@brief: the subject",
         "BEGIN UNIT[@brief] SUBJECT TEXT\":\" TEXT\" \" TEXT\"the\" TEXT\" \" TEXT\"subject\" TEXT\" \" END"},
        {"@func f text", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"text\" TEXT\" \" END"},
        {"Function: f", "BEGIN UNIT[Function] IDENT\"f\" TEXT\" \" END"},
        {"@text Intro body", "BEGIN TEXT_UNIT[@text] NAME\"Intro\" TEXT\" \" TEXT\"body\" TEXT\" \" END"},
        {"@func f\nSee also: g",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[See also] TEXT\" \" TEXT\"g\" TEXT\" \" END"},
        {"@func f\na  b\n c", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"a\" TEXT\" \" TEXT\"b\" "
                              "TEXT\" \" TEXT\" \" TEXT\"c\" TEXT\" \" END"},
        {"@func f\na\n\nb", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"a\" cmd286 TEXT\"b\" "
                           "TEXT\" \" END"},
        {"@func f @b_table\na\n\nb @e_table",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd260 TEXT\"a\" TEXT\"b\" cmd279 TEXT\" \" END"},
        {"@func f\n- item", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd287 TEXT\"item\" TEXT\" \" END"},
        {"@func f\n-. item", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"-.\" TEXT\" \" "
                            "TEXT\"item\" TEXT\" \" END"},
        {"@func f @param - x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[@param] cmd287 "
                               "TEXT\"x\" TEXT\" \" END"},
        {"@func f @nothing x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"\\@nothing\" TEXT\" \" "
                               "TEXT\"x\" TEXT\" \" END"},
        {"@func f @em{a  b}.", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd282 '{' TEXT\"a b\" '}' "
                               "TEXT\".\" TEXT\" \" END"},
        {"@func f @cref<g> x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd271 '<' PARAM\"g\" '>' "
                               "TEXT\" \" TEXT\"x\" TEXT\" \" END"},
        {"@func f @em\\<x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd282 TEXT\"<x\" TEXT\" \" END"},
        {"@func f @cref<a == b, c != $curdate>",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd271 '<' PARAM\"a\" EQ PARAM\"b\" ',' "
         "PARAM\"c\" NE PARAM\"\" PARAM\"$curdate\" '>' TEXT\" \" END"},
        {"@func f \xB4x + y\xB4 z", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" CODE_BEGIN TEXT\"x + y\" "
                                   "CODE_END TEXT\" \" TEXT\"z\" TEXT\" \" END"},
        {"@func f \xEF\xEFv, $w\xEF\xEF", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" VARCODE PARAM\"v\" "
                                         "',' PARAM\"\" PARAM\"$w\" VARCODE TEXT\" \" END"},
        {"@func f @b_verbatim\n a@b,c\\@e_verbatim\n@e_verbatim x",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd261 TEXT\"\n\" TEXT\" a\" TEXT\"\\@\" "
         "TEXT\"b\\,c\" TEXT\"\\@e_verbatim\" TEXT\"\n\" cmd280 TEXT\" \" TEXT\"x\" TEXT\" \" END"},
        {"@func f @xe<a  b,c{d}>", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd333 '<' "
                                   "TEXT\"a b\\,c\" '{' TEXT\"d\" '}' '>' TEXT\" \" END"},
        {"@class A::B : public C - subject\nbody",
         "BEGIN UNIT[@class] NAME\"A\" SCOPE NAME\"B\" BASE_END SUBJECT TEXT\" \" "
         "TEXT\"subject\" SUBJECT_END TEXT\"body\" TEXT\" \" END"},
        {"@method template<class T> operator <<  (x)\nbody",
         "BEGIN UNIT[@method] KW_TEMPLATE TARGS_END NAME\"operator<<\" NAME\"x\" TEXT\"body\" "
         "TEXT\" \" END"},
        {"@method operator new [] ; operator const char *",
         "BEGIN UNIT[@method] NAME\"operator new[]\" NAME\"operator const\" NAME\"char\" END"},
        {"@method X::procedure()", "BEGIN UNIT[@method] NAME\"X\" SCOPE NAME\"procedure\" PARENS END"},
        {"@func f @b_cite", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd257 TEXT\" \" END"},
        {"@b_cite x", "BEGIN cmd257 END"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comment(c.body), c.want) << c.body;
}

}  // namespace
