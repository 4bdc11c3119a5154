// The x87's extended format in software: a 64-bit significand with its
// integer bit explicit and a 15-bit exponent, every result the FPU gives in
// its default modes (round to nearest even, 64-bit precision, exceptions
// masked) reproduced bit for bit with integer arithmetic alone. The common
// case, normal operands and a normal result, is inline; zeros, subnormals,
// infinities, NaNs and results beyond the range go out of line.
#pragma once

#include <cstdint>
#include <cstring>

struct softext {
    uint64_t m = 0; // the significand; bit 63, the integer bit, is set in every normal number
    int32_t e = 0;  // the biased exponent as the x87 stores it: 0 zero or subnormal, 0x7fff infinite or NaN
    uint32_t s = 0; // 1: negative

    softext() = default;
    softext(double d); // exact, as the FPU loads a double
    explicit operator double() const; // rounded to nearest even, as the FPU stores one

    static softext frombits(uint16_t signexp, uint64_t significand);
    uint16_t signexp() const { return static_cast<uint16_t>(s << 15 | static_cast<uint32_t>(e)); }
};

enum : int32_t { softext_bias = 16383, softext_maxexp = 0x7fff };
constexpr uint64_t softext_top = uint64_t(1) << 63;

// Out of line: everything but normal operands with a normal result.
softext softext_addspecial(softext a, softext b, bool subtract);
softext softext_mulspecial(softext a, softext b);
softext softext_pack(uint32_t s, int32_t e, uint64_t hi, uint64_t lo);
softext softext_fromdoublespecial(uint64_t bits);
uint64_t softext_todoublespecial(softext v);

inline bool softext_normal(softext v) { return static_cast<uint32_t>(v.e - 1) < softext_maxexp - 1; }
inline bool softext_isnan(softext v) { return v.e == softext_maxexp && v.m != softext_top; }

inline int softext_clz(uint64_t v) {
#if defined(__GNUC__)
    return __builtin_clzll(v);
#else
    int n = 0;
    for (uint64_t bit = softext_top; !(v & bit); bit >>= 1) n++;
    return n;
#endif
}

// The full 128-bit product of two 64-bit words, high word first.
inline void softext_mul128(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo) {
#if defined(__SIZEOF_INT128__) && !defined(VELMIRAN_SOFTEXT_PORTABLE)
    __extension__ typedef unsigned __int128 u128;
    const u128 p = static_cast<u128>(a) * b;
    *hi = static_cast<uint64_t>(p >> 64);
    *lo = static_cast<uint64_t>(p);
#else
    const uint64_t al = a & 0xffffffffu, ah = a >> 32, bl = b & 0xffffffffu, bh = b >> 32;
    const uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
    const uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    *lo = (mid << 32) | (ll & 0xffffffffu);
    *hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
#endif
}

// Rounds hi:lo, hi normalised, to the 64 bits of hi: to nearest, ties to even.
// A carry out of the significand makes the next exponent's power of two,
// which past the largest exponent is exactly the encoding of infinity.
inline softext softext_round(uint32_t s, int32_t e, uint64_t hi, uint64_t lo) {
    if (static_cast<uint32_t>(e - 1) >= softext_maxexp - 1) return softext_pack(s, e, hi, lo);
    hi += (lo > softext_top) | ((lo == softext_top) & hi);
    softext r;
    r.s = s;
    r.e = e;
    r.m = hi;
    if (hi == 0) {
        r.m = softext_top;
        r.e = e + 1;
    }
    return r;
}

// a + b for normalised significands with |a| >= |b|, the exponents possibly
// below the normal range (from subnormal operands).
inline softext softext_addcore(uint32_t sa, int32_t ea, uint64_t ma, uint32_t sb, int32_t eb,
                               uint64_t mb) {
    const uint32_t d = static_cast<uint32_t>(ea - eb);
    uint64_t bhi, blo;
    if (d == 0) {
        bhi = mb;
        blo = 0;
    } else if (d < 64) {
        bhi = mb >> d;
        blo = mb << (64 - d);
    } else if (d < 128) {
        // What falls off the end only decides how a tie breaks: one sticky bit holds it.
        bhi = 0;
        blo = (d == 64 ? mb : mb >> (d - 64)) | static_cast<uint64_t>(d > 64 && (mb << (128 - d)) != 0);
    } else {
        bhi = 0;
        blo = 1;
    }
    uint64_t hi, lo;
    if (sa == sb) {
        lo = blo;
        hi = ma + bhi;
        if (hi < ma) {
            lo = (lo >> 1) | (hi << 63) | (lo & 1);
            hi = (hi >> 1) | softext_top;
            ea++;
        }
        return softext_round(sa, ea, hi, lo);
    }
    lo = 0 - blo;
    hi = ma - bhi - (blo != 0);
    if (hi == 0) {
        if (lo == 0) return softext{}; // an exact zero is positive when rounding to nearest
        hi = lo;
        lo = 0;
        ea -= 64;
    }
    const int n = softext_clz(hi);
    if (n) {
        hi = (hi << n) | (lo >> (64 - n));
        lo <<= n;
        ea -= n;
    }
    return softext_round(sa, ea, hi, lo);
}

inline softext softext_add(softext a, softext b) {
    if (a.e < b.e || (a.e == b.e && a.m < b.m)) {
        const softext t = a;
        a = b;
        b = t;
    }
    return softext_addcore(a.s, a.e, a.m, b.s, b.e, b.m);
}

inline softext softext_mulcore(uint32_t s, int32_t ea, uint64_t ma, int32_t eb, uint64_t mb) {
    uint64_t hi, lo;
    softext_mul128(ma, mb, &hi, &lo);
    const int low = static_cast<int>(!(hi >> 63)); // 1.x times 1.y is below 2: one bit to the left
    hi = (hi << low) | ((lo >> 63) & static_cast<uint64_t>(low));
    lo <<= low;
    return softext_round(s, ea + eb - softext_bias + 1 - low, hi, lo);
}

inline softext operator+(softext a, softext b) {
    if (softext_normal(a) && softext_normal(b)) return softext_add(a, b);
    return softext_addspecial(a, b, false);
}

inline softext operator-(softext a, softext b) {
    if (softext_normal(a) && softext_normal(b)) {
        b.s ^= 1;
        return softext_add(a, b);
    }
    return softext_addspecial(a, b, true);
}

inline softext operator*(softext a, softext b) {
    if (softext_normal(a) && softext_normal(b)) return softext_mulcore(a.s ^ b.s, a.e, a.m, b.e, b.m);
    return softext_mulspecial(a, b);
}

inline softext::softext(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const uint32_t exponent = static_cast<uint32_t>(bits >> 52) & 0x7ff;
    if (exponent - 1 < 0x7fe) {
        m = (bits << 11) | softext_top;
        e = static_cast<int32_t>(exponent) + softext_bias - 1023;
        s = static_cast<uint32_t>(bits >> 63);
    } else {
        *this = softext_fromdoublespecial(bits);
    }
}

// A normal double takes the top 53 bits, rounded on the 11 below; adding the
// significand, integer bit included, to the exponent one lower carries a
// rounding overflow into the exponent, up to infinity.
inline softext::operator double() const {
    const int32_t exponent = e - softext_bias + 1023;
    uint64_t bits;
    if (static_cast<uint32_t>(exponent - 1) < 0x7fe) {
        const uint64_t rest = m & 0x7ff;
        uint64_t q = m >> 11;
        q += (rest > 0x400) | ((rest == 0x400) & q);
        bits = (static_cast<uint64_t>(s) << 63) + (static_cast<uint64_t>(exponent - 1) << 52) + q;
    } else {
        bits = softext_todoublespecial(*this);
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Toward zero, for values whose magnitude is below 2^63.
inline int64_t truncated(softext v) {
    const int32_t k = v.e - softext_bias;
    if (k < 0) return 0;
    const int64_t r = static_cast<int64_t>(v.m >> (63 - k));
    return v.s ? -r : r;
}

inline bool softext_magless(softext a, softext b) { return a.e < b.e || (a.e == b.e && a.m < b.m); }

inline bool operator<(softext a, softext b) {
    if (softext_isnan(a) || softext_isnan(b)) return false;
    if (a.s != b.s) return a.s && (a.m | b.m) != 0; // -0 < +0 is false
    return a.s ? softext_magless(b, a) : softext_magless(a, b);
}
inline bool operator>(softext a, softext b) { return b < a; }
inline bool operator==(softext a, softext b) {
    if (softext_isnan(a) || softext_isnan(b)) return false;
    return (a.m == b.m && a.e == b.e && a.s == b.s) || (a.m | b.m) == 0;
}
inline bool operator!=(softext a, softext b) { return !(a == b); }
inline bool operator<=(softext a, softext b) { return a < b || a == b; }
inline bool operator>=(softext a, softext b) { return b <= a; }
