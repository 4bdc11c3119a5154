// The run's output files: the PNG of the final screen, the call trace and the
// recordings (recording.h).
// Each is checked and created before the run, as a temporary file beside the
// one named, and takes its place only when the run ends (output_file.h).
#pragma once

#include <string>
#include <vector>

#include "output_file.h"

struct Options;

// Writes "name: what" to stderr, the form of every message of the platform.
void platform_report(const std::string& what);

// Refuses outputs that name one file, or a file of inputs (status 2), then
// creates every output asked for (status 1 when one cannot be). 0 when all
// are ready; otherwise the message is written and nothing is left behind.
int outputs_open(const Options& options, const std::vector<FileUse>& inputs);
// Gives up the outputs of a run that never began: every file stays as it was.
void outputs_abandon(void);
// Saves the final screen into the PNG and puts both outputs in place; false
// with the message written when either could not be written. A run that
// opened no screen saves no picture and replaces no file the user had; its
// trace, showing why, is kept only where there was none.
bool outputs_finish(void);
