#include "ana/stages.h"

// Placeholders until association and the update of text units are built.
void associate_units() {}
void update_text_units() {}
