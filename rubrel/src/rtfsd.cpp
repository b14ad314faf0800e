/*
 * Turns the RTF text of a style definition into a list of entries and sorts out its table parts.
 * parse() lets a scanner and a parser, kept for reuse, fill the object; analyse() then collects
 * the words that define tables in table_definition. The template in use is reached separately
 * through current_tables().
 */
#include "rubrel/rtfsd.h"

#include <optional>

#include "baslen/lease.h"
#include "baslen/msg.h"
#include "baslen/srcfile.h"
#include "ri_parse.h"
#include "rubrel/rtftemplate.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/styledefscan.h"

gRtfSD::gRtfSD(const gString& text, const gString& file, int line) {
    parse(text, file, line);
}

gRtfSD::gRtfSD(const gRtfSD& other) : gRtfSDParm() {
    *this = other;
}

gRtfSD& gRtfSD::operator=(const gRtfSD& other) {
    if (this == &other)
        return *this;
    gRtfSDParm::operator=(other);
    *table_definition = *other.table_definition;
    has_table_definition = other.has_table_definition;
    table_openings = other.table_openings;
    table_closings = other.table_closings;
    return *this;
}

namespace {

// A script and a template hold hundreds of definitions: their parser and scanner are made
// once per thread.
struct DefReader {
    DefReader() { parser.use_scanner(&scanner); }
    ri_parse parser{150};
    gStyleDefScan scanner{1024};
    std::optional<gString> source;  // the file named by scanner's record
};

}  // namespace

void gRtfSD::parse(const gString& text, const gString& file, int line) {
    if (text.empty())
        return;
    const gLease<DefReader> reader;
    gStyleDefScan& scanner = reader->scanner;
    ri_parse& parser = reader->parser;
    scanner.set_text(text);
    // A script's definitions share the file: its record is made once.
    if (reader->source != file) {
        // source starts without a value, so the first call sets the record even for an empty file
        // name.
        scanner.set_source(gSrcFile(gPathstring(file), gPathstring(), 0));
        reader->source = file;
    }
    scanner.set_line(line);
    parser.reset();
    parser.target(this);
    // The parser outlives this call, so it must drop its pointer to this object even when parse()
    // throws.
    struct Untarget {
        ri_parse& p;
        ~Untarget() { p.target(nullptr); }
    } untarget{parser};
    if (parser.parse() != 0)
        Msg::log(Msg::error, RTF::msg_style_def_error);
    analyse();
}

// Table structure entries stay in the list and are also put into table_definition; row definition
// words move there. A border attribute moves only while it follows a border side: in \trbrdrt
// \brdrs \brdrw15 all three move, but a \brdrs after an ordinary word stays in the list.
void gRtfSD::analyse() {
    has_table_definition = false;
    bool border = false;
    for (auto it = begin(); it != end();) {
        const cRef<gRtfSDEntry>& e = *it;
        if (e->opens_table())
            ++table_openings;
        if (e->closes_table())
            ++table_closings;
        if (e->is_table_structure()) {
            table_definition->push_back(e);
            has_table_definition = true;
            border = false;
            ++it;
        } else if (e->is_row_definition() || (border && e->is_border_attribute())) {
            border = e->is_border_side() || (border && e->is_border_attribute());
            has_table_definition = true;
            table_definition->push_back(e);
            it = erase(it);
        } else {
            border = false;
            ++it;
        }
    }
}

namespace RTF {
cRef<gRtfTemplate> current_template;
}

cRef<gRtfTemplate>* gRtfSD::current_tables() {
    return RTF::current_template ? &RTF::current_template : nullptr;
}
