// What the differential tests and the fuzz target share: the FPU's results
// through long double, the software type's, both as their 80 bits, and
// generators of operands of every kind.
#pragma once

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "orbitmath.h"
#include "softext.h"

struct Bits {
    uint16_t se; // sign and exponent
    uint64_t m;
    bool operator==(const Bits& o) const { return se == o.se && m == o.m; }
};

inline Bits bitsof(long double x) {
    Bits b;
    std::memcpy(&b.m, &x, 8);
    std::memcpy(&b.se, reinterpret_cast<const char*>(&x) + 8, 2);
    return b;
}
inline Bits bitsof(softext x) { return {x.signexp(), x.m}; }
inline long double native(Bits b) {
    long double x = 0;
    std::memcpy(&x, &b.m, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &b.se, 2);
    return x;
}
inline softext soft(Bits b) { return softext::frombits(b.se, b.m); }
inline uint64_t dbits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
inline double fromdbits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

inline std::string str(Bits b) {
    char t[40];
    std::snprintf(t, sizeof t, "%04x:%016" PRIx64, b.se, b.m);
    return t;
}
inline std::string str(double d) {
    char t[64];
    std::snprintf(t, sizeof t, "%a (%016" PRIx64 ")", d, dbits(d));
    return t;
}
inline std::string str(uint64_t v) {
    char t[24];
    std::snprintf(t, sizeof t, "%016" PRIx64, v);
    return t;
}
inline std::string str(int64_t v) { return std::to_string(v); }
inline std::string str(int v) { return std::to_string(v); }

// The FPU's side, out of line and through volatile, so nothing is folded at compile time.
__attribute__((noinline)) inline long double hardfromdouble(double d) {
    volatile double v = d;
    return v;
}
__attribute__((noinline)) inline long double hardfromint(int32_t i) {
    volatile int32_t v = i;
    return v;
}
__attribute__((noinline)) inline double hardtodouble(long double x) {
    volatile long double v = x;
    return static_cast<double>(v);
}
__attribute__((noinline)) inline long double hardop(int op, long double a, long double b) {
    volatile long double x = a, y = b;
    return op == 0 ? x + y : op == 1 ? x - y : x * y;
}
template <typename T>
int comparisons(T a, T b) {
    return (a < b) | (a > b) << 1 | (a <= b) << 2 | (a >= b) << 3 | (a == b) << 4 | (a != b) << 5;
}
__attribute__((noinline)) inline int hardcompare(long double a, long double b) {
    volatile long double x = a, y = b;
    return comparisons<long double>(x, y);
}
__attribute__((noinline)) inline int64_t hardtruncate(long double x) {
    volatile long double v = x;
    return static_cast<int64_t>(v);
}
__attribute__((noinline)) inline int16_t hardpixel(long double x) {
    volatile long double v = x;
    return pixelof<long double>(v);
}
__attribute__((noinline)) inline CMPLX hardsquare(CMPLX z, CMPLX c) {
    return orbitsquare<long double>(z, c);
}
__attribute__((noinline)) inline int16_t hardcolumn(const IMAGE* im, double v) {
    return columnof<long double>(im, v);
}
__attribute__((noinline)) inline int16_t hardrow(const IMAGE* im, double v) {
    return rowof<long double>(im, v);
}

// The 640 x 480 screen and the 1024 x 768 one, whose columns are twice as wide.
inline IMAGE screenof(bool svga) {
    IMAGE im{};
    im.midx = svga ? 511 : 319;
    im.midy = svga ? 372 : 233;
    im.diff = svga ? 248 : 155;
    im.xfact = svga ? 2 : 1;
    return im;
}

// A signalling NaN as a quiet one. Which NaN the FPU gives for a NaN plus a
// signalling NaN double depends on whether the compiler loaded that double
// first (optimised builds add it straight from memory, unoptimised ones load
// it), so no type could match both; no orbit reaches a NaN.
inline double quietened(double d) {
    const uint64_t b = dbits(d);
    return std::isnan(d) ? fromdbits(b | uint64_t(1) << 51) : d;
}

inline softext softop(int op, softext a, softext b) {
    return op == 0 ? a + b : op == 1 ? a - b : a * b;
}
inline int softcompare(softext a, softext b) { return comparisons<softext>(a, b); }

inline std::vector<double> specialdoubles() {
    // clang-format off
    std::vector<double> v = {
        0.0, 1.0, 1.5, 2.0, 3.0, 0.1, DBL_MIN, DBL_MAX, DBL_TRUE_MIN, DBL_MIN - DBL_TRUE_MIN,
        DBL_EPSILON, 1.0 + DBL_EPSILON, 1.0 - DBL_EPSILON / 2, 0x1p511, 0x1p512, 0x1p-537,
        0x1p-538, HUGE_VAL, -1.3671875, 0.017578125, -1.25, 0.00390625};
    // clang-format on
    const uint64_t nans[] = {0x7ff8000000000000u, 0x7ff0000000000001u, 0x7ff4000000000000u,
                             0x7fffffffffffffffu, 0x7ff8000000000abcu, 0xfff8000000000000u};
    for (uint64_t n : nans) v.push_back(fromdbits(n));
    const size_t count = v.size();
    for (size_t i = 0; i < count; i++) v.push_back(-v[i]);
    return v;
}

inline std::vector<Bits> specialexts() {
    const uint64_t top = uint64_t(1) << 63, ones = ~uint64_t(0);
    // clang-format off
    std::vector<Bits> v = {
        {0, 0}, {0, 1}, {0, top - 1}, {0, top >> 1}, {1, top}, {1, ones}, {0x7ffe, top},
        {0x7ffe, ones}, {0x3fff, top}, {0x3fff, top | 1}, {0x3fff, ones}, {0x3ffe, ones},
        {0x7fff, top}, {0x7fff, top | top >> 1}, {0x7fff, top | 1}, {0x7fff, ones},
        {0x7fff, top | top >> 1 | 5},
        // the edges of double: a tie between zero and the least subnormal, just above it,
        // the largest double and the ties above and below it, 2^1024
        {0x3bcc, top}, {0x3bcc, top | 1}, {0x3bcb, ones}, {0x3bcd, top}, {0x3bcd, top | 0x400},
        {0x3bcd, top | 0x401}, {0x3c00, top | 0x400}, {0x3c00, top | 0xc00},
        {0x3c00, top | 0x3ff}, {0x43fe, ones}, {0x43fe, ones - 0x3ff}, {0x43fe, ones - 0x400},
        {0x43fe, ones - 0x7ff}, {0x43ff, top}, {0x3c01, top | 0x400}, {0x3c01, top | 0xc00}};
    // clang-format on
    const size_t count = v.size();
    for (size_t i = 0; i < count; i++)
        v.push_back({static_cast<uint16_t>(v[i].se | 0x8000), v[i].m});
    return v;
}

// Random operands, most drawn from where the arithmetic has its cases.
class Operands {
public:
    explicit Operands(uint64_t seed) : rng_(seed) {}

    uint64_t word() { return rng_(); }
    uint64_t below(uint64_t n) { return rng_() % n; }

    double anydouble() {
        const uint64_t sign = rng_() & (uint64_t(1) << 63);
        switch (below(8)) {
        case 0:
        case 1: return fromdbits(rng_());
        case 2: {
            static const std::vector<double> specials = specialdoubles();
            return specials[below(specials.size())];
        }
        case 3: // few significant bits: products and sums that tie
            return fromdbits(sign | (below(2047) << 52) |
                             (sparse() >> 11 & ((uint64_t(1) << 52) - 1)));
        case 4: // on the screen or near it
            return fromdbits(sign | ((1019 + below(9)) << 52) | (rng_() >> 12));
        case 5: // subnormal
            return fromdbits(sign | rng_() >> (12 + below(52)));
        case 6: // where a square leaves double's range, or its smallest part does
        {
            const uint64_t exps[] = {511, 512, 1535, 1536, 0, 1, 2046, 2045, 485, 486};
            return fromdbits(sign | (exps[below(10)] - below(3)) << 52 | (rng_() >> 12));
        }
        default: // half an ulp of another double, or just above: the second rounding decides
        {
            const uint64_t e = 54 + below(1990);
            return fromdbits(sign | e << 52 | (below(2) ? 0 : uint64_t(1) << below(52)));
        }
        }
    }

    Bits anyext() {
        const uint16_t sign = static_cast<uint16_t>(rng_() & 0x8000);
        const uint64_t top = uint64_t(1) << 63;
        switch (below(8)) {
        case 0:
        case 1: { // any exponent
            const uint16_t e = static_cast<uint16_t>(below(0x8000));
            if (e == 0) return {sign, rng_() >> (1 + below(63))};
            if (e == 0x7fff)
                return {static_cast<uint16_t>(sign | e), top | (below(2) ? 0 : rng_())};
            return {static_cast<uint16_t>(sign | e), top | rng_()};
        }
        case 2: return bitsof(softext(anydouble()));
        case 3: {
            static const std::vector<Bits> specials = specialexts();
            return specials[below(specials.size())];
        }
        case 4: // double's subnormals and their ties
        {
            const int shift = 12 + static_cast<int>(below(53));
            uint64_t m = top | rng_();
            const uint64_t half = uint64_t(1) << (shift - 1);
            if (below(2))
                m = (m & ~((half << 1) - 1)) | half | (below(2) ? 0 : below(3) == 0 ? 1 : half - 1);
            return {static_cast<uint16_t>(sign | (0x3c00 + 12 - shift)), m};
        }
        case 5: // normal doubles' ties, and near the largest
        {
            uint64_t m = (top | rng_()) & ~uint64_t(0x7ff);
            m |= below(2) ? 0x400 : rng_() & 0x7ff;
            const uint16_t e = below(2) ? static_cast<uint16_t>(0x3c01 + below(0x7fd))
                                        : static_cast<uint16_t>(0x43fe - below(2));
            return {static_cast<uint16_t>(sign | e), m};
        }
        case 6: // the edges of the extended range
        {
            const uint16_t e = below(2) ? static_cast<uint16_t>(below(70))
                                        : static_cast<uint16_t>(0x7ffe - below(70));
            return {static_cast<uint16_t>(sign | e),
                    e ? top | sparse() : sparse() >> (1 + below(63))};
        }
        default: return {static_cast<uint16_t>(sign | (0x3fff - 64 + below(128))), sparse()};
        }
    }

    // Two operands, often of close exponents, so sums cancel and round on ties,
    // or whose product lands at either end of the exponent range.
    void pair(Bits* a, Bits* b) {
        *a = anyext();
        const int e = a->se & 0x7fff;
        const uint64_t top = uint64_t(1) << 63;
        const uint16_t sign = static_cast<uint16_t>(rng_() & 0x8000);
        int eb = 0;
        uint64_t m = top | rng_();
        switch (below(6)) {
        case 0:
        case 1: *b = anyext(); return;
        case 2:
            eb = e + static_cast<int>(below(141)) - 70;
            if (below(2)) m = sparse();
            break;
        case 3: // half an ulp of a, a hair more or less
        {
            eb = e - 64 - static_cast<int>(below(2));
            const uint64_t near[] = {top, top | 1, ~uint64_t(0), sparse()};
            m = near[below(4)];
            break;
        }
        case 4: // a product at the bottom of the range or the top
            eb = (below(2) ? softext_bias - 70 : softext_bias + 0x7ffe - 3) - e +
                 static_cast<int>(below(74));
            if (below(2)) m = sparse();
            break;
        default: *b = {static_cast<uint16_t>(a->se ^ (below(2) ? 0x8000 : 0)), a->m}; return;
        }
        if (eb <= 0 || eb >= 0x7fff) {
            *b = anyext();
            return;
        }
        *b = {static_cast<uint16_t>(sign | eb), m};
    }

    // A magnitude below 2^31, as the mapping truncates.
    Bits belowtwoto31() {
        const uint16_t sign = static_cast<uint16_t>(rng_() & 0x8000);
        if (below(16) == 0) return {sign, below(2) ? 0 : rng_() >> 1};
        return {static_cast<uint16_t>(sign | (0x3fff - 66 + below(97))),
                (uint64_t(1) << 63) | (below(2) ? sparse() : rng_())};
    }

private:
    // The integer bit and up to three more.
    uint64_t sparse() {
        uint64_t m = uint64_t(1) << 63;
        for (uint64_t k = below(4); k > 0; k--) m |= uint64_t(1) << below(63);
        return m;
    }
    std::mt19937_64 rng_;
};
