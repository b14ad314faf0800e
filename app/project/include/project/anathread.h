// The body of the analysis worker: prepares the process-wide state, runs the analysis from
// the project's script and puts everything back, whatever way the run ends.
#pragma once

// The caller has set Qapp::ana_active before the worker started; this clears it at the end.
void analysis_thread(void* unused);
