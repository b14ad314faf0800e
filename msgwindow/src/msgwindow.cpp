#include "msgwindow/msgwindow.h"

// Placeholders until the message window is built.
cSignal sig_onhelpfinder;
void show_msgwindow(bool) {}
void clear_msgwindow() {}
