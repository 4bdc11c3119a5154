// An output: one file the run writes (the PNG of the final screen, the call
// trace, a recording), whole when the run ends well and absent otherwise.
//
// The core holds the run's outputs in a list. It opens them in the order of
// its output table before the run, gives each frame it shows to those that
// take frames, finishes them when the run ends, and abandons them, newest
// first, when the run never begins. The core alone writes the messages and
// ends the run: an output only says, with false and a Failure (failure.h),
// that it failed: of kind output with the message ("cannot write FILE:
// reason"), or cut_short when a stopping signal ended a blocked open or write
// (errno_kind tells it from the errno of the call that failed, read where it
// was set); then the core writes nothing and the signal decides the status.
//
// Adding an output (say --sound-wav FILE):
//   1. Its own file here, sound_wav_output.h/.cpp: a settings struct holding what
//      it needs (its path, a rate), never the whole Options, and a maker
//      returning an Output that writes through output_file.h (an unnamed
//      temporary file in the folder of the one named, put in its place at
//      the finish). A line for the user that is no failure goes in notice.
//   2. The option table: the option and its field (platform/options.h,
//      options.cpp), and one line in the core's output table
//      (platform/output_list.cpp) naming the option, its path and a maker
//      that fills the settings from the options.
//   3. Its source on the outputs library's list (CMakeLists.txt here).
// An output includes what it writes from (the pictures, the trace, the orbit
// tap, the recorders, the inspector), never the core or a backend; it reads
// no clock (the core passes the times) and calls nothing that ends the run.
#pragma once

#include <cstdint>
#include <string>

#include "failure.h"

struct Framebuffer;

// A frame the core showed.
struct OutputFrame {
    const Framebuffer& screen; // 0 x 0 before graphics opens
    double seconds;            // since the frame before (headless, 1/60 each)
    bool live;                 // a backend that shows on the wall clock
    uint64_t time_ns;          // live: when the frame was shown, on the monotonic clock
};

// The end of a run that began.
struct OutputEnd {
    const Framebuffer* screen; // the final screen; null when graphics never opened
    uint64_t time_ns;          // now, on the frames' clock
};

struct Output {
    virtual ~Output() = default;
    // Creates the file. False with *error when it cannot be; then the output
    // has left nothing behind.
    virtual bool open(Failure* error) = 0;
    // Each frame shown, for an output that sets takes_frames. False with
    // *error when the output can no longer be written: the run ends with
    // status 1, and the core abandons the output instead of finishing it.
    virtual bool frame(const OutputFrame&, Failure*) { return true; }
    // Completes the file and puts it in place. False with *error when it
    // could not be written; then the file named stays as it was.
    virtual bool finish(const OutputEnd& end, Failure* error) = 0;
    // Removes what open created: the file named stays as it was.
    virtual void abandon(void) = 0;

    // Set by an output that needs frames (a recording); those finish before
    // the others, so that their messages come first.
    bool takes_frames = false;
    // A line for the user that is no failure (a cap reached), set by the
    // output and written by the core after the frame or finish that set it.
    std::string notice;
};
