// The stages of an analysis run, called in a fixed order by the script's document part.
// Each reports through Msg::log; a break, the error maximum or a fatal error ends the run
// by an exception.
#pragma once

#include <list>

#include "baslen/srcfile.h"

// Whether an input of the project could not be read in this analysis (a group's folder that
// is missing or cannot be listed, a source that cannot be opened or read): the run has failed
// then, and makes no manual. Cleared where an analysis starts.
bool inputs_unread();
void reset_inputs_unread();

void collect_input_files();
void preprocess_files(const std::list<gSrcFile>& files);
void analyze_text_units(const std::list<gSrcFile>& files);
void analyze_code(const std::list<gSrcFile>& files);
void associate_units();
void update_text_units();
void check_documentation();
void delete_temp_files(const std::list<gSrcFile>& files);
