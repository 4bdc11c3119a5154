// The software extended type against the FPU, bit for bit: each operation
// and the orbit's formulas, over special values, ties and random operands of
// every exponent. VELMIRAN_EXTENDED_CASES sets the random cases of each test
// and VELMIRAN_EXTENDED_SEED the seed; the soak runs a billion.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "extended_cases.h"
#include "orbitmath.h"

namespace {

uint64_t casecount() {
    const char* n = std::getenv("VELMIRAN_EXTENDED_CASES");
    return n ? std::strtoull(n, nullptr, 10) : 500000;
}

uint64_t seed() {
    const char* n = std::getenv("VELMIRAN_EXTENDED_SEED");
    return n ? std::strtoull(n, nullptr, 10) : 1;
}

// Stops a test after a few reported differences.
struct Failures {
    int count = 0;
    bool more() { return ++count < 8; }
};

#define EXPECT_SAME(got, want, what)                                                               \
    if (!((got) == (want))) {                                                                      \
        ADD_FAILURE() << what << ": software " << str(got) << ", FPU " << str(want);               \
        if (!failures.more()) return;                                                              \
    }

TEST(SoftExtended, ConvertsEveryDoubleExactly) {
    Failures failures;
    Operands gen(seed());
    for (double d : specialdoubles())
        EXPECT_SAME(bitsof(softext(d)), bitsof(hardfromdouble(d)), str(d));
    for (uint64_t n = 0; n < casecount(); n++) {
        const double d = gen.anydouble();
        EXPECT_SAME(bitsof(softext(d)), bitsof(hardfromdouble(d)), str(d));
    }
}

TEST(SoftExtended, ConvertsEveryIntegerExactly) {
    Failures failures;
    Operands gen(seed() + 6);
    const int32_t edges[] = {0,     1,   -1,   2,         3,         -32768,
                             32767, 319, -155, INT32_MIN, INT32_MAX, INT32_MIN + 1};
    for (int32_t i : edges) EXPECT_SAME(bitsof(softext(i)), bitsof(hardfromint(i)), str(i));
    for (uint64_t n = 0; n < casecount(); n++) {
        const int32_t i = static_cast<int32_t>(gen.word() >> gen.below(64));
        EXPECT_SAME(bitsof(softext(i)), bitsof(hardfromint(i)), str(i));
    }
}

TEST(SoftExtended, RoundsToDoubleAsTheFpuStores) {
    Failures failures;
    Operands gen(seed() + 1);
    for (Bits x : specialexts())
        EXPECT_SAME(dbits(double(soft(x))), dbits(hardtodouble(native(x))), str(x));
    for (uint64_t n = 0; n < casecount(); n++) {
        const Bits x = gen.anyext();
        EXPECT_SAME(dbits(double(soft(x))), dbits(hardtodouble(native(x))), str(x));
    }
}

// Every operation on every pair of the special values, then on random pairs.
TEST(SoftExtended, AddsSubtractsAndMultipliesAsTheFpu) {
    Failures failures;
    Operands gen(seed() + 2);
    std::vector<Bits> specials = specialexts();
    for (double d : specialdoubles()) specials.push_back(bitsof(softext(d)));
    auto check = [&](Bits a, Bits b) {
        for (int op = 0; op < 3; op++) {
            const Bits got = bitsof(softop(op, soft(a), soft(b)));
            const Bits want = bitsof(hardop(op, native(a), native(b)));
            if (!(got == want)) {
                ADD_FAILURE() << str(a) << ' ' << "+-*"[op] << ' ' << str(b) << ": software "
                              << str(got) << ", FPU " << str(want);
                return failures.more();
            }
        }
        return true;
    };
    for (Bits a : specials)
        for (Bits b : specials)
            if (!check(a, b)) return;
    // Products on the tie between zero and the least subnormal, on it and a
    // hair above, and on ties at the top of the subnormals.
    const uint64_t top = uint64_t(1) << 63, ones = ~uint64_t(0);
    const Bits edges[][2] = {
        {{0x1fff, top}, {0x1fbf, top}},         {{0x1fff, top | 1}, {0x1fbf, ones}},
        {{0x1fff, top | 1}, {0x1fc0, ones}},    {{0x9fff, top | 3}, {0x1fbe, ones}},
        {{0x0001, top | 1}, {0x3ffe, top | 1}}, {{0x0001, ones}, {0x3ffe, ones}},
        {{0x0001, top | 1}, {0x3ffd, ones}},
    };
    for (const auto& pair : edges)
        if (!check(pair[0], pair[1]) || !check(pair[1], pair[0])) return;
    for (uint64_t n = 0; n < casecount(); n++) {
        Bits a, b;
        gen.pair(&a, &b);
        if (!check(a, b)) return;
    }
}

TEST(SoftExtended, ComparesAndTruncatesAsTheFpu) {
    Failures failures;
    Operands gen(seed() + 3);
    const uint64_t top = uint64_t(1) << 63;
    // either side of the 16-bit limits, and the values that are no number
    const Bits edges[] = {{0x400d, top | top >> 1},
                          {0x400d, ~uint64_t(0)},
                          {0x400e, top},
                          {0x400e, top | 1},
                          {0x400d, ~uint64_t(0) << 48},
                          {0x400d, (~uint64_t(0) << 49)},
                          {0x7fff, top},
                          {0x7fff, top | top >> 1},
                          {0, 1},
                          {0, 0},
                          {0x3ffe, ~uint64_t(0)}};
    for (Bits e : edges)
        for (uint16_t sign : {0, 0x8000}) {
            const Bits x = {static_cast<uint16_t>(e.se | sign), e.m};
            EXPECT_SAME(int(pixelof(soft(x))), int(hardpixel(native(x))), "pixel of " + str(x));
        }
    for (uint64_t n = 0; n < casecount(); n++) {
        Bits a, b;
        gen.pair(&a, &b);
        EXPECT_SAME(softcompare(soft(a), soft(b)), hardcompare(native(a), native(b)),
                    str(a) + " vs " + str(b));
        const Bits small = gen.belowtwoto31();
        EXPECT_SAME(truncated(soft(small)), hardtruncate(native(small)), str(small));
        const Bits any = n & 1 ? small : a;
        EXPECT_SAME(int(pixelof(soft(any))), int(hardpixel(native(any))), "pixel of " + str(any));
    }
}

// The step and the mapping as the program evaluates them, on doubles of
// every kind and on orbits near the border of the set.
TEST(SoftExtended, StepsAndMapsAsTheFpu) {
    Failures failures;
    Operands gen(seed() + 4);
    const IMAGE screens[2] = {screenof(false), screenof(true)};
    for (uint64_t n = 0; n < casecount(); n++) {
        const CMPLX z = {gen.anydouble(), gen.anydouble()};
        const CMPLX c = {quietened(gen.anydouble()), quietened(gen.anydouble())};
        const IMAGE& im = screens[n & 1];
        auto what = [&] {
            return "z = " + str(z.real) + " + " + str(z.imag) + "i, c = " + str(c.real) + " + " +
                   str(c.imag) + "i";
        };
        const CMPLX got = orbitsquare<softext>(z, c), want = hardsquare(z, c);
        EXPECT_SAME(dbits(got.real), dbits(want.real), "real part of " + what());
        EXPECT_SAME(dbits(got.imag), dbits(want.imag), "imaginary part of " + what());
        EXPECT_SAME(columnof<softext>(&im, z.real), hardcolumn(&im, z.real), "column of " + what());
        EXPECT_SAME(rowof<softext>(&im, z.imag), hardrow(&im, z.imag), "row of " + what());
    }
    // Orbits that stay long near the border, where a difference would grow.
    std::mt19937_64 rng(seed() + 5);
    for (uint64_t n = 0; n < casecount() / 1000; n++) {
        const CMPLX c = {-2.0 + std::ldexp(double(rng() >> 11), -51),
                         std::ldexp(double(rng() >> 11), -53) - 0.5};
        CMPLX soft = c, hard = c;
        for (int k = 0; k < 1000 && std::fabs(hard.real) < 4 && std::fabs(hard.imag) < 4; k++) {
            soft = orbitsquare<softext>(soft, c);
            hard = hardsquare(hard, c);
        }
        EXPECT_SAME(dbits(soft.real), dbits(hard.real),
                    "orbit of c = " + str(c.real) + " + " + str(c.imag) + "i");
        EXPECT_SAME(dbits(soft.imag), dbits(hard.imag),
                    "orbit of c = " + str(c.real) + " + " + str(c.imag) + "i");
    }
}

// The mapping where a rounding could move a point into the next pixel:
// values a few units of the last place from each pixel edge, from the
// screens out to where the pixel saturates, points of the keys' grid, and
// magnitudes across the whole range; and a screen too wide for the mapping's
// fixed-point reading, which the operations then decide alone.
TEST(SoftExtended, MapsPixelEdgesAsTheFpu) {
    Failures failures;
    IMAGE wide = screenof(false);
    wide.diff = 1500;
    wide.xfact = 2;
    const IMAGE screens[] = {screenof(false), screenof(true), wide};
    for (const IMAGE& im : screens) {
        const double across = double(im.diff) * im.xfact;
        std::vector<double> xs, ys;
        std::vector<int> edges;
        for (int n = -33000; n <= 33000; n += n > -40 && n < 1100 ? 1 : 7) edges.push_back(n);
        for (int n : {-32769, -32768, -32767, -32766, 32766, 32767, 32768, 32769})
            edges.push_back(n);
        for (int n : edges) {
            double x = (n - im.midx) / across, y = (im.midy - n) / double(im.diff);
            for (int k = 0; k < 4; k++) {
                xs.push_back(x);
                ys.push_back(y);
                xs.push_back(-std::nextafter(-x, INFINITY));
                ys.push_back(-std::nextafter(-y, INFINITY));
                x = std::nextafter(x, INFINITY);
                y = std::nextafter(y, INFINITY);
            }
        }
        for (int j = -4096; j <= 4096; j++) xs.push_back(j / 512.0), ys.push_back(j / 512.0);
        for (int e = -1074; e <= 1023; e++)
            for (double sign : {1.0, -1.0}) {
                xs.push_back(sign * std::ldexp(1.0, e));
                ys.push_back(sign * std::ldexp(1.5, e - 1));
            }
        for (double x : xs)
            EXPECT_SAME(columnof<softext>(&im, x), hardcolumn(&im, x), "column of " + str(x));
        for (double y : ys)
            EXPECT_SAME(rowof<softext>(&im, y), hardrow(&im, y), "row of " + str(y));
    }
}

} // namespace
