// The x87's extended format in software: a 64-bit significand with its
// integer bit explicit and a 15-bit exponent, every result the FPU gives in
// its default modes (round to nearest even, 64-bit precision, exceptions
// masked) reproduced bit for bit with integer arithmetic alone. The common
// case, normal operands of moderate exponents, is inline; zeros, subnormals,
// infinities, NaNs and the far ends of the range go out of line.
#pragma once

#include <cstdint>
#include <cstring>

struct softext {
    uint64_t m = 0; // the significand; bit 63, the integer bit, is set in every normal number
    int32_t e = 0;  // biased as the x87 stores it: 0 zero or subnormal, 0x7fff infinite or NaN
    uint32_t s = 0; // 1: negative

    softext() = default;
    softext(double d);                // exact, as the FPU loads a double
    explicit softext(int32_t i);      // exact, as the FPU loads an integer
    explicit operator double() const; // rounded to nearest even, as the FPU stores one

    static softext frombits(uint16_t signexp, uint64_t significand);
    uint16_t signexp() const { return static_cast<uint16_t>(s << 15 | static_cast<uint32_t>(e)); }
};

// The hot operations are forced inline: a call's shuffle of operands costs
// as much as the operation.
#if defined(__GNUC__)
#define SOFTEXT_INLINE inline __attribute__((always_inline))
#else
#define SOFTEXT_INLINE inline
#endif

enum : int32_t { softext_bias = 16383, softext_maxexp = 0x7fff };
constexpr uint64_t softext_top = uint64_t(1) << 63;

// Out of line: results beyond the normal range, and conversions of what is not a normal number.
softext softext_pack(uint32_t s, int32_t e, uint64_t hi, uint64_t lo);
softext softext_fromdoublespecial(uint64_t bits);
uint64_t softext_todoublespecial(softext v);

SOFTEXT_INLINE bool softext_isnan(softext v) { return v.e == softext_maxexp && v.m != softext_top; }

// Leading zeros of a non-zero word. VELMIRAN_SOFTEXT_PORTABLE takes the
// fallbacks of this, the product and the rounding's carry even where the
// compiler has better, to test them.
SOFTEXT_INLINE int softext_clz(uint64_t v) {
#if defined(__GNUC__) && !defined(VELMIRAN_SOFTEXT_PORTABLE)
    return __builtin_clzll(v);
#else
    int n = 0;
    for (uint64_t bit = softext_top; !(v & bit); bit >>= 1) n++;
    return n;
#endif
}

// The full 128-bit product of two 64-bit words, high word first.
SOFTEXT_INLINE void softext_mul128(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo) {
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

// Whether a word kept lo, with lo the bits below it as a fraction of its last
// bit, rounds up to nearest even: when lo plus just under a half, plus that
// last bit, carries out of the word.
SOFTEXT_INLINE bool softext_roundsup(uint64_t lo, uint64_t lastbit) {
    const uint64_t addend = (softext_top - 1) + lastbit;
#if defined(__GNUC__) && !defined(VELMIRAN_SOFTEXT_PORTABLE)
    uint64_t sum;
    return __builtin_add_overflow(lo, addend, &sum);
#else
    return lo + addend < lo;
#endif
}

// Rounds hi:lo, hi normalised, to the 64 bits of hi: to nearest, ties to even.
// A carry out of the significand makes the next exponent's power of two,
// which past the largest exponent is exactly the encoding of infinity.
// Unchecked, e is known to lie in the normal range.
template <bool checked>
SOFTEXT_INLINE softext softext_round(uint32_t s, int32_t e, uint64_t hi, uint64_t lo) {
    if (checked && static_cast<uint32_t>(e - 1) >= softext_maxexp - 1)
        return softext_pack(s, e, hi, lo);
    hi += softext_roundsup(lo, hi & 1);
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

// Whether |a| < |b| for normalised significands, by one comparison of the
// two as 128-bit keys where the compiler has them. Exponents reach down to
// -62 for subnormal operands, hence the bias.
SOFTEXT_INLINE bool softext_magnitudeless(int32_t ea, uint64_t ma, int32_t eb, uint64_t mb) {
#if defined(__SIZEOF_INT128__) && !defined(VELMIRAN_SOFTEXT_PORTABLE)
    __extension__ typedef unsigned __int128 u128;
    return (static_cast<u128>(static_cast<uint32_t>(ea + 64)) << 64 | ma) <
           (static_cast<u128>(static_cast<uint32_t>(eb + 64)) << 64 | mb);
#else
    return (ea < eb) | ((ea == eb) & (ma < mb));
#endif
}

// The operands of a sum by magnitude: x the larger, y the other.
struct softext_ordered {
    uint32_t sx;
    int32_t ex, ey;
    uint64_t mx, my;
};

SOFTEXT_INLINE softext_ordered softext_order(uint32_t sa, int32_t ea, uint64_t ma, uint32_t sb,
                                             int32_t eb, uint64_t mb) {
    const bool swap = softext_magnitudeless(ea, ma, eb, mb);
    return {swap ? sb : sa, swap ? eb : ea, swap ? ea : eb, swap ? mb : ma, swap ? ma : mb};
}

// mx plus y's two words when the signs agree: a carry out of the significand
// shifts all one bit right, the bit that falls off kept as a sticky bit.
SOFTEXT_INLINE void softext_sumwords(uint64_t mx, uint64_t yhi, uint64_t ylo, int32_t* e,
                                     uint64_t* hi, uint64_t* lo) {
    const uint64_t sum = mx + yhi, carry = sum < mx;
    *lo = (ylo >> carry) | ((sum & carry) << 63) | (ylo & carry);
    *hi = (sum >> carry) | (carry << 63);
    *e += static_cast<int32_t>(carry);
}

// hi:lo shifted left until hi's top bit is set. A zero hi, which the callers
// never round, shifts by 63 rather than by an undefined amount.
SOFTEXT_INLINE void softext_shiftup(int32_t* e, uint64_t* hi, uint64_t* lo) {
    const int n = softext_clz(*hi | 1);
    *hi = (*hi << n) | ((*lo >> 1) >> (63 - n));
    *lo <<= n;
    *e -= n;
}

// a + b for normalised significands. The larger magnitude, x, goes first; y
// is shifted to align, its bits that fall below x's kept in a second word:
// exact while the exponents lie less than 64 apart, the common case. The
// order and a sum's carry are taken without branches, being as good as
// random in an orbit, and the code is a straight line with no call: where
// the exponents lie 64 or more apart, or a difference cancels beyond the
// first word, *near comes out false and the result is meaningless.
// Unchecked, the result's exponent is known to lie in the normal range.
template <bool checked>
SOFTEXT_INLINE softext softext_addnear(uint32_t sa, int32_t ea, uint64_t ma, uint32_t sb,
                                       int32_t eb, uint64_t mb, bool* near) {
    const softext_ordered o = softext_order(sa, ea, ma, sb, eb, mb);
    const uint32_t d = static_cast<uint32_t>(o.ex - o.ey);
    *near &= d < 64;
    const uint64_t yhi = o.my >> (d & 63), ylo = (o.my << (63 - (d & 63))) << 1;
    int32_t e = o.ex;
    uint64_t hi, lo;
    if (sa == sb) {
        softext_sumwords(o.mx, yhi, ylo, &e, &hi, &lo);
    } else {
        lo = 0 - ylo;
        hi = o.mx - yhi - (ylo != 0);
        *near &= hi != 0;
        softext_shiftup(&e, &hi, &lo);
    }
    return softext_round<checked>(o.sx, e, hi, lo);
}

// Out of line: the sums softext_addnear leaves, exponents far apart or a
// difference that cancels the first word.
softext softext_addrare(uint32_t sa, int32_t ea, uint64_t ma, uint32_t sb, int32_t eb, uint64_t mb);

// a + b for normalised significands, the exponents possibly below the normal
// range (from subnormal operands).
template <bool checked>
SOFTEXT_INLINE softext softext_addcore(uint32_t sa, int32_t ea, uint64_t ma, uint32_t sb,
                                       int32_t eb, uint64_t mb) {
    bool near = true;
    const softext sum = softext_addnear<checked>(sa, ea, ma, sb, eb, mb, &near);
    return near ? sum : softext_addrare(sa, ea, ma, sb, eb, mb);
}

template <bool checked>
SOFTEXT_INLINE softext softext_mulcore(uint32_t s, int32_t ea, uint64_t ma, int32_t eb,
                                       uint64_t mb) {
    uint64_t hi, lo;
    softext_mul128(ma, mb, &hi, &lo);
    const int low = static_cast<int>(!(hi >> 63)); // 1.x times 1.y is below 2: one bit to the left
    hi = (hi << low) | ((lo >> 63) & static_cast<uint64_t>(low));
    lo <<= low;
    return softext_round<checked>(s, ea + eb - softext_bias + 1 - low, hi, lo);
}

// Exponents this close to the bias make every sum and product of the two a
// normal number, so one test of the operands stands for all range checks.
constexpr int32_t softext_moderate = 8190;
SOFTEXT_INLINE bool softext_inrange(softext a, softext b) {
    constexpr uint32_t width = 2 * softext_moderate + 1;
    return (static_cast<uint32_t>(a.e - (softext_bias - softext_moderate)) < width) &
           (static_cast<uint32_t>(b.e - (softext_bias - softext_moderate)) < width);
}

SOFTEXT_INLINE bool softext_normal(softext v) {
    return static_cast<uint32_t>(v.e - 1) < softext_maxexp - 1;
}

// Out of line: the operations beyond the moderate range.
softext softext_addslow(softext a, softext b, bool subtract);
softext softext_mulslow(softext a, softext b);

// A zero and a normal number, as every step on the real axis has, stay
// inline too.
SOFTEXT_INLINE softext operator+(softext a, softext b) {
    if (softext_inrange(a, b)) return softext_addcore<false>(a.s, a.e, a.m, b.s, b.e, b.m);
    if (b.m == 0 && softext_normal(a)) return a;
    if (a.m == 0 && softext_normal(b)) return b;
    return softext_addslow(a, b, false);
}

SOFTEXT_INLINE softext operator-(softext a, softext b) {
    if (softext_inrange(a, b)) return softext_addcore<false>(a.s, a.e, a.m, b.s ^ 1, b.e, b.m);
    if (b.m == 0 && softext_normal(a)) return a;
    if (a.m == 0 && softext_normal(b)) {
        b.s ^= 1;
        return b;
    }
    return softext_addslow(a, b, true);
}

// Whether the compiler knows v where the code is inlined, as it knows a
// constant operand such as the step's 2.0.
#if defined(__GNUC__)
#define SOFTEXT_KNOWN(v) __builtin_constant_p(v)
#else
#define SOFTEXT_KNOWN(v) false
#endif

// A product with a power of two known at compile time is exact, its exponent
// the sum: the multiplication and its rounding fold away.
SOFTEXT_INLINE bool softext_knownpower(softext v) {
    return SOFTEXT_KNOWN(v.m) && v.m == softext_top;
}

SOFTEXT_INLINE softext operator*(softext a, softext b) {
    if (softext_knownpower(b) && softext_inrange(a, b)) {
        a.s ^= b.s;
        a.e += b.e - softext_bias;
        return a;
    }
    if (softext_inrange(a, b)) return softext_mulcore<false>(a.s ^ b.s, a.e, a.m, b.e, b.m);
    if ((a.m == 0 || b.m == 0) && a.e != softext_maxexp && b.e != softext_maxexp) {
        softext zero;
        zero.s = a.s ^ b.s;
        return zero;
    }
    return softext_mulslow(a, b);
}

// A double's bits, and whether they hold a normal number: neither zero, nor
// subnormal, nor infinite, nor NaN.
SOFTEXT_INLINE bool softext_normaldouble(uint64_t bits) {
    return (static_cast<uint32_t>(bits >> 52 & 0x7ff) - 1) < 0x7fe;
}

// A normal double's bits, exactly.
SOFTEXT_INLINE softext softext_ofnormal(uint64_t bits) {
    softext v;
    v.m = (bits << 11) | softext_top;
    v.e = static_cast<int32_t>(bits >> 52 & 0x7ff) + softext_bias - 1023;
    v.s = static_cast<uint32_t>(bits >> 63);
    return v;
}

SOFTEXT_INLINE softext::softext(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if (softext_normaldouble(bits)) {
        *this = softext_ofnormal(bits);
    } else if ((bits << 1) == 0) {
        s = static_cast<uint32_t>(bits >> 63);
    } else {
        *this = softext_fromdoublespecial(bits);
    }
}

SOFTEXT_INLINE softext::softext(int32_t i) {
    if (i == 0) return;
    const uint64_t magnitude = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    const int n = softext_clz(magnitude);
    m = magnitude << n;
    e = softext_bias + 63 - n;
    s = i < 0;
}

// A normal double takes the top 53 bits, rounded on the 11 below; adding the
// significand, integer bit included, to the exponent one lower carries a
// rounding overflow into the exponent, up to infinity.
SOFTEXT_INLINE softext::operator double() const {
    const int32_t exponent = e - softext_bias + 1023;
    uint64_t bits;
    if (static_cast<uint32_t>(exponent - 1) < 0x7fe) {
        uint64_t q = m >> 11;
        q += softext_roundsup(m << 53, q & 1);
        bits = (static_cast<uint64_t>(s) << 63) + (static_cast<uint64_t>(exponent - 1) << 52) + q;
    } else if (m == 0) {
        bits = static_cast<uint64_t>(s) << 63;
    } else {
        bits = softext_todoublespecial(*this);
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Toward zero, for values whose magnitude is below 2^63.
SOFTEXT_INLINE int64_t truncated(softext v) {
    const int32_t k = v.e - softext_bias;
    if (k < 0) return 0;
    const int64_t r = static_cast<int64_t>(v.m >> (63 - k));
    return v.s ? -r : r;
}

SOFTEXT_INLINE bool softext_magless(softext a, softext b) {
    return a.e < b.e || (a.e == b.e && a.m < b.m);
}

// Branches, not a branch-free key: in a mapping the signs and magnitudes
// compared hardly ever change from one step to the next.
SOFTEXT_INLINE bool softext_less(softext a, softext b) {
    if (a.s != b.s) return a.s && (a.m | b.m) != 0; // -0 < +0 is false
    return a.s ? softext_magless(b, a) : softext_magless(a, b);
}

SOFTEXT_INLINE bool operator<(softext a, softext b) {
    return !softext_isnan(a) && !softext_isnan(b) && softext_less(a, b);
}
inline bool operator>(softext a, softext b) { return b < a; }
SOFTEXT_INLINE bool operator<=(softext a, softext b) {
    return !softext_isnan(a) && !softext_isnan(b) && !softext_less(b, a);
}
inline bool operator>=(softext a, softext b) { return b <= a; }
inline bool operator==(softext a, softext b) { return a <= b && b <= a; }
inline bool operator!=(softext a, softext b) { return !(a == b); }
