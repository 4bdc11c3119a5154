// The run's output files: the PNG of the final screen and the call trace.
// Both are created at the start, so a bad path fails before the run.
#pragma once

#include <string>

struct Options;

// Writes "name: what" to stderr, the form of every message of the platform.
void platform_report(const std::string& what);

// Creates --png and --trace; false with the message written when one cannot
// be created (then neither is left behind).
bool outputs_open(const Options& options);
// Closes the outputs of a run that never began; a PNG created for it is removed.
void outputs_abandon(void);
// Saves the final screen into the PNG and closes the trace; false with the
// message written when either could not be written.
bool outputs_finish(void);
