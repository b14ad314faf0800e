// The tables of the association stages filled as a run fills them: text units registered as
// the comment parser registers them, then the C/C++ front end (preprocessor, scanner and
// declaration parser) over a source file, which records the code elements and the plain
// comments. Dumps of what each code element got, and the status texts shown.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/classhier.h"
#include "ana/cppkw.h"
#include "ana/stages.h"
#include "ana/syntunit.h"
#include "ana/textunit.h"
#include "baslen/globalobj.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "cpp_parse.h"
#include "cpre_scan.h"
#include "logcapture.h"
#include "testsupport.h"

class StageTables : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        if (gCppKeywords.size() == 0)
            gCppKeywords.init();
        reset_tables();
        cMapObj& ana = Qapp::options.submap("ana");
        ana["cpp_frame"] = cat::make_valobj("/*|");
        ana["cpp_line"] = cat::make_valobj("/*-+=");
        ana["spt_2star"] = cat::make_valobj(false);
        ana["spt_3slash"] = cat::make_valobj(false);
        Baslen::SetStatusSink([this](const gString& text) { statuses.push_back(text); });
    }
    void TearDown() override {
        Baslen::SetStatusSink(nullptr);
        Qapp::user_break = false;
        Qapp::options["ana"] = cRef<cObj>();
        reset_tables();
        CapturedLog::TearDown();
    }
    // Empties the run tables as the end of every analysis run does.
    static void reset_tables() { Global::objects().reset(); }

    // The placement order and priorities, and the unit types that get generated units.
    static void alloc(const std::vector<int>& order, const std::vector<int>& prio,
                      int gen_unit = 0) {
        cMapObj& a = Qapp::options.submap("ana").submap("alloc");
        auto vec = [](const std::vector<int>& values) {
            cRef<cObj> v(new cVectorObj);
            for (std::size_t i = 0; i < values.size(); ++i)
                static_cast<cVectorObj&>(*v).insert(int(i), cat::make_valobj(values[i]));
            return v;
        };
        a["order"] = vec(order);
        a["prio"] = vec(prio);
        a["gen_unit"] = cat::make_valobj(gen_unit);
    }
    // The project defaults.
    static void default_alloc() { alloc({5, 6, 3, 4, 7, 8, 1, 2}, {4, 4, 3, 3, 2, 1, 0, 0}, 11); }

    // The preprocessed copy of a source file (name relative to the temporary folder); the
    // tables key by the source's path.
    gSrcFile preprocess(const std::string& name, const std::string& source) {
        std::string in = dir.file(name);
        std::filesystem::create_directories(std::filesystem::path(in).parent_path());
        dir.write(name, source);
        std::string out = in + ".pre";
        cpre_scan scan(1024);
        scan.set_infile(gSrcFile(gPathstring(in)));
        scan.set_outfile(gSrcFile(gPathstring(out)));
        scan.reset();
        EXPECT_EQ(scan.lex(), 0);
        scan.close_outfile();
        return gSrcFile(gPathstring(out), gPathstring(in));
    }
    // Runs the declaration parser over the preprocessed copy.
    void parse_code(const gSrcFile& file) {
        cpp_parse parser(150);
        parser.reset();
        parser.scanner()->reset();
        parser.set_infile(file);
        parser.clearin();
        EXPECT_EQ(parser.parse(), 0) << capture.got;
    }
    gSrcFile front_end(const std::string& name, const std::string& source) {
        gSrcFile f = preprocess(name, source);
        parse_code(f);
        return f;
    }

    // A unit registered as the comment parser registers it: named ones in g_text_units and
    // the unit name index, unnamed ones in g_unnamed_text_units.
    static cRef<gDocUnit> text_unit(const gSrcFile& file, int line, const char* name) {
        cRef<gDocUnit> u(new gTextUnit(gString(name), file, line));
        enter(u);
        return u;
    }
    // A unit of a C/C++ declaration head: name parts with the separator "::".
    static cRef<gDocUnit> decl_unit(const gSrcFile& file, int line,
                                    const std::vector<const char*>& parts) {
        gStrList p;
        for (const char* part : parts)
            p.push_back(cRef<gString>(new gString(part)));
        cRef<gDocUnit> u(new gSyntUnit(p, gString("::"), file, line));
        enter(u);
        return u;
    }
    static void enter(const cRef<gDocUnit>& u) {
        if (u->name().empty()) {
            g_unnamed_text_units.add(u->location, u);
        } else {
            g_text_units.add(u->location, u);
            gUnitNames.add(u->qualified_name(), u);
        }
    }

    // One "line name: what" per code element in table order: "named@L" or "unnamed@L" (a
    // text unit of the element's file), "other@path:L" (one of another file), "cmt@L", "gen"
    // (generated) or "-"; with the match priority after '/'.
    static std::string dump() {
        std::string out;
        for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f) {
            for (const auto& [line, e] : *f->value) {
                if (!out.empty())
                    out += " | ";
                out += std::to_string(line) + " " + std::string(e->qualified_name()) + ": " +
                       got(e);
            }
        }
        return out;
    }
    static std::string got(const cRef<gCodeElem>& e) {
        std::string out;
        auto add = [&](const std::string& what, int prio) {
            out += (out.empty() ? "" : ",") + what + "/" + std::to_string(prio);
        };
        auto units = [&](gFileObjTable<cRef<gDocUnit>>& table, const char* kind) {
            for (auto f = table.begin(); f != table.end(); ++f) {
                for (const auto& [line, u] : *f->value) {
                    if (!u || !(u->code_element == e))
                        continue;
                    if (u->location.file().opath() == e->loc().file().opath())
                        add(std::string(kind) + "@" + std::to_string(line), u->match_priority);
                    else
                        add("other@" + std::string(u->location.file().opath().file_name()) +
                                ":" + std::to_string(line),
                            u->match_priority);
                }
            }
        };
        units(g_text_units, "named");
        units(g_unnamed_text_units, "unnamed");
        for (auto f = g_comments.begin(); f != g_comments.end(); ++f) {
            for (const auto& [line, c] : *f->value) {
                if (c->match() == e)
                    add("cmt@" + std::to_string(line), c->priority());
            }
        }
        for (auto n = g_units_by_name.begin(); n != g_units_by_name.end(); ++n) {
            for (const auto& u : n->value) {
                if (u->code_element == e)
                    add("gen", u->match_priority);
            }
        }
        return out.empty() ? "-" : out;
    }

    std::vector<std::string> statuses;
};
