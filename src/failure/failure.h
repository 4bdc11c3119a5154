// A failure at run time as its callers tell it apart: its kind, and the text
// the user reads ("cannot write out.png: No space left on device"). Whoever
// fails says which; only the core writes the text and ends the run, with the
// status the kind gives.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

enum class FailureKind : uint8_t {
    usage,     // the command line asks for what cannot be (--scale 5 on a small display)
    input,     // a file the run reads: the key file, the key script
    output,    // a file the run writes
    display,   // no display, a view beside it that cannot open, or the display went away
    cut_short, // a stopping signal cut short an open or a write blocked on a FIFO
};

struct Failure {
    FailureKind kind = FailureKind::output;
    std::string text;
};

// The kind a failed system call's errno gives, read where the call set it (or
// kept from there): EINTR is a stopping signal's doing, every other number a
// failure of the kind given.
inline FailureKind errno_kind(int number, FailureKind kind) {
    return number == EINTR ? FailureKind::cut_short : kind;
}

// That kind, with the system's words for the number.
inline Failure errno_failure(int number, FailureKind kind) {
    return {errno_kind(number, kind), std::strerror(number)};
}

// The status a run that failed so ends with: 2 when it was asked for what
// cannot be, 1 when the machine refused. (Cut short, the signal decides.)
inline int failure_status(FailureKind kind) {
    return kind == FailureKind::usage || kind == FailureKind::input ? 2 : 1;
}
