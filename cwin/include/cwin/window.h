// What the framework knows of the program's windows: the main window and the key state.
#pragma once

class QMainWindow;

namespace cwin {

// The main window of the program; null until one is made.
QMainWindow* main_window();
void set_main_window(QMainWindow* window);

// Whether SHIFT is held down now. Tests set their own answer with set_shift_state.
bool shift_down();
// 1 or 0 forces the answer; -1 asks the window system again.
void set_shift_state(int state);

}  // namespace cwin
