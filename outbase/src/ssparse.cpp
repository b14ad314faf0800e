#include "outbase/ssparse.h"

#include <memory>
#include <typeinfo>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "baslen/srcfile.h"
#include "outbase/outmsg.h"
#include "outbase/stylesheet.h"
#include "ss_parse.h"

void ss_parse_base::reset() {
    gParseBase::reset();
    children_ = true;
    entry_line_ = 0;
}

void ss_parse_base::add_entry(const std::vector<gString>& paths, const ssDefinition& def) {
    if (!sheet_)
        return;
    for (const gString& path : paths)
        sheet_->add_style(path, def.pre, def.post, script_name_, entry_line_, children_);
}

void ss_parse_base::bad_context() {
    Msg::log(Msg::error, Outbase::msg_bad_context);
}

void ss_parse_base::bad_definition() {
    Msg::log(Msg::error, Outbase::msg_bad_style_def);
}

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
        throw;
    } catch (const gExcUserBreak&) {
        throw;
    } catch (const std::exception& e) {
        Msg::log(Msg::error, Outbase::msg_script_error, gString(e.what()));
        throw gExcFatalErr();
    } catch (const char* s) {
        Msg::log(Msg::error, Outbase::msg_script_error, gString(s));
        throw gExcFatalErr();
    } catch (...) {
        Msg::log(Msg::error, Outbase::msg_script_error);
        throw gExcFatalErr();
    }
    if (result == 0)
        return true;
    Msg::log(Msg::error, Outbase::msg_script_error);
    return false;
}
