// The message window: every line of the message display in an MDI child of the main window.
#pragma once

#include "core/csignal.h"

// Brings the message window to the front, maximised or shown normally; never creates one.
void show_msgwindow(bool maximize);
// Hands every text still queued for the message windows to them now (GUI thread), as a run's
// status changes: the window then tells all that came before the status.
void flush_msgwindow();
// Empties the active view when it is the message view.
void clear_msgwindow();
// Emitted when F1 is pressed in a message view.
extern cSignal sig_onhelpfinder;
// Emitted on the context-help key (Shift+F1) of a message or editor view with the help
// context of the caret's line: 589824 plus the message number, or 57666 for the help index.
extern cSignal1<int> sig_onhelpcontext;
