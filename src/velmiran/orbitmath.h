// The step z -> z^2 + c and the plane-to-screen mapping, written once for
// either extended type: the program uses `extended`; the tests and the
// benchmark compare the FPU with the software type on the same formulas.
#pragma once

#include <cstdint>

#include "extended.h"
#include "velmiran.h"

// Each side in the 64-bit significand, rounded to double once when stored.
template <typename T>
inline CMPLX orbitsquare(CMPLX z, CMPLX c) {
    const T zr = z.real, zi = z.imag;
    CMPLX next;
    next.imag = static_cast<double>(zi * (zr * T(2.0)) + T(c.imag));
    next.real = static_cast<double>(zr * zr - zi * zi + T(c.real));
    return next;
}

// Truncates toward zero and holds the result inside 16 bits, so a point far
// off the screen still lies beyond the border it passed. NaN counts as far left.
template <typename T>
inline int16_t pixelof(T v) {
    if (!(v > T(-32768.0))) return INT16_MIN;
    if (v >= T(32767.0)) return INT16_MAX;
    return static_cast<int16_t>(truncated(v));
}

template <typename T>
inline int16_t columnof(const IMAGE* impnt, double real) {
    const int16_t d = static_cast<int16_t>(impnt->diff * impnt->xfact);
    return pixelof(T(d) * T(real) + T(impnt->midx));
}

template <typename T>
inline int16_t rowof(const IMAGE* impnt, double imag) {
    return pixelof(T(impnt->midy) - T(impnt->diff) * T(imag));
}
