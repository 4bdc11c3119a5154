// The orbit's arithmetic: the x87's extended format, a 64-bit significand.
// Where long double is that format the FPU computes it; elsewhere, or with
// VELMIRAN_SOFT_EXTENDED, the software type does, with the same results, so
// an orbit is the same on every processor. Both construct from double, add,
// subtract, multiply, compare, convert to double with static_cast and
// truncate with truncated().
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "softext.h"

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define VELMIRAN_X87 1
// Toward zero, for values whose magnitude is below 2^31. Rounds in the
// current mode, then steps back toward zero where that went past v: the same
// as a cast, without switching the x87 rounding mode twice.
inline int64_t truncated(long double v) {
    // The rounding direction is as good as random, so no branch on it.
    const long rounded = std::lrint(v);
    const long back =
        static_cast<long>(v >= 0 && rounded > v) - static_cast<long>(v < 0 && rounded < v);
    return rounded - back;
}
#endif

#if VELMIRAN_SOFT_EXTENDED
using extended = softext;
#else
#if !defined(VELMIRAN_X87)
#error "long double is not the x87 format here: build with VELMIRAN_SOFT_EXTENDED"
#endif
using extended = long double;
#endif
