// The base of everything that produces output from the element trees of a run: target
// outputs, the tree walkers working for them and the sinks of template output. Position
// questions go to the walker currently working for the output.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "baslen/gexception.h"
#include "baslen/ghash.h"
#include "baslen/gmessage.h"
#include "baslen/gstring.h"
#include "core/cref.h"
#include "outbase/helpmap.h"
#include "tramlet/atxfiles.h"

// Asked for a position while nobody can tell it.
class gExcNoInfoAvail : public gException {
public:
    explicit gExcNoInfoAvail(const gMessage& msg) : gException(msg.text) {}
};

class gOutput : public cShared {
    // Every copy refers to the same run information: a template rendering makes copies by
    // the thousand, and copying the file list each time made output quadratic.
    struct tRunInfo {
        std::map<gString, tWinTypeEntry> wintypes;
        gAtxFiles atx_files;
    };
    std::shared_ptr<tRunInfo> run_;

public:
    gOutput();
    // Shares the run's information (window types, files, unit count), nothing else.
    gOutput(const gOutput& other);
    gOutput& operator=(const gOutput&) = delete;
    virtual ~gOutput();

    virtual gString infile();
    virtual int infile_line();
    virtual gString outfile();
    virtual gString ssfile();
    virtual int ssfile_line();
    virtual gString cntfile();
    virtual gString idxfile();

    // walker becomes the current walker of this output until it is destroyed.
    void push_walker(gOutput& walker);
    // Throws std::runtime_error when no walker is registered.
    gOutput& current_walker();
    bool has_walker() const { return !walkers_.empty(); }

    // Adds n to the units still to write and n * weight to the run's progress.
    void progress_step(int n, int weight);

    bool resolve_hid_aliases() { return Outbase::resolve_hid_aliases(hid_aliases); }

    std::map<gString, tWinTypeEntry>& wintypes;
    gAtxFiles& atx_files;
    gHash<gString> hid_aliases;

private:
    std::vector<gOutput*> walkers_;
    std::vector<gOutput*> registered_on_;
};

// The output of one target: reads the run's files and hands over to the target.
class gTargetOutput : public gOutput, public gHelpIdNumbering {
public:
    gTargetOutput() = default;
    ~gTargetOutput() override;

    // Reads the files named by the setting atc_file and calls make_manual_out.
    virtual bool make_manual();
    virtual bool make_manual_out() = 0;
};

namespace Outbase {

// The units still to write in the current run.
int& unit_counter();

// A setting of the sub-map named by the setting "target"; empty or false when absent.
gString target_setting(const char* key);
bool target_flag(const char* key);

// An internal-error line: the head, "file(line)", the text.
void internal_error(const char* file, int line, const gString& text);

}  // namespace Outbase
