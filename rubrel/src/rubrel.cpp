/*
 * Runs the output of a manual as RTF or WinHelp. make_manual() builds the symbol tables, creates
 * the output for the chosen target, reports what is thrown and releases the shared state
 * afterwards. For RTF, make_manual_out() settles the file names, reads the template and walks the
 * documents twice: the first pass collects help ids and selects units, then the aliases are
 * resolved, and the second pass writes the RTF, putting an element's text after the opening words
 * of its style and the closing words at its end.
 */
#include "rubrel/rubrel.h"

#include <new>
#include <string>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/pathstring.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "outbase/processor.h"
#include "platform/startmemory.h"
#include "rubrel/hlpoutput.h"
#include "rubrel/riscan.h"
#include "rubrel/rtfloc.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/symtables.h"

namespace {

using iterator = gAtxTree::iterator;

// Turns a void value into a null reference, so callers can test it with a plain if.
cRef<cObj> setting(const cRef<cObj>& value) {
    return cat::is_void(value) ? cRef<cObj>() : value;
}

// A missing rtf group or key gives an empty text.
gString rtf_text(const char* key) {
    cRef<cObj> m = setting(Qapp::options / "rtf");
    if (!m)
        return gString();
    return RTF::text_of(*m / key, "");
}

gString output_location() {
    return RTF::current_output ? RTF::location_of(*RTF::current_output) : gString();
}

}  // namespace

namespace RTF {

cRef<gTargetOutput> current_output;

gString text_of(const cRef<cObj>& value, const char* def) {
    std::string s = def;
    if (cat::is_void(value))
        return gString(s);
    if (const std::string* v = cat::value_of<std::string>(value))
        return gString(*v);
    std::string converted;
    cRef<cObj> target(new cObjDR<std::string>(converted));
    // A value that cannot be converted leaves s at the default.
    if (target->convert(*value))
        s = converted;
    return gString(s);
}

// Accepts a relative name without a .. part. Both slashes separate parts, and only a whole part
// counts: docs/..x.rtf passes, while docs/../x.rtf does not, although it would end up inside. An
// empty name fails too.
bool stays_inside(const gString& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

void write_fixed(gRubrelStream& stream, const char* text) {
    gRtfSD sd(gString(text), gString("stdin"), 0);
    stream << sd;
}

void begin_document(gRubrelStream& stream, gRtfFmtStack& fmt_stack, const gString& name) {
    if (!name.empty())
        stream.open(name, gOutStream::overwrite_note, gOutStream::f_out | gOutStream::f_trunc);
    // The document's own brace is written past fmt_stack, so the depth counts only the groups
    // opened after it.
    write_fixed(stream, "{\\rtf1");
    fmt_stack.reset();
}

bool end_document(gRubrelStream& stream, gRtfFmtStack& fmt_stack) {
    write_fixed(stream, "}");
    // The stream is closed before the depth is judged, so the closing brace gets out even when a
    // group was left open.
    stream.close();
    if (fmt_stack.depth() != 0) {
        Msg::log(Msg::error, msg_unbalanced_braces, gString(), gString());
        return false;
    }
    return true;
}

// Puts in the aliases that were resolved between the passes. For Xe an alias with an empty value
// removes the element, while an id without an alias stays. A Cref takes over the empty value and
// is then removed only if its parameter 3 is -1; this also holds for one that was empty from the
// start.
void substitute_aliases(gAtxTree& t, gHash<gString>& aliases) {
    for (iterator it = t.begin(); it != t.end(); ++it) {
        gAtxSe& e = **it;
        bool remove = false;
        gString value;
        if (e.GetIndex() == Xe) {
            if (aliases.find(e.GetParm(0), value)) {
                if (value.empty())
                    remove = true;
                else
                    e.SetParm(0, value);
            }
        } else if (e.GetIndex() == Cref) {
            if (aliases.find(e.GetParm(1), value))
                e.SetParm(1, value);
            remove = e.GetParm(1).empty() && e.GetParm(3) == "-1";
        }
        // The removed position can no longer be used, so the loop goes on from the one
        // remove_alone() returns.
        if (remove)
            it = Outbase::remove_alone(t, it);
    }
}

// An exception from the run is logged here and goes no further, so the steps after the try follow
// in either case: open files are abandoned, the tables and the template released, the flag and the
// status put back.
void make_manual(void*) {
    Qapp::output_active = true;
    const gString status = Baslen::GetStatus();
    try {
        Msg::log() << std::endl;
        Msg::log.put_time();
        // A run releases the tables at its end, so the next one fills them anew here. They must be
        // ready before the template and the styles look up a word.
        if (!symbol_tables) {
            symbol_tables = new gRtfSymbolTables;
            symbol_tables->fill();
        }
        const gString target = text_of(Qapp::options / "target", "rtf");
        reset_unsupported_keywords();
        set_location_source(&output_location);
        if (target == "rtf") {
            current_output = new gRubrelput;
            Msg::log(Msg::status, msg_gen_rtf, gString(), gString());
            current_output->make_manual();
        } else if (target == "hlp") {
            current_output = new gHlpOutput;
            Msg::log(Msg::status, msg_gen_hlp, gString(), gString());
            current_output->make_manual();
        } else {
            Msg::log() << Baslen::txt_internal_error_head << "Unknown target format: " << target
                       << std::endl;
        }
    } catch (const gExcErrMax& e) {
        Msg::log() << e.what() << std::endl;
    } catch (const gExcUserBreak& e) {
        Msg::log() << e.what() << std::endl;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, to name the output that ran out of memory.
        const bool rtf = text_of(Qapp::options / "target", "rtf") == "rtf";
        Msg::log() << platform::out_of_memory_text(rtf ? "The RTF output" : "The WinHelp output")
                   << std::endl;
    } catch (const std::exception& e) {
        Msg::log() << "Exception: " << e.what() << std::endl;
    } catch (const char* s) {
        Msg::log() << "Exception: " << s << std::endl;
    } catch (...) {
        Msg::log() << "Exception" << std::endl;
    }
    // What a break or an error left open was cut short: the earlier files stay.
    gOutStream::abandon_open();
    gOutStream::report_unwritten();
    // The output stays for the table definitions, but its locations end with the run.
    set_location_source(nullptr);
    symbol_tables = cRef<gRtfSymbolTables>();
    current_template = cRef<gRtfTemplate>();
    // The break belongs to this run: cleared before the flag lets the next one start, and
    // kept for the run's owner, which no step may have seen.
    Qapp::end_output_break();
    Qapp::output_active = false;
    Baslen::SetStatus(status, true);
}

}  // namespace RTF

// ---- target output

gRubrelput::gRubrelput() : rtf_template(new gRtfTemplate) {}

gRubrelput::~gRubrelput() { rtf_template = cRef<gRtfTemplate>(); }

bool gRubrelput::make_manual_out() {
    const gString out_dir = rtf_text("out_dir");
    for (auto& entry : atx_files) {
        if (!RTF::stays_inside(entry.outfile)) {
            // Reported once here; the file's RTF is then not written anywhere.
            Msg::log(Msg::error, Baslen::msg_cannot_write,
                     Baslen::with_reason(entry.outfile, Baslen::txt_leads_outside));
            // An empty name makes begin_document() leave the stream unopened.
            entry.outfile = gPathstring();
            continue;
        }
        entry.outfile.make_absolute(out_dir);
        entry.outfile.set_extension("rtf");
    }
    if (rtf_template->read(rtf_text("cur_style")) != 0)
        return false;
    rtf_template->file_table.fill(atx_files);
    // From here on gRtfSD::current_tables() finds the template; make_manual() clears it again.
    RTF::current_template = rtf_template;
    Msg::log(Msg::status, RTF::msg_transforming, gString(), gString());

    cRef<gTreeWalker<gRtfProcessor0>> w0(new gTreeWalker<gRtfProcessor0>(*this));
    push_walker(*w0);
    Qapp::progress.pos(0);
    if (!w0->run())
        return false;

    // The second pass needs the resolved aliases, so this waits until the first has collected the
    // help ids.
    resolve_hid_aliases();
    Msg::log(Msg::status, RTF::msg_gen_rtf_files, gString(), gString());

    cRef<gTreeWalker<gRtfProcessor>> w1(new gTreeWalker<gRtfProcessor>(*this));
    push_walker(*w1);
    w1->copy_state(*w0);
    if (!w1->run())
        return false;
    gOutStream::report_unwritten();

    const gPathstring atc(RTF::text_of(Qapp::options / "atc_file", ""));
    Msg::log() << std::endl;
    Msg::log() << atc.file_name() << (atc.empty() ? "" : " - ");
    Msg::log.put_summary();
    Msg::log() << std::endl;
    return true;
}

// ---- pass 0

bool gRtfProcessor0::process(W& w) {
    collect_help_ids(w);
    select_units(w);
    return true;
}

// ---- pass 1

gRtfProcessor::gRtfProcessor(gRubrelput& out) : gPrintProcessor(out), fmt_stack(new gRtfFmtStack) {}

gRtfProcessor::~gRtfProcessor() { stream.close(); }

bool gRtfProcessor::begin_doc(W& w) {
    RTF::begin_document(stream, *fmt_stack, w.outfile());
    return true;
}

bool gRtfProcessor::end_doc(W&) { return RTF::end_document(stream, *fmt_stack); }

bool gRtfProcessor::process(W& w) {
    RTF::substitute_aliases(*w.tree(), output->hid_aliases);
    return true;
}

void gRtfProcessor::write_style(W& w, const iterator& it, const gRtfSD& def) {
    // Most elements have no words before or after them.
    if (def.empty() && def.open_count() == 0)
        return;
    // Expanding leaves the style's entries as they are: their results go to a list of their
    // own. The table definition is read from def itself.
    if (def.open_count() > 0) {
        // The definitions of the tables this style opens are queued before the words that open
        // them are expanded.
        auto levels = render_tmp_td<gRtfTDProcessor>(w, it);
        for (const auto& level : levels)
            output->rtf_template->pending_table_definitions.push_back(level);
    }
    gRtfSDParm work;
    work.reserve(def.size());
    def.expand_to(work, output->rtf_template, fmt_stack.get(), *it, true, true, true);
    stream << work;
}

// The words before the element go out ahead of its text. The definition on top of style_stack must
// be the one of this element; end_element() takes the words after it from the same place.
bool gRtfProcessor::start_element(W& w, const iterator& it) {
    if (w.style_stack.empty() || !w.style_stack.back())
        throw gExcNoInfoAvail(Outbase::txt_no_style_def);
    write_style(w, it, w.style_stack.back()->pre);
    const gAtxSe& e = **it;
    if (e.GetIndex() == PlainText) {
        // false keeps the text as it is: it comes from the document, not from RTF source, so a
        // backslash in it is no escape.
        gRtfSDParm text(cRef<gRtfSDEntry>(new gTextEntry(e.GetText(), false)));
        text.expand(output->rtf_template, fmt_stack, *it, true, true, true);
        stream << text;
    }
    if (e.GetIndex() == Unit)
        Qapp::progress.step(1);
    return true;
}

bool gRtfProcessor::end_element(W& w, const iterator& it) {
    if (w.style_stack.empty() || !w.style_stack.back())
        throw gExcNoInfoAvail(Outbase::txt_no_style_def);
    write_style(w, it, w.style_stack.back()->post);
    return true;
}
