/*
 * Keeps the state of an output run and drives it. make_manual parses the project named by the
 * option atc_file, sets the unit counter, takes over the window types and hands on to
 * make_manual_out. Questions about the current files and lines go to the walker registered last.
 * Copies of an output share one run record through run_, while walkers and aliases belong to each
 * object alone.
 */
#include "outbase/output.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "outbase/outmsg.h"

namespace {

using cat::convert_value;

cRef<cObj> setting(const cRef<cObj>& map, const char* key) {
    if (cat::is_void(map))
        return cRef<cObj>();
    cRef<cObj> value = *map / key;
    return cat::is_void(value) ? cRef<cObj>() : value;
}

// Looks up in two steps: the option "target" holds the name of a sub-map, and the key is sought
// there. The result is null if either is absent.
cRef<cObj> target_value(const char* key) {
    std::string target;
    if (!convert_value(Qapp::options / "target", target))
        return cRef<cObj>();
    return setting(Qapp::options / target, key);
}

template <class T>
void remove_all(std::vector<T>& v, const T& x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

gOutput::gOutput()
    : run_(std::make_shared<tRunInfo>()),
      wintypes(run_->wintypes),
      atx_files(run_->atx_files),
      hid_aliases(97) {}

// The walker lists are left out on purpose of the copy: each link is entered on both sides, and a
// copied list would hold links the other side does not know.
gOutput::gOutput(const gOutput& other)
    : cShared(),
      run_(other.run_),
      wintypes(run_->wintypes),
      atx_files(run_->atx_files),
      hid_aliases(97) {}

// Takes this object out of the lists on both sides, so that no pointer to it remains. remove_all
// also covers a walker pushed more than once.
gOutput::~gOutput() {
    for (gOutput* o : registered_on_)
        remove_all(o->walkers_, this);
    for (gOutput* w : walkers_)
        remove_all(w->registered_on_, this);
}

// Throws when no walker is registered. The queries below, down to idxfile, work the same way, each
// with its own message.
gString gOutput::infile() {
    if (walkers_.empty())
        throw gExcNoInfoAvail(Outbase::msg_no_infile);
    return walkers_.back()->infile();
}

int gOutput::infile_line() {
    if (walkers_.empty())
        throw gExcNoInfoAvail(Outbase::msg_no_infile_line);
    return walkers_.back()->infile_line();
}

gString gOutput::outfile() {
    if (walkers_.empty())
        throw gExcNoInfoAvail(Outbase::msg_no_outfile);
    return walkers_.back()->outfile();
}

gString gOutput::ssfile() {
    if (walkers_.empty())
        throw gExcNoInfoAvail(Outbase::msg_no_ssfile);
    return walkers_.back()->ssfile();
}

int gOutput::ssfile_line() {
    if (walkers_.empty())
        throw gExcNoInfoAvail(Outbase::msg_no_ssfile_line);
    return walkers_.back()->ssfile_line();
}

gString gOutput::cntfile() {
    if (walkers_.empty())
        throw gExcNoInfoAvail(Outbase::msg_no_cntfile);
    return walkers_.back()->cntfile();
}

gString gOutput::idxfile() {
    if (walkers_.empty())
        throw gExcNoInfoAvail(Outbase::msg_no_idxfile);
    return walkers_.back()->idxfile();
}

// Only addresses are stored, so the walker stays in its owner's hands.
void gOutput::push_walker(gOutput& walker) {
    walker.registered_on_.push_back(this);
    walkers_.push_back(&walker);
}

gOutput& gOutput::current_walker() {
    if (walkers_.empty())
        throw std::runtime_error("Kein Bearbeiter eingetragen");
    return *walkers_.back();
}

// The counter takes plain units and the progress display weighted ones: 3 units of weight 2 add 3
// to the one and 6 to the other.
void gOutput::progress_step(int n, int weight) {
    Outbase::unit_counter() += n;
    Qapp::progress.step(n * weight);  // shows the new position
}

gTargetOutput::~gTargetOutput() = default;

bool gTargetOutput::make_manual() {
    // Nothing reads the run's trees after it, nor the reader's last one: they go as it ends,
    // however it ends, though the output itself may stay (the RTF plug-in keeps its latest).
    struct Release {
        gTargetOutput& out;
        ~Release() {
            out.atx_files.clear();
            release_atx_trees();
        }
    } release{*this};
    Msg::log.reset();
    std::string name;
    convert_value(Qapp::options / "atc_file", name);
    std::list<tWinTypeEntry> types;
    if (ParseAtx(gString(name), atx_files, types) != 0) {
        Msg::log(Msg::error, Outbase::msg_atx_fatal, gString(name));
        return false;
    }
    // Set before make_manual_out, since progress_step adds to this count.
    Outbase::unit_counter() = atx_files.unit_count;
    for (const tWinTypeEntry& t : types)
        wintypes.emplace(t.name, t);
    return make_manual_out();
}

namespace Outbase {

int& unit_counter() {
    static int count = 0;
    return count;
}

gString target_setting(const char* key) {
    std::string value;
    convert_value(target_value(key), value);
    return gString(value);
}

bool target_flag(const char* key) {
    bool value = false;
    convert_value(target_value(key), value);
    return value;
}

void internal_error(const char* file, int line, const gString& text) {
    Msg::log(Msg::error) << Baslen::txt_internal_error_head << file << "(" << line << ")"
                         << text << std::endl;
}

}  // namespace Outbase
