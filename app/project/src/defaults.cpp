/*
 * Fills Qapp::options with the values a project starts from, as a tree of maps with submaps for
 * groups of settings. load_project runs set_project_defaults first and then assigns the project
 * file's tree over the result, so a key the file lacks keeps the value given here. Small helpers
 * wrap plain C++ values in the cObj objects the tree holds, and the path functions put fixed file
 * names into the settings or program folder.
 */
#include "project/defaults.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "baslen/gstrlist.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "project/shell.h"

namespace {

gPathstring in_folder(const gPathstring& folder, const char* name) {
    gPathstring p(folder);
    p.append(name);
    return p;
}

// The std::string parameter makes a literal be stored as a string value, not as a pointer, and
// lets the path functions' results pass as well.
cRef<cObj> text(const std::string& s) { return cat::make_valobj(s); }
cRef<cObj> integer(int i) { return cat::make_valobj(i); }
cRef<cObj> flag(bool b) { return cRef<cObj>(new cObjD<bool>(b)); }
cRef<cObj> text_list(const char* s) {
    return cRef<cObj>(new cObjD<gStrList>(gStrList(gString(s))));
}

// The values go to indexes 0, 1, 2 and so on of a new vector object, so the order of the braces is
// the order kept: {4, 4, 3} gives [0]=4, [1]=4, [2]=3.
cRef<cObj> int_vector(std::initializer_list<int> values) {
    cRef<cObj> v(new cVectorObj());
    int i = 0;
    for (int value : values)
        (*v)[i++] = integer(value);
    return v;
}

using Value = std::pair<const char*, const char*>;

// Each pair becomes one entry of "valpre": the first text is the key, the second goes into a
// gStrList, so {"var", "variable"} is found under "var". The "val" map is not made here:
// merge_attr_values builds it from "valpre" and "valusr", and must run before "val" is read.
void define_attribute(cMapObj& attrs, const char* name, const char* comment,
                      std::initializer_list<Value> values) {
    cMapObj& def = attrs.submap(name);
    def["com"] = text(comment);
    cMapObj& valpre = def.submap("valpre");
    for (const Value& v : values)
        valpre[v.first] = text_list(v.second);
}

}  // namespace

gPathstring default_htm_qlt_path() { return in_folder(settings_folder(), "htm.qlt"); }
// Lies in the program folder, unlike the other default paths, which lie in the settings folder.
gPathstring default_htm_helpers_dir() { return in_folder(program_folder(), "htm_helpers"); }
gPathstring default_rtf_qlt_path() { return in_folder(settings_folder(), "rtf.qlt"); }
gPathstring default_rtf_style_path() { return in_folder(settings_folder(), "rtfstyle.rtf"); }
gPathstring default_hlp_qlt_path() { return in_folder(settings_folder(), "hlp.qlt"); }
gPathstring default_hlp_style_path() { return in_folder(settings_folder(), "hlpstyle.rtf"); }
gPathstring default_hlp_hpj_path() { return in_folder(settings_folder(), "hlp.hpj"); }

void set_project_defaults() {
    cMapObj& o = Qapp::options;
    // Without this, keys of the project open before would survive among the defaults.
    o.clear();

    o["inputcurdir"] = text("");
    o["inputfiles"] = cRef<cObj>(new cMapObj());
    o["qlk_file"] = text("");
    o["out_dir"] = text("");

    cMapObj& ana = o.submap("ana");
    ana["auto_enum"] = flag(true);
    ana["auto_num"] = flag(true);
    ana["start_on_par"] = flag(true);
    ana["tab_width"] = integer(4);
    ana["verb_indent"] = integer(4);
    ana["cpp_line"] = text("/*-+=");
    ana["cpp_frame"] = text("/*|");
    // The extensions are one string with semicolons between them, not a list object like the
    // attribute values.
    ana["cpp_ext"] = text("c; cpp; cxx; h; hpp; hxx");
    ana["pas_line"] = text("*-+=");
    ana["pas_frame"] = text("/*|");
    ana["pas_ext"] = text("p; pas");
    ana["spt_2star"] = flag(false);
    ana["spt_3slash"] = flag(false);

    cMapObj& alloc = ana.submap("alloc");
    // The loc_ constants are stored as integers, with loc_named_before at index 0.
    alloc["order"] = int_vector({loc_named_before, loc_named_after, loc_unnamed_before,
                                 loc_unnamed_after, loc_qualified_other_file,
                                 loc_qualified_other_folder, loc_comment_before,
                                 loc_comment_after});
    alloc["prio"] = int_vector({4, 4, 3, 3, 2, 1, 0, 0});
    alloc["miss_warn"] = flag(true);
    alloc["miss_output"] = flag(true);
    alloc["diffattr_code"] = flag(true);
    alloc["diffattr_err"] = flag(true);
    // The units are flags joined into one integer, so a further unit is added with another |.
    alloc["gen_unit"] = integer(gen_class | gen_function | gen_method);
    alloc["gen_private"] = flag(false);
    alloc["gen_static"] = flag(false);
    alloc["gen_extern"] = flag(false);

    cMapObj& attrs = o.submap("attr");
    define_attribute(attrs, "UNITTYPE", "Type of text unit",
                     {{"class", "class"},
                      {"function", "function"},
                      {"member", "member"},
                      {"method", "method"},
                      {"event", "event"},
                      {"property", "property"},
                      {"type", "type"},
                      {"var", "variable"},
                      {"unit", "unit"},
                      {"text", ""},
                      {"undefined", ""}});
    define_attribute(attrs, "VISIBILITY", "Visibility of members",
                     {{"public", "public"},
                      {"protected", "protected"},
                      {"private", "private"},
                      {"published", "published"},
                      {"undefined", ""}});
    define_attribute(attrs, "VIRTUALITY", "Virtuality of methods",
                     {{"virtual", "virtual"}, {"nonvirtual", ""}, {"undefined", ""}});

    cMapObj& msg = o.submap("msg");
    msg["err_max"] = integer(0);
    msg["lvl_disp"] = integer(0);
    msg["lvl_file"] = integer(0);

    o["indexsubst"] = text("~");

    cMapObj& rtf = o.submap("rtf");
    // The C++ escape leaves two characters in the value, a backslash and a colon; the hlp
    // separator below is the colon alone.
    rtf["indexsep"] = text("\\:");
    cMapObj& hlp = o.submap("hlp");
    hlp["splitlevel"] = integer(2);
    hlp["simpleindex"] = flag(false);
    hlp["indexsep"] = text(":");
    hlp["hieratounit"] = flag(false);
    cMapObj& htm = o.submap("htm");
    htm["splitlevel"] = integer(2);
    htm["helpers_dir"] = text(default_htm_helpers_dir());
    // While a "_default" flag is on, rebase_project_paths leaves the path beside it alone. Code
    // that stores a project's own path has to turn the flag off, or the path will not follow the
    // project to another folder.
    htm["helpers_dir_default"] = flag(true);

    // The references rtf, hlp and htm are still used after more keys have gone into o, so adding a
    // key must not move the submaps.
    rtf["qlt"] = text(default_rtf_qlt_path());
    rtf["qlt_default"] = flag(true);
    rtf["style"] = text(default_rtf_style_path());
    rtf["style_default"] = flag(true);

    hlp["qlt"] = text(default_hlp_qlt_path());
    hlp["qlt_default"] = flag(true);
    hlp["style"] = text(default_hlp_style_path());
    hlp["style_default"] = flag(true);
    hlp["hpj"] = text(default_hlp_hpj_path());
    hlp["hpj_default"] = flag(true);

    htm["qlt"] = text(default_htm_qlt_path());
    htm["qlt_default"] = flag(true);

    hlp["hm_create"] = flag(false);
    hlp["hm_newfile"] = text("");
    hlp["hid_base"] = integer(0x80000);
    // Starts as a vector object because rebase_project_paths walks the list only if is_vector()
    // holds.
    hlp["hm_files"] = cRef<cObj>(new cVectorObj());
}
