// Stand-in for the debugger output of the platform.
#pragma once

namespace platform {

// Shows text in the debugger output. There is no debugger output here: the text is dropped,
// unless the environment sets QL_DEBUGOUT, in which case the part a debugger shows of one
// call (its first 1023 characters) goes to the process's standard error file.
void debugger_output(const char* text);

}  // namespace platform
