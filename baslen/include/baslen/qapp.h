// The state that every deliverable shares at run time: the settings trees, the run flags,
// the progress of the current run, and a plain counter.
#pragma once

#include <atomic>
#include <string>

#include "baslen/gstring.h"
#include "baslen/progress.h"
#include "core/cmap.h"

namespace Qapp {

// The project settings (atc_title, atc_file, out_dir, qlk_file, msg, ana, ...).
extern cMapObj& options;
// The program settings (qlp_dir, qlp_file, qlp_last, warn_outdir, ...).
extern cMapObj& options_ini;

// The progress of the current run (total 100).
extern gProgress progress;

// Written by the thread that starts or breaks a run, read by the worker once per file,
// unit or node.
extern std::atomic<bool> user_break;
extern std::atomic<bool> ana_active;
extern std::atomic<bool> ana_success;
extern std::atomic<bool> output_active;
// A break asked for during the output run that has just ended, kept when the run clears
// user_break for the next one: however late it came, the run's owner tells it and takes
// the earlier manual back. Cleared as an output run is prepared.
extern std::atomic<bool> output_broken;
// The end of an output run's break: user_break cleared, what it held kept in output_broken.
void end_output_break();

// A break asked for while a run is active. A break left over from a run that ended stops no
// read outside a run (a project opened, a starter script copied).
bool run_broken();

// The folder of the current project file: the program setting qlp_dir as text; "" when it
// is missing, nil or cannot be converted.
std::string project_dir();

// Resolves path against the project folder (the current folder when none is set); not
// normalised.
std::string& make_absolute_qlp(std::string& path);

}  // namespace Qapp

// The title of the documentation: the project setting atc_title when it holds a string
// (even an empty one), else "Documentation produced by Quillory".
std::string projecttitle();

class gCounter {
public:
    explicit gCounter(int start = 0) : value_(start) {}

    int value() const { return value_; }
    void value(int v) { value_ = v; }
    void reset() { value_ = 0; }
    std::string strval() const { return std::to_string(value_); }
    // Answers the value, then counts on.
    int get_next() { return value_++; }
    std::string get_next_str() { return std::to_string(value_++); }

private:
    int value_;
};
