// The run's recordings: --record, the screen as an animated GIF taken at the
// frame seam, and --orbit-csv, the orbit's numbers taken from the orbit tap.
#pragma once

struct Framebuffer;
struct Options;

// Creates the files, each as a temporary file beside the one named
// (output_file.h); false with the message written when one cannot be created
// (then neither is left behind).
bool recording_open(const Options& options);

// Set while a recording is open: a run without one pays a branch a frame.
extern bool recording_on;

// Each frame the backend showed, seconds after the one before. A live
// backend's frames keep their time; headless, each frame that follows a
// step or a restart lasts one step at the headless pace. Throws RunEnded{1},
// the message written, when a recording can no longer be written.
void recording_frame(const Framebuffer& screen, double seconds, bool live);

// Adds the final screen, completes the files and puts them in place; false
// with the message written when one could not be written, and then the file
// named stays as it was.
bool recording_finish(void);

// Gives up the files of a run that never began: every file stays as it was.
void recording_abandon(void);
