// What the association stages share: the break test and the progress line of a stage.
#pragma once

#include <string>

#include "baslen/gexception.h"
#include "baslen/gmessage.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"

namespace stagework {

// Ends the stage with gExcUserBreak when the user asked for a break.
inline void check_break() {
    if (Qapp::user_break)
        throw gExcUserBreak();
}

// Shows "<status text> <done * 100 / total>%" in the status bar; total must not be 0.
inline void show_progress(const gMessage& status, long done, long total) {
    Baslen::SetStatus(gString(std::string(status.text) + " " +
                              std::to_string(done * 100 / total) + "%"),
                      true);
}

}  // namespace stagework
