#include "ana/stages.h"

// Placeholders until the front ends are wired into the run.
void collect_input_files() {}
void preprocess_files(const std::list<gSrcFile>&) {}
void analyze_text_units(const std::list<gSrcFile>&) {}
void analyze_code(const std::list<gSrcFile>&) {}
void check_documentation() {}
void delete_temp_files(const std::list<gSrcFile>&) {}
