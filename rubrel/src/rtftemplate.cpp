/*
 * Reads the RTF template through scanner and parser into a tree and fills the style, font, color,
 * document, section and list tables from it. The tables are touched only when the parser answers
 * 0; another result goes back to the caller, and a failure by exception ends in a fatal error.
 */
#include "rubrel/rtftemplate.h"

#include <exception>
#include <memory>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/srcfile.h"
#include "rr_parse.h"
#include "rubrel/rubrelmsg.h"

void gRtfTemplate::read_tables(const rtf_tree& tree) {
    style_table.extract(tree);
    font_table.extract(tree);
    color_table.extract(tree);
    doc_info.read(tree);
    sect_info.read(tree);
    list_table.extract(tree, RTF::kind_listtable);
    list_override_table.extract(tree, RTF::kind_listoverridetable);
}

int gRtfTemplate::read(const gString& file_name) {
    rr_parse parser(150);
    auto tree = std::make_unique<rtf_tree>();
    parser.target(tree.get());
    gString failure;
    try {
        Msg::log(Msg::status, RTF::msg_reading_template);
        Msg::log() << "  " << file_name << std::endl;
        parser.scanner()->set_infile(gSrcFile(gPathstring(file_name), gPathstring(), 0));
        parser.reset();
        parser.scanner()->reset();
        int result = parser.parse();
        if (result == 0)
            read_tables(*tree);
        return result;
    } catch (const gExcErrMax&) {
        // The error limit and a user break concern the whole run, so they pass unchanged instead
        // of becoming a template error.
        throw;
    } catch (const gExcUserBreak&) {
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (const char* s) {
        failure = s ? s : "";
    } catch (...) {
    }
    tree.reset();
    Msg::log(Msg::error, RTF::msg_template_error, failure);
    // The fatal error that ends the output names the template and what failed, as its last
    // line: an empty one said nothing.
    if (failure.starts_with(Baslen::txt_fatal_error))
        failure.erase(0, Baslen::txt_fatal_error.size());
    // The cause follows the file name after a colon; an exception of unknown type leaves it out.
    throw gExcFatalErr(RTF::msg_template_error.text + file_name,
                       failure.empty() ? gString() : gString(": " + failure));
}
