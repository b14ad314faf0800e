// The commands of a script's document part: built while the document is read, executed
// once against one output context when the whole script has been read.
#pragma once

#include <list>
#include <map>

#include "ana/cmdpar.h"
#include "ana/outctx.h"
#include "baslen/gstring.h"
#include "core/cref.h"

class gCmd : public cShared {
public:
    virtual ~gCmd() = default;
    virtual void execute(cRef<gOutContext>& context) = 0;
};

class gCmdSeq : public gCmd {
public:
    // A null command is not kept.
    void append(const cRef<gCmd>& command);
    // An exception of a command ends the sequence and reaches the caller.
    void execute(cRef<gOutContext>& context) override;

    std::list<cRef<gCmd>> commands;
};

class gSectionCmd : public gCmd {
public:
    gSectionCmd(const gString& section_name, const gString& template_name);
    void execute(cRef<gOutContext>& context) override;

    gString name;
    gString templ;
};

class gHdlLevelCmd : public gCmd {
public:
    explicit gHdlLevelCmd(int hd_level) : level(hd_level) {}
    void execute(cRef<gOutContext>& context) override;

    int level;
};

class gFilterCmd : public gCmd {
public:
    explicit gFilterCmd(const gFilterMap& filter_map) : conditions(filter_map) {}
    void execute(cRef<gOutContext>& context) override;

    gFilterMap conditions;
};

class gNoFilterCmd : public gCmd {
public:
    // An attribute name, or "all".
    explicit gNoFilterCmd(const gString& attr_name) : name(attr_name) {}
    void execute(cRef<gOutContext>& context) override;

    gString name;
};

class gFilterSortCmd : public gCmd {
public:
    explicit gFilterSortCmd(int sort_mode) : mode(sort_mode) {}
    void execute(cRef<gOutContext>& context) override;

    int mode;
};

class gPathFilterCmd : public gCmd {
public:
    explicit gPathFilterCmd(const gString& path_list) : paths(path_list) {}
    void execute(cRef<gOutContext>& context) override;

    gString paths;
};

class gFileFilterCmd : public gCmd {
public:
    explicit gFileFilterCmd(const gString& file_list) : files(file_list) {}
    void execute(cRef<gOutContext>& context) override;

    gString files;
};

// A decimal integer at the start of text (the rest is ignored); false when there is none.
bool to_int(const gString& text, int& value);
