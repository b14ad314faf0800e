/*
 * Decides when the configuration commands are available. Most share one rule: a project must be
 * open and no run may be active, because these dialogs edit the project's settings.
 */
#include "dialogs/dlgenable.h"

#include "baslen/qapp.h"
#include "project/projfile.h"

bool project_settings_editable() { return !project_name().empty() && !run_active(); }

bool gOpenQLK_enabled() { return project_settings_editable(); }
bool gDefOutdir_enabled() { return project_settings_editable(); }
// Here open is true when the dialog is already showing, which keeps a second one from being
// started.
bool gDefSrc_enabled(bool open) { return !open && project_settings_editable(); }
bool gDefAttr_enabled(bool open) { return !open && project_settings_editable(); }
bool gAnaAlloc_enabled(bool open) { return !open && project_settings_editable(); }
bool gAnaopt_enabled(bool open) { return !open && project_settings_editable(); }
bool gMsgOptions_enabled() { return project_settings_editable(); }
bool gAnaPre_enabled(bool open) { return !open && project_settings_editable(); }
bool fDefTitle_enabled() { return !run_active(); }
