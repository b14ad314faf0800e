// The enabled tests of the configuration commands. The analysis and output workers read the
// project settings without a lock, so no command that writes them is enabled during a run.
#pragma once

#include "shell/projcmds.h"

// A project is named and no run is active.
bool project_settings_editable();

// The commands, by handler class name; open: the command's modeless dialog or sheet exists.
bool gOpenQLK_enabled();
bool gDefOutdir_enabled();
bool gDefSrc_enabled(bool open);
bool gDefAttr_enabled(bool open);
bool gAnaAlloc_enabled(bool open);
bool gAnaopt_enabled(bool open);
bool gMsgOptions_enabled();
bool gAnaPre_enabled(bool open);
bool fDefTitle_enabled();
