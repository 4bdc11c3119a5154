#include "softext.h"

namespace {

constexpr uint64_t quietbit = uint64_t(1) << 62;

softext make(uint32_t s, int32_t e, uint64_t m) {
    softext r;
    r.s = s;
    r.e = e;
    r.m = m;
    return r;
}

softext infinity(uint32_t s) { return make(s, softext_maxexp, softext_top); }

// What the FPU gives for an invalid operation such as inf - inf or 0 * inf.
softext indefinite() { return make(1, softext_maxexp, softext_top | quietbit); }

bool iszero(softext v) { return v.e == 0 && v.m == 0; }

// The FPU's choice between NaN operands: a quiet one over a signalling one,
// otherwise the larger significand, and of two equal ones the positive.
softext nanresult(softext a, softext b) {
    if (!softext_isnan(b)) return make(a.s, a.e, a.m | quietbit);
    if (!softext_isnan(a)) return make(b.s, b.e, b.m | quietbit);
    const bool qa = a.m & quietbit, qb = b.m & quietbit;
    if (qa != qb) return qa ? a : b;
    if (a.m != b.m)
        return a.m > b.m ? make(a.s, a.e, a.m | quietbit) : make(b.s, b.e, b.m | quietbit);
    return make(a.s & b.s, a.e, a.m | quietbit);
}

// A subnormal's significand shifted up to its integer bit, the exponent below 1.
void normalise(softext* v) {
    if (v->e == 0) {
        const int n = softext_clz(v->m);
        v->m <<= n;
        v->e = 1 - n;
    }
}

} // namespace

softext softext::frombits(uint16_t signexp, uint64_t significand) {
    return make(signexp >> 15, signexp & softext_maxexp, significand);
}

// Beyond the largest exponent, rounding to nearest gives infinity. Below the
// smallest, the significand shifts right until the exponent is the least,
// what falls off is kept as one sticky bit, and the rounding then decides
// between zero, a subnormal and the least normal number.
softext softext_pack(uint32_t s, int32_t e, uint64_t hi, uint64_t lo) {
    if (e >= softext_maxexp) return infinity(s);
    const uint32_t shift = static_cast<uint32_t>(1 - e);
    if (shift < 64) {
        const uint64_t sticky = (lo << (64 - shift)) != 0;
        lo = (hi << (64 - shift)) | (lo >> shift) | sticky;
        hi >>= shift;
    } else if (shift == 64) {
        lo = hi | static_cast<uint64_t>(lo != 0);
        hi = 0;
    } else { // below a quarter of the least subnormal: zero
        lo = 0;
        hi = 0;
    }
    hi += (lo > softext_top) | ((lo == softext_top) & hi);
    return make(s, static_cast<int32_t>(hi >> 63), hi);
}

namespace {

// Exponents 64 or more apart: y lies wholly below x's significand, and one
// sticky bit for all of it decides the rounding as well as y itself would.
softext addfar(uint32_t sx, int32_t ex, uint64_t mx, uint32_t sy, int32_t ey, uint64_t my) {
    const uint32_t d = static_cast<uint32_t>(ex - ey);
    uint64_t lo = 1;
    if (d == 64) lo = my;
    else if (d < 128) lo = (my >> (d - 64)) | static_cast<uint64_t>((my << (128 - d)) != 0);
    if (sx == sy) return softext_round<true>(sx, ex, mx, lo);
    // x - y: mx shrinks by one and the complement of lo is what remains of it
    uint64_t hi = mx - 1, rest = 0 - lo;
    if (!(hi >> 63)) {
        hi = (hi << 1) | (rest >> 63);
        rest <<= 1;
        ex--;
    }
    return softext_round<true>(sx, ex, hi, rest);
}

} // namespace

softext softext_addrare(uint32_t sa, int32_t ea, uint64_t ma, uint32_t sb, int32_t eb,
                        uint64_t mb) {
    const softext_ordered o = softext_order(sa, ea, ma, sb, eb, mb);
    const uint32_t d = static_cast<uint32_t>(o.ex - o.ey);
    if (d >= 64) return addfar(o.sx, o.ex, o.mx, o.sx ^ sa ^ sb, o.ey, o.my);
    // The difference cancelled the first word, so the second, all that is
    // left of y's shifted bits, is exact; an exact zero is positive when
    // rounding to nearest.
    uint64_t hi = 0 - ((o.my << (63 - d)) << 1), lo = 0;
    if (hi == 0) return softext{};
    int32_t e = o.ex - 64;
    softext_shiftup(&e, &hi, &lo);
    return softext_round<true>(o.sx, e, hi, lo);
}

softext softext_addslow(softext a, softext b, bool subtract) {
    if (softext_isnan(a) || softext_isnan(b)) return nanresult(a, b);
    if (subtract) b.s ^= 1;
    if (softext_normal(a) && softext_normal(b))
        return softext_addcore<true>(a.s, a.e, a.m, b.s, b.e, b.m);
    if (a.e == softext_maxexp) return b.e == softext_maxexp && a.s != b.s ? indefinite() : a;
    if (b.e == softext_maxexp) return b;
    if (iszero(a)) return iszero(b) ? make(a.s & b.s, 0, 0) : b;
    if (iszero(b)) return a;
    normalise(&a);
    normalise(&b);
    return softext_addcore<true>(a.s, a.e, a.m, b.s, b.e, b.m);
}

softext softext_mulslow(softext a, softext b) {
    if (softext_isnan(a) || softext_isnan(b)) return nanresult(a, b);
    const uint32_t s = a.s ^ b.s;
    if (softext_normal(a) && softext_normal(b)) return softext_mulcore<true>(s, a.e, a.m, b.e, b.m);
    if (a.e == softext_maxexp || b.e == softext_maxexp)
        return iszero(a) || iszero(b) ? indefinite() : infinity(s);
    if (iszero(a) || iszero(b)) return make(s, 0, 0);
    normalise(&a);
    normalise(&b);
    return softext_mulcore<true>(s, a.e, a.m, b.e, b.m);
}

// Zeros, subnormals, infinities and NaNs; the FPU quietens a signalling NaN as it loads it.
softext softext_fromdoublespecial(uint64_t bits) {
    const uint32_t s = static_cast<uint32_t>(bits >> 63);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if ((bits >> 52 & 0x7ff) == 0) {
        if (fraction == 0) return make(s, 0, 0);
        const int n = softext_clz(fraction);
        return make(s, softext_bias - 1011 - n, fraction << n);
    }
    if (fraction == 0) return infinity(s);
    return make(s, softext_maxexp, softext_top | quietbit | fraction << 11);
}

// Infinities, NaNs (their top fraction bits kept, quietened), and what is
// too large or too small for a normal double: infinity, or a subnormal
// rounded from the 64-bit significand, the second rounding of the result.
uint64_t softext_todoublespecial(softext v) {
    const uint64_t sign = static_cast<uint64_t>(v.s) << 63;
    const uint64_t infbits = sign | uint64_t(0x7ff) << 52;
    if (v.e == softext_maxexp) {
        if (v.m == softext_top) return infbits;
        return infbits | uint64_t(1) << 51 | ((v.m >> 11) & ((uint64_t(1) << 52) - 1));
    }
    const int32_t exponent = v.e - softext_bias + 1023;
    if (exponent >= 0x7ff) return infbits;
    const int32_t shift = 12 - exponent;
    if (shift > 64) return sign;
    const uint64_t q = shift == 64 ? 0 : v.m >> shift;
    const uint64_t rest = shift == 64 ? v.m : v.m & ((uint64_t(1) << shift) - 1);
    const uint64_t half = uint64_t(1) << (shift - 1);
    return sign | (q + ((rest > half) | ((rest == half) & q)));
}
