// The stages of an analysis run, called in a fixed order by the script's document part.
// Each reports through Msg::log; a break, the error maximum or a fatal error ends the run
// by an exception.
#pragma once

#include <list>

#include "baslen/srcfile.h"

void collect_input_files();
void preprocess_files(const std::list<gSrcFile>& files);
void analyze_text_units(const std::list<gSrcFile>& files);
void analyze_code(const std::list<gSrcFile>& files);
void associate_units();
void update_text_units();
void check_documentation();
void delete_temp_files(const std::list<gSrcFile>& files);
