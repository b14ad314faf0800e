// What the program's runs replaced, removed one removal after another on a thread of their
// own while the program goes on (see separate_runs): the window says so, and the status bar
// counts it.
#pragma once

#include <memory>
#include <string>

#include "platform/outputdir.h"

// Removes what the folder of dir holds to be removed: at once, or with in_turn on the
// removals' thread, what naming it in the texts ("the earlier HTML manual"). Each removal
// keeps its folder open, and so locked, until it ends.
void remove_replaced(const std::shared_ptr<platform::OutputDir>& dir, const std::string& folder,
                     const std::string& what, bool in_turn);

// The removal that keeps the folder of dir open, if one does: the lock it holds is the run's.
std::shared_ptr<platform::OutputDir> removal_holding(const platform::OutputDir& dir);
