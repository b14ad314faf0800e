// The stages of an analysis run, called in a fixed order by the script's document part.
// Each reports through Msg::log; a break, the error maximum or a fatal error ends the run
// by an exception.
#pragma once

#include <list>
#include <string>

#include "baslen/srcfile.h"

// Whether an input of the project could not be read in this analysis (a group's folder that
// is missing or cannot be listed, a source that cannot be opened or read): the run has failed
// then, and makes no manual. Cleared where an analysis starts.
bool inputs_unread();
void reset_input_state();
// Another file the run must read and could not (an include of the script that is there but
// cannot be opened): the run has failed as for a source.
void note_input_unread(const std::string& what);
// The first input that could not be read in this analysis, and why ("Cannot read from file:
// /p/a.h (Permission denied)"); empty where none.
std::string first_unread_input();
// Whether the last collection of the input files found none at all: the run has read no
// source, and makes no manual.
bool no_input_files();

void collect_input_files();
void preprocess_files(const std::list<gSrcFile>& files);
void analyze_text_units(const std::list<gSrcFile>& files);
void analyze_code(const std::list<gSrcFile>& files);
void associate_units();
void update_text_units();
void check_documentation();
void delete_temp_files(const std::list<gSrcFile>& files);
