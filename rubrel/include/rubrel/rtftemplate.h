// The RTF document template: the header parts (styles, fonts, colours, files, page and
// section properties, list tables) read from the RTF file a run names, which start every
// document the run writes.
#pragma once

#include "baslen/gstring.h"
#include "core/cref.h"
#include "rubrel/docinfo.h"
#include "rubrel/infotable.h"
#include "rubrel/rtfparse.h"

class gRtfTemplate : public cShared {
public:
    gRtfTemplate() = default;
    gRtfTemplate(const gRtfTemplate&) = delete;
    gRtfTemplate& operator=(const gRtfTemplate&) = delete;
    virtual ~gRtfTemplate() = default;

    // Reads the template file: 0 on success, 1 when it is not a well-formed template (the
    // tables then stay as they were). A file that cannot be read is reported as message
    // 2030 and ends the run with gExcFatalErr; a break or the error maximum passes through.
    int read(const gString& file_name);

    gRtfDocInfo doc_info;
    gRtfSectInfo sect_info;
    gFileTable file_table;
    gColorTable color_table;
    gFontTable font_table;
    gStyleTable style_table;
    gListTable list_table;
    gListTable list_override_table;

protected:
    // Fills the header parts from the group tree of a well-formed template.
    virtual void read_tables(const rtf_tree& tree);
};
