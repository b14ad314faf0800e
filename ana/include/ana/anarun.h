// One analysis run from the documentation script: the analysis log, the preprocessed copy of
// the script and its parse, whose actions run the stages and write the ATX files.
#pragma once

#include "baslen/gstring.h"
#include "baslen/pathstring.h"
#include "core/cref.h"

// True when the script was preprocessed and parsed. A break, the error maximum and other
// exceptions that are no fatal errors leave it; the script's copy is removed on every way out.
bool process_script(const gPathstring& script);

// Counts, suppressions, levels and error maximum from the "msg" settings; opens "ana.log" in
// the output folder with its time stamp.
void open_analysis_log();

// Access to script files for the script chooser.
class gQlkIO : public cShared {
public:
    virtual ~gQlkIO() = default;
    virtual bool can_read(const char* path) = 0;
    virtual cRef<gString> read(const char* path, const char* extra) = 0;
    virtual bool write(cRef<gString> script) = 0;
};

class gQlkIO10 : public gQlkIO {
public:
    static cRef<gQlkIO10> create();
    bool can_read(const char* path) override;
    // A string holding the path; the file itself is not opened.
    cRef<gString> read(const char* path, const char* extra) override;
    // Scripts are never written.
    bool write(cRef<gString> script) override;
};
