/*
 * Connects the style sheet parser with the sheet being filled. read_script sets up a parser with
 * the file, the sheet and the script name; during the parse, add_entry passes each definition on
 * to the sheet with its script and line. Ordinary exceptions are logged and become a fatal error
 * that names the script.
 */
#include "outbase/ssparse.h"

#include <memory>
#include <typeinfo>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/srcfile.h"
#include "outbase/outmsg.h"
#include "outbase/stylesheet.h"
#include "ss_parse.h"

// Sheet and script name are not touched: they are set from outside for the whole script.
void ss_parse_base::reset() {
    gParseBase::reset();
    children_ = true;
    entry_line_ = 0;
}

void ss_parse_base::add_entry(const std::vector<gString>& paths, const ssDefinition& def) {
    if (!sheet_)
        return;
    sheet_->add_styles(paths, def.pre, def.post, script_name_, entry_line_, children_);
}

void ss_parse_base::add_entry_taking(std::vector<gString>* paths, ssDefinition* def) {
    // Both pointers get an owner before anything else happens, so they are freed even if add_entry
    // throws. Neither may be null.
    const std::unique_ptr<std::vector<gString>> own_paths(paths);
    const std::unique_ptr<ssDefinition> own_def(def);
    add_entry(*own_paths, *own_def);
}

void ss_parse_base::bad_context() {
    Msg::log(Msg::error, Outbase::msg_bad_context);
}

void ss_parse_base::bad_definition() {
    Msg::log(Msg::error, Outbase::msg_bad_style_def);
}

namespace {

// The fatal error ends the output run and is the last line of its log: it names the script
// and what failed.
[[noreturn]] void script_failed(const gString& file, const gString& cause) {
    gString what = cause;
    if (what.starts_with(Baslen::txt_fatal_error))
        what.erase(0, Baslen::txt_fatal_error.size());
    throw gExcFatalErr(Outbase::msg_script_error.text + file,
                       what.empty() ? gString() : gString(": " + what));
}

}  // namespace

// Returns false only when the parser itself reports failure by a nonzero result.
bool gStyleSheetBase::read_script(const gString& file) {
    gSrcFile record(gPathstring(file), gPathstring(), 0);
    Msg::log() << "  " << file << std::endl;
    int result = 1;
    try {
        auto parser = std::make_unique<ss_parse>(150);
        parser->set_infile(record);
        parser->set_sheet(this);
        parser->set_script_name(file);
        result = parser->parse();
    } catch (const gExcErrMax&) {
        // The error limit and a user break leave unchanged; the handlers further down would turn
        // them into a script error.
        throw;
    } catch (const gExcUserBreak&) {
        throw;
    } catch (const std::exception& e) {
        Msg::log(Msg::error, Outbase::msg_script_error, gString(e.what()));
        script_failed(file, gString(e.what()));
    } catch (const char* s) {
        Msg::log(Msg::error, Outbase::msg_script_error, gString(s));
        script_failed(file, gString(s));
    } catch (...) {
        Msg::log(Msg::error, Outbase::msg_script_error);
        script_failed(file, gString());
    }
    if (result == 0)
        return true;
    Msg::log(Msg::error, Outbase::msg_script_error);
    return false;
}
