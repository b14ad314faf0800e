// What an output command of the script hands to the units it places: the current section
// template, the names of the enclosing classes and the output filter. The script's command layer owns the
// context; the database reads only these members.
#pragma once

#include <vector>

#include "ana/docfilter.h"
#include "baslen/gstring.h"
#include "core/cref.h"

class gOutContext : public cShared {
public:
    gOutContext() = default;
    virtual ~gOutContext() = default;

    gDocFilter filter;
    gString section_template = "STPL_Default";
    // The top is the current class; empty outside class output.
    std::vector<gString> class_stack;
};
