// The style sheet of the HTML output: format styles of parsed HTML style definitions.
#pragma once

#include "outbase/stylesheet.h"
#include "webbel/htmsd.h"

using gHtmStyleSheet = gStyleSheet<gFmtStyle<gHtmSD>>;
