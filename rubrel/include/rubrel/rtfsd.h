// A parsed RTF style definition: its entries, and the words of its table definition.
#pragma once

#include "baslen/gstring.h"
#include "core/cref.h"
#include "rubrel/rtfsdentry.h"

class gRtfTemplate;

class gRtfSD : public gRtfSDParm {
public:
    using parm_type = gRtfSDParm;
    // The entries depend on the text alone: a script's repeated texts are parsed once.
    static constexpr bool text_decides_parse = true;

    gRtfSD() = default;
    // Parses text, which starts on line of the script file.
    gRtfSD(const gString& text, const gString& file, int line);
    gRtfSD(const gRtfSD& other);
    // A deep copy of both lists.
    gRtfSD& operator=(const gRtfSD& other);
    ~gRtfSD() override = default;

    // An empty text leaves the definition empty. A syntax error is reported (11, then
    // 2080); the entries read before it stay.
    void parse(const gString& text, const gString& file, int line);
    // Moves row-definition and border words into the table definition and counts the
    // table openings and closings.
    void analyse();

    // The view of template output into table definitions.
    bool has_table_def() const { return has_table_definition; }
    cRef<gRtfSDParm> table_def() const { return table_definition; }
    int open_count() const { return table_openings; }
    int close_count() const { return table_closings; }
    // The template of the running output; null outside a run.
    static cRef<gRtfTemplate>* current_tables();

    cRef<gRtfSDParm> table_definition{new gRtfSDParm};
    bool has_table_definition = false;
    int table_openings = 0;
    int table_closings = 0;
};

namespace RTF {
// The template of the running output, which table definitions are expanded against; set
// by the target output for its run.
extern cRef<gRtfTemplate> current_template;
}  // namespace RTF
