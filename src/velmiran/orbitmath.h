// The step z -> z^2 + c and the plane-to-screen mapping, written once for
// either extended type: the program uses `extended`; the tests and the
// benchmark compare the FPU with the software type on the same formulas.
#pragma once

#include <cstdint>
#include <cstring>

#include "extended.h"
#include "velmiran.h"

// Each side in the 64-bit significand, rounded to double once when stored.
template <typename T>
inline CMPLX orbitsquareops(CMPLX z, CMPLX c) {
    const T zr = z.real, zi = z.imag;
    CMPLX next;
    next.imag = static_cast<double>(zi * (zr * T(2.0)) + T(c.imag));
    next.real = static_cast<double>(zr * zr - zi * zi + T(c.real));
    return next;
}

template <typename T>
inline CMPLX orbitsquare(CMPLX z, CMPLX c) {
    return orbitsquareops<T>(z, c);
}

// The same formula for the software type. When z and c are normal doubles,
// as in nearly every step, no product or sum of it comes near the ends of
// the exponent range, so one test of the four stands for the range checks of
// all six operations, and the sums run as straight lines; the rare step
// where one of them cannot is done again by the operators.
template <>
inline CMPLX orbitsquare<softext>(CMPLX z, CMPLX c) {
    uint64_t zrbits, zibits, crbits, cibits;
    std::memcpy(&zrbits, &z.real, sizeof zrbits);
    std::memcpy(&zibits, &z.imag, sizeof zibits);
    std::memcpy(&crbits, &c.real, sizeof crbits);
    std::memcpy(&cibits, &c.imag, sizeof cibits);
    // On the real axis z and c have zero imaginary parts, and the step is one sum.
    const bool realaxis = ((zibits | cibits) << 1) == 0;
    // All four tested, then combined without a branch between them.
    const bool zrnormal = softext_normaldouble(zrbits), crnormal = softext_normaldouble(crbits);
    const bool zinormal = softext_normaldouble(zibits), cinormal = softext_normaldouble(cibits);
    if (!(zrnormal & crnormal & (realaxis | (zinormal & cinormal))))
        return orbitsquareops<softext>(z, c);
    const softext zr = softext_ofnormal(zrbits), cr = softext_ofnormal(crbits);
    const softext zr2 = softext_mulcore<false>(0, zr.e, zr.m, zr.e, zr.m);
    bool near = true;
    CMPLX next;
    if (realaxis) {
        // zi * 2zr + ci: zeros, negative only when both are
        const uint64_t imag = (zibits ^ (zrbits & softext_top)) & cibits & softext_top;
        next.real =
            static_cast<double>(softext_addnear<false>(0, zr2.e, zr2.m, cr.s, cr.e, cr.m, &near));
        std::memcpy(&next.imag, &imag, sizeof imag);
    } else {
        const softext zi = softext_ofnormal(zibits), ci = softext_ofnormal(cibits);
        const softext twozizr = softext_mulcore<false>(zi.s ^ zr.s, zi.e, zi.m, zr.e + 1, zr.m);
        const softext zi2 = softext_mulcore<false>(0, zi.e, zi.m, zi.e, zi.m);
        const softext diff = softext_addnear<false>(0, zr2.e, zr2.m, 1, zi2.e, zi2.m, &near);
        next.imag = static_cast<double>(
            softext_addnear<false>(twozizr.s, twozizr.e, twozizr.m, ci.s, ci.e, ci.m, &near));
        next.real = static_cast<double>(
            softext_addnear<false>(diff.s, diff.e, diff.m, cr.s, cr.e, cr.m, &near));
    }
    return near ? next : orbitsquareops<softext>(z, c);
}

// Truncates toward zero and holds the result inside 16 bits, so a point far
// off the screen still lies beyond the border it passed. NaN counts as far left.
template <typename T>
inline int16_t pixelof(T v) {
    if (!(v > T(-32768.0))) return INT16_MIN;
    if (v >= T(32767.0)) return INT16_MAX;
    return static_cast<int16_t>(truncated(v));
}

// The same for the software type, read from the exponent rather than by two
// comparisons: below 2^15 a value truncates into 16 bits; beyond, its sign
// decides which end it holds to.
inline int16_t pixelof(softext v) {
    const int32_t k = v.e - softext_bias;
    if (k < 0) return 0; // zeros and subnormals too
    if (k < 15) {
        const int32_t r = static_cast<int32_t>(v.m >> (63 - k));
        return static_cast<int16_t>(v.s ? -r : r);
    }
    if (softext_isnan(v) || v.s) return INT16_MIN;
    return INT16_MAX;
}

// The mapping's constants, as integers and in the extended type. They change
// only with the screen, so the program converts them once for it, not at
// every step.
template <typename T>
struct PlaneMap {
    int16_t across, midx, midy,
        diff; // pixels per real unit, the pixel of 0, pixels per imaginary unit
    T tacross, tmidx, tmidy, tdiff;
};

template <typename T>
inline PlaneMap<T> planemapof(const IMAGE* impnt) {
    const int16_t across = static_cast<int16_t>(impnt->diff * impnt->xfact);
    return {across,    impnt->midx,    impnt->midy,    impnt->diff,
            T(across), T(impnt->midx), T(impnt->midy), T(impnt->diff)};
}

template <typename T>
inline int16_t columnof(const PlaneMap<T>& map, double real) {
    return pixelof(map.tacross * T(real) + map.tmidx);
}

template <typename T>
inline int16_t rowof(const PlaneMap<T>& map, double imag) {
    return pixelof(map.tmidy - map.tdiff * T(imag));
}

#if defined(__SIZEOF_INT128__) && !defined(VELMIRAN_SOFTEXT_PORTABLE)
// The pixel of mid + scale * x (x's sign flipped by minus) from the exact
// value in fixed point, 64 bits of fraction, where that gives what the two
// roundings to 64 bits give: they move a value below 2^21 by less than 2^-41,
// so its truncation is the exact value's unless that lies within 2^-40 of an
// integer. False there, and where x or the scale are out of this reading's
// range; the operations decide then.
inline bool fixedpixel(int32_t mid, int32_t scale, double x, uint32_t minus, int16_t* pixel) {
    __extension__ typedef unsigned __int128 u128;
    __extension__ typedef __int128 i128;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // A zero, as on the real axis, leaves mid itself, exactly.
    if ((bits << 1) == 0) {
        *pixel = static_cast<int16_t>(mid);
        return true;
    }
    // With m the 53-bit significand, x = m * 2^(exponent - 52): the product
    // p = scale * m is below 2^64 for scales below 2^11, and p shifted left
    // by exponent + 12 is scale * |x| with 64 bits of fraction.
    const int32_t shift = static_cast<int32_t>(bits >> 52 & 0x7ff) - 1023 + 12;
    if (static_cast<uint32_t>(shift + 40) > 60 || static_cast<uint32_t>(scale - 1) >= 2047)
        return false;
    const uint64_t p =
        static_cast<uint64_t>(scale) * ((bits & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52);
    const u128 product =
        shift >= 0 ? static_cast<u128>(p) << shift : static_cast<u128>(p >> -shift);
    const u128 base = static_cast<u128>(static_cast<i128>(mid)) << 64;
    const u128 value =
        (static_cast<uint32_t>(bits >> 63) ^ minus) ? base - product : base + product;
    const bool negative = static_cast<i128>(value) < 0;
    const u128 magnitude = negative ? 0 - value : value;
    const uint64_t whole = static_cast<uint64_t>(magnitude >> 64),
                   fraction = static_cast<uint64_t>(magnitude);
    constexpr uint64_t margin = uint64_t(1) << 24; // 2^-40
    if (fraction - margin > 0 - 2 * margin) return false;
    if (whole >= 32768) *pixel = negative ? INT16_MIN : INT16_MAX;
    else
        *pixel = static_cast<int16_t>(negative ? -static_cast<int32_t>(whole)
                                               : static_cast<int32_t>(whole));
    return true;
}

// The operations' reading is kept out of line, out of the way of the common one.
#if defined(__GNUC__)
#define ORBITMATH_RARE __attribute__((noinline, cold))
#else
#define ORBITMATH_RARE
#endif

ORBITMATH_RARE inline int16_t columnbyoperations(const PlaneMap<softext>& map, double real) {
    return pixelof(map.tacross * softext(real) + map.tmidx);
}

ORBITMATH_RARE inline int16_t rowbyoperations(const PlaneMap<softext>& map, double imag) {
    return pixelof(map.tmidy - map.tdiff * softext(imag));
}

inline int16_t columnof(const PlaneMap<softext>& map, double real) {
    int16_t pixel;
    if (fixedpixel(map.midx, map.across, real, 0, &pixel)) return pixel;
    return columnbyoperations(map, real);
}

inline int16_t rowof(const PlaneMap<softext>& map, double imag) {
    int16_t pixel;
    if (fixedpixel(map.midy, map.diff, imag, 1, &pixel)) return pixel;
    return rowbyoperations(map, imag);
}
#endif

template <typename T>
inline int16_t columnof(const IMAGE* impnt, double real) {
    return columnof(planemapof<T>(impnt), real);
}

template <typename T>
inline int16_t rowof(const IMAGE* impnt, double imag) {
    return rowof(planemapof<T>(impnt), imag);
}
