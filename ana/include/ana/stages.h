// The stages of an analysis run, called in a fixed order by the script's document part.
// Each reports through Msg::log; a break, the error maximum or a fatal error ends the run
// by an exception.
#pragma once

#include <list>
#include <string>

#include "ana/subtext.h"
#include "baslen/gstring.h"
#include "baslen/srcfile.h"

class gDocUnit;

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
// The attribute maps of the run's units, each held once: a unit joins as soon as its
// attributes are set (read, then reconciled with its code element), so that the many units
// with attributes alike never hold a map each. Emptied by the check of the documentation.
gSharedMap<gString, gString>::pool& unit_attribute_maps();
// The unit's text pieces and subentry texts, each held once with those alike of the run's other
// units read so far, as the units of a file are once read. Emptied with the attribute maps.
void share_unit_text(gDocUnit& unit);
void check_documentation();
// Empties the tables that only the pairing of comments and code elements reads (the elements by
// line, the lines that tell where a comment belongs): what the comments and units still refer
// to stays, and the later stages and the script's placed copies take the room of the rest.
void release_pairing_tables();
void delete_temp_files(const std::list<gSrcFile>& files);
