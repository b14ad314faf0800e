// The message window: every line of the message display in an MDI child of the main window.
#pragma once

#include "core/csignal.h"

// Brings the message window to the front, maximised or shown normally; never creates one.
void show_msgwindow(bool maximize);
// Empties the active view when it is the message view.
void clear_msgwindow();
// Emitted when F1 is pressed in a message view.
extern cSignal sig_onhelpfinder;
