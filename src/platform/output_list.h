// The run's outputs (output.h), in the order of the output table: the PNG of
// the final screen, the trace, the recordings, the inspector's picture.
// Writes every message about them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output.h"
#include "output_file.h"

struct Inspector;
struct Options;

// Refuses outputs that name one file, or a file of inputs (status 2), then
// opens every output asked for (status 1 when one cannot be). 0 when all are
// ready; otherwise the message is written and nothing is left behind.
// trail_colours: the program's, for the inspector; null: no inspector.
int outputs_open(const Options& options, const int16_t* trail_colours,
                 const std::vector<FileUse>& inputs);
// Gives up the outputs of a run that never began, newest first: every file
// stays as it was.
void outputs_abandon(void);
// At the frame seam, with the frame's fields: the OutputFrame is put together
// only when an output takes frames. Throws RunEnded{1}, the message written,
// when an output can no longer be written.
void outputs_frame(const Framebuffer& screen, double seconds, bool live, uint64_t time_ns);
// The inspector the outputs feed (--inspector-png, --inspector-json), for
// the live view to show rather than run a second one; null when no output
// has one. Only --inspector-png opens it (its font, its threads).
std::shared_ptr<Inspector> outputs_drawn_inspector(void);
// Completes every output and puts it in place; false with the messages
// written when one could not be written.
bool outputs_finish(const OutputEnd& end);
