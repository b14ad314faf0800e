// A section of the documentation tree. A named section writes its own section file and an
// include line into the file that contains it; an unnamed one writes into that file.
#pragma once

#include <ostream>

#include "ana/docnode.h"
#include "baslen/gstring.h"
#include "baslen/pathstring.h"

class gSectHeader : public gDocNode {
public:
    explicit gSectHeader(const gString& section_name = gString(),
                         const gString& tpl_name = gString("STPL_Default"))
        : name(section_name), template_name(tpl_name) {}

    void write_atx(std::ostream& out) override;
    // Section style and the four head and foot lines of the section template.
    virtual void write_head(std::ostream& out);
    // Forgets the section files written so far: a file is written once per output, and a
    // second section naming it is reported instead of truncating it.
    static void begin_output();
    // Section files are written into folder, the master's; with an empty one, into the
    // project's output folder.
    static void place_files(const gPathstring& folder);

    gString name;
    gString template_name;
};
