// The output commands of a script's document part: they copy units of the analysis into the
// documentation tree, alone, by filter, or as class levels holding the units of a body.
#pragma once

#include "ana/cmd.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/srcfile.h"

// Where a command stands in the script; its messages name it.
class gCmdLoc {
public:
    gCmdLoc(const gSrcFile& file, int line) : where(file, line) {}
    gLoc where;
};

class gOutUnitCmd : public gCmd, public gCmdLoc {
public:
    // name: a unit name, possibly qualified, or "$curclass".
    gOutUnitCmd(const gString& unit_name, const gSrcFile& file, int line)
        : gCmdLoc(file, line), name(unit_name) {}
    void execute(cRef<gOutContext>& context) override;

    gString name;
};

class gOutFilterCmd : public gCmd, public gCmdLoc {
public:
    gOutFilterCmd(const gSrcFile& file, int line) : gCmdLoc(file, line) {}
    void execute(cRef<gOutContext>& context) override;
};

class gOutClassCmd : public gCmd, public gCmdLoc {
public:
    gOutClassCmd(const gString& class_name, const cRef<gCmd>& commands, const gSrcFile& file,
                 int line)
        : gCmdLoc(file, line), name(class_name), body(commands) {}
    void execute(cRef<gOutContext>& context) override;

    gString name;
    cRef<gCmd> body;
};

class gOutClassFilterCmd : public gCmd, public gCmdLoc {
public:
    gOutClassFilterCmd(const cRef<gCmd>& commands, const gSrcFile& file, int line)
        : gCmdLoc(file, line), body(commands) {}
    void execute(cRef<gOutContext>& context) override;

    cRef<gCmd> body;
};

class gOutHdlCmd : public gCmd, public gCmdLoc {
public:
    gOutHdlCmd(const gStrList& head, const gStrList& toc, const gSrcFile& file, int line)
        : gCmdLoc(file, line), headline(head), toc_text(toc) {}
    void execute(cRef<gOutContext>& context) override;

    gStrList headline;
    gStrList toc_text;
};
