// The body of the analysis worker: prepares the process-wide state, runs the analysis from
// the project's script and puts everything back, whatever way the run ends.
#pragma once

#include <functional>

// The caller has set Qapp::ana_active before the worker started; this clears it at the end.
// First the output folder that the start holds is cleared of an earlier run's files: a
// failure or a break there is logged and ends the run.
void analysis_thread(void* unused);
// The same; work_done is called once the run has written its last file and closed its log,
// before the process-wide tables are freed (which can take a while).
void analysis_run(const std::function<void()>& work_done);
