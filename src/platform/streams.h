// What the program sets up about its process before anything else: standard
// streams that are open, and signals that end a run instead of killing it.
#pragma once

#include <csignal>

#include "failure.h"

// All of the below, in order; main calls it before anything else.
void streams_start(void);

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that
// no file opened later becomes standard output by accident. Call it first.
void streams_fill_closed(void);

// A bell written to a pipe that no one reads then fails with EPIPE, which the
// program ignores, instead of killing it.
void streams_ignore_sigpipe(void);

// A write past the file size limit (ulimit -f) then fails with EFBIG, which
// the output reports as it does a full disk, instead of killing the run and
// leaving its temporary files.
void streams_ignore_sigxfsz(void);

// SIGINT, SIGTERM and SIGHUP. The first is noted for the run to end at its
// next key call as if its input had ended, its outputs completed; a write
// still blocked a second later (into a reader that stalls) is cut short by
// SIGALRM, and its output abandoned. A second ends the process at once with
// status 128 + its number, after removing the outputs' temporary files: each
// output is then whole or absent.
void signals_catch(void);

// The number of the first signal caught, 0 before one came. Inline: every key
// call asks.
extern volatile sig_atomic_t first_signal;
inline int signal_caught(void) { return first_signal; }

// A failure that a stopping signal caused, cutting short an open or a write
// blocked on a FIFO: the run ends as the signal says, with nothing to report.
inline bool cut_short(const Failure& failure) {
    return failure.kind == FailureKind::cut_short && signal_caught();
}
