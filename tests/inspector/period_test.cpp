#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "period.h"

namespace {

// The program's step: each side in long double, stored as double.
void program_step(double& zr, double& zi, double cr, double ci) {
    const long double r = zr, i = zi;
    const double imag = static_cast<double>(i * (r * 2.0L) + ci);
    const double real = static_cast<double>(r * r - i * i + cr);
    zr = real;
    zi = imag;
}

// Feeds the orbit of c from z = c, as the program starts it, for at most
// steps steps; the step the cycle was confirmed at, or 0.
uint64_t search_orbit(CycleSearch& search, double cr, double ci, uint64_t steps) {
    double zr = cr, zi = ci;
    cycle_step(search, zr, zi);
    Cycle cycle;
    for (uint64_t n = 1; n <= steps; ++n) {
        program_step(zr, zi, cr, ci);
        cycle_step(search, zr, zi);
        if (cycle_found(search, &cycle)) return n;
    }
    return 0;
}

// |1 - sqrt(1 - 4c)|: the multiplier of the attracting fixed point.
double fixed_point_multiplier(std::complex<double> c) {
    return std::abs(1.0 - std::sqrt(1.0 - 4.0 * c));
}

struct Known {
    const char* name;
    double re, im;
    uint64_t period;
    CycleKind kind;
    double multiplier; // expected |multiplier|, or -1 to check only that it is small
};

const Known known[] = {
    {"basilica centre", -1, 0, 2, CycleKind::attracting, 0},
    {"rabbit centre", -0.1225611669, 0.7448617670, 3, CycleKind::attracting, -1},
    {"airplane centre", -1.7548776662, 0, 3, CycleKind::attracting, -1},
    {"period 4 centre", -1.3107026413, 0, 4, CycleKind::attracting, -1},
    {"period 8 centre", -1.3815474844, 0, 8, CycleKind::attracting, -1},
    {"cardioid, real", 0.2, 0, 1, CycleKind::attracting, fixed_point_multiplier(0.2)},
    {"cardioid, complex", -0.5, 0.25, 1, CycleKind::attracting,
     fixed_point_multiplier({-0.5, 0.25})},
    {"cardioid, near its edge", 0.24, 0, 1, CycleKind::attracting, fixed_point_multiplier(0.24)},
    // 4(1 + c): the multiplier of the 2-cycle.
    {"bulb of period 2", -1.1, 0.1, 2, CycleKind::attracting,
     4 * std::abs(std::complex<double>(-1.1, 0.1) + 1.0)},
    // The orbit lands on a repelling cycle exactly, in two steps.
    {"i, onto a repelling 2-cycle", 0, 1, 2, CycleKind::repelling, 4 * std::sqrt(2.0)},
    {"minus two, onto the fixed point 2", -2, 0, 1, CycleKind::repelling, 4},
};

TEST(Period, FindsTheCycleOfKnownOrbits) {
    for (const Known& k : known) {
        CycleSearch search;
        const uint64_t at = search_orbit(search, k.re, k.im, 200000);
        Cycle cycle{};
        ASSERT_TRUE(cycle_found(search, &cycle)) << k.name;
        EXPECT_GT(at, 0u);
        EXPECT_EQ(cycle.period, k.period) << k.name;
        EXPECT_EQ(cycle.kind, k.kind) << k.name << ": |multiplier| " << cycle.multiplier;
        if (k.multiplier >= 0) {
            EXPECT_NEAR(cycle.multiplier, k.multiplier, 1e-9 * (1 + k.multiplier)) << k.name;
        } else {
            EXPECT_LT(cycle.multiplier, 1e-3) << k.name;
        }
    }
}

TEST(Period, TheMultiplierOfAnExactCycleIsTheComplexProduct) {
    const struct {
        std::complex<double> c, multiplier;
    } cases[] = {
        {{-0.5, 0.25}, 1.0 - std::sqrt(1.0 - 4.0 * std::complex<double>(-0.5, 0.25))},
        {{-0.3, -0.6}, 1.0 - std::sqrt(1.0 - 4.0 * std::complex<double>(-0.3, -0.6))},
        {{-1.1, 0.1}, 4.0 * (std::complex<double>(-1.1, 0.1) + 1.0)},
    };
    for (const auto& k : cases) {
        CycleSearch search;
        search_orbit(search, k.c.real(), k.c.imag(), 200000);
        Cycle cycle{};
        ASSERT_TRUE(cycle_found(search, &cycle)) << k.c;
        EXPECT_FALSE(cycle.estimated);
        EXPECT_NEAR(cycle.multiplier_re, k.multiplier.real(), 1e-9) << k.c;
        EXPECT_NEAR(cycle.multiplier_im, k.multiplier.imag(), 1e-9) << k.c;
    }
}

TEST(Period, ParabolicOrbitsGiveNoCycleOrAnIndifferentOne) {
    // The orbit creeps to a multiplier-1 point ever more slowly; it locks
    // into a stored cycle late, if ever, and that one is all but indifferent.
    for (double c : {0.25, -0.75}) {
        CycleSearch search;
        search_orbit(search, c, 0, 2000000);
        Cycle cycle;
        if (cycle_found(search, &cycle)) {
            EXPECT_EQ(cycle.kind, CycleKind::indifferent) << c;
            EXPECT_NEAR(cycle.multiplier, 1, 1e-6) << c;
        }
    }
}

TEST(Period, FindsLongCyclesSoonAfterTheyStart) {
    // A stream that runs in for a while and then repeats with period p: Brent
    // sees it within about twice the longer of run-in and period, and the
    // multiplier is the product of 2|z| over one turn.
    for (uint64_t period : {1ull, 2ull, 1024ull, 1500ull, 4099ull}) {
        const uint64_t run_in = 777;
        const double radius = 0.4999;
        CycleSearch search;
        Cycle cycle{};
        uint64_t n = 0;
        for (; n < 50000 && !cycle_found(search, &cycle); ++n) {
            if (n < run_in) {
                cycle_step(search, 1.5 + 1e-3 * static_cast<double>(n), -0.25);
                continue;
            }
            const double angle =
                2 * M_PI * static_cast<double>((n - run_in) % period) / static_cast<double>(period);
            cycle_step(search, radius * std::cos(angle), radius * std::sin(angle));
        }
        ASSERT_TRUE(cycle_found(search, &cycle)) << period;
        EXPECT_EQ(cycle.period, period);
        EXPECT_LE(n, 2 * std::max(run_in, period) + 2 * period + 2) << period;
        EXPECT_NEAR(cycle.multiplier, std::pow(2 * radius, static_cast<double>(period)), 1e-9)
            << period;
        EXPECT_EQ(cycle.kind, CycleKind::attracting);
    }
}

TEST(Period, ARepeatThatDoesNotLastIsNoCycle) {
    // 3, 3, then on: the reference 3 comes back once, then the stream leaves
    // it; only the real cycle that follows may be reported.
    const double stream[] = {3, 3, 7, 8, 9, 10, 11, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2};
    CycleSearch search;
    Cycle cycle{};
    for (double z : stream) {
        cycle_step(search, z, 0);
        if (cycle_found(search, &cycle)) {
            EXPECT_EQ(cycle.period, 2u);
        }
    }
    ASSERT_TRUE(cycle_found(search, &cycle));
    EXPECT_EQ(cycle.period, 2u);
    EXPECT_DOUBLE_EQ(cycle.multiplier, 2 * 1 * 2 * 2);
}

TEST(Period, AStoredCycleGoingRoundTheTrueOneSeveralTimesIsReducedToIt) {
    // Rounding can leave the stored orbit on a cycle of 6 that visits the
    // points of a true 2-cycle three times, a few last bits apart; points
    // 1e-6 apart are distinct points and stay so.
    struct Stream {
        double spread;
        uint64_t period;
    };
    for (Stream s : {Stream{1e-13, 2}, Stream{1e-6, 6}}) {
        CycleSearch search;
        Cycle cycle{};
        for (int n = 0; n < 200 && !cycle_found(search, &cycle); ++n) {
            const int k = n % 6;
            const double base = k % 2 ? -0.4 : 0.3;
            cycle_step(search, base + s.spread * (k / 2), 0.1);
        }
        ASSERT_TRUE(cycle_found(search, &cycle)) << s.spread;
        EXPECT_EQ(cycle.period, s.period) << s.spread;
        // the multiplier over one true period: 2|z| of the two points
        EXPECT_NEAR(cycle.multiplier,
                    std::pow(4 * std::hypot(0.3, 0.1) * std::hypot(-0.4, 0.1), s.period / 2.0),
                    1e-5);
    }
}

TEST(Period, KindsAroundOne) {
    EXPECT_EQ(cycle_kind(0), CycleKind::attracting);
    EXPECT_EQ(cycle_kind(1 - 2 * cycle_indifference), CycleKind::attracting);
    EXPECT_EQ(cycle_kind(1 - cycle_indifference / 2), CycleKind::indifferent);
    EXPECT_EQ(cycle_kind(1 + cycle_indifference / 2), CycleKind::indifferent);
    EXPECT_EQ(cycle_kind(1 + 2 * cycle_indifference), CycleKind::repelling);
    EXPECT_EQ(cycle_kind(INFINITY), CycleKind::repelling);
}

// Newton's method on f^p(z) - z from z: a point of the p-cycle, and the
// cycle's multiplier prod 2 z_k, in long double.
std::complex<long double> newton_multiplier(std::complex<long double> z,
                                            std::complex<long double> c, int p) {
    for (int round = 0; round < 100; ++round) {
        std::complex<long double> w = z, derivative = 1;
        for (int k = 0; k < p; ++k) {
            derivative *= 2.0L * w;
            w = w * w + c;
        }
        const std::complex<long double> change = (w - z) / (derivative - 1.0L);
        z -= change;
        if (std::abs(change) < 1e-18L) break;
    }
    std::complex<long double> multiplier = 1, w = z;
    for (int k = 0; k < p; ++k) {
        multiplier *= 2.0L * w;
        w = w * w + c;
    }
    return multiplier;
}

// The newest points of the orbit of c after steps steps, oldest first, as
// the inspector keeps them; false when the orbit repeated exactly on the way.
bool newest_points(double cr, double ci, uint64_t steps, std::vector<CyclePoint>* points) {
    CycleSearch search;
    double zr = cr, zi = ci;
    std::vector<CyclePoint> ring(cycle_estimate_points);
    for (uint64_t n = 0; n <= steps; ++n) {
        if (n) program_step(zr, zi, cr, ci);
        cycle_step(search, zr, zi);
        ring[n % ring.size()] = {zr, zi};
    }
    points->clear();
    for (uint64_t n = steps + 1 - ring.size(); n <= steps; ++n)
        points->push_back(ring[n % ring.size()]);
    Cycle cycle;
    return !cycle_found(search, &cycle);
}

TEST(Period, EstimatesAttractingCyclesNearIndifferenceAsNewtonsMethodFindsThem) {
    // Just inside the bulbs, where the orbit closes in too slowly to repeat
    // exactly by then: the estimate against the cycle Newton's method finds.
    const struct {
        double re, im;
        int period;
        uint64_t steps;
    } cases[] = {
        {0.2499, 0, 1, 1500},     {-0.7525, 0, 2, 4000},       {-1.2505, 0, 4, 10000},
        {-1.7500005, 0, 3, 6000}, {-0.1255, 0.6475, 1, 12000}, {0.37372, 0.19345, 1, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "c = " << c.re << " + " << c.im << "i");
        std::vector<CyclePoint> points;
        ASSERT_TRUE(newest_points(c.re, c.im, c.steps, &points)) << "an exact repeat came first";
        Cycle cycle{};
        ASSERT_TRUE(
            cycle_estimate(points.data(), static_cast<int>(points.size()), c.steps, &cycle));
        EXPECT_TRUE(cycle.estimated);
        EXPECT_EQ(cycle.period, static_cast<uint64_t>(c.period));
        const std::complex<long double> expected =
            newton_multiplier({points.back().re, points.back().im}, {c.re, c.im}, c.period);
        EXPECT_LT(std::abs(expected), 1.0L);
        EXPECT_NEAR(cycle.multiplier_re, static_cast<double>(expected.real()), 1e-6);
        EXPECT_NEAR(cycle.multiplier_im, static_cast<double>(expected.imag()), 1e-6);
        EXPECT_NEAR(cycle.multiplier, static_cast<double>(std::abs(expected)), 1e-6);
        EXPECT_EQ(cycle.kind, CycleKind::attracting) << cycle.multiplier;
    }
}

TEST(Period, NamesTheParabolicCycleAtTheRootOfEachBulb) {
    // The orbit creeps towards the parabolic p-cycle, turning about it in q
    // arms: the estimate sees period q p with multiplier near 1, the name is
    // the p-cycle, whose multiplier is e^(2 pi i r/q), as Newton's method in
    // long double from the orbit's newest point finds it.
    const struct {
        double re, im;
        int period;
        uint64_t rotation, of;
    } cases[] = {
        {-0.75, 0, 1, 1, 2},
        {-1.25, 0, 2, 1, 2},
        {-1.368098939, 0, 4, 1, 2},
        {0.25, 0, 1, 0, 1},
        {-1.75, 0, 3, 0, 1},
        {-0.125, 0.649519053, 1, 1, 3},
        {-0.125, -0.649519053, 1, 2, 3},
        {0.25, 0.5, 1, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "c = " << c.re << " + " << c.im << "i");
        std::vector<CyclePoint> points;
        ASSERT_TRUE(newest_points(c.re, c.im, 200000, &points)) << "an exact repeat came first";
        Cycle cycle{};
        ASSERT_TRUE(cycle_estimate(points.data(), static_cast<int>(points.size()), 200000, &cycle));
        EXPECT_EQ(cycle.kind, CycleKind::indifferent);
        EXPECT_EQ(cycle.period, static_cast<uint64_t>(c.period) * c.of);
        cycle_name(&cycle, points.back(), c.re, c.im);
        EXPECT_EQ(cycle.kind, CycleKind::parabolic);
        EXPECT_EQ(cycle.period, static_cast<uint64_t>(c.period));
        EXPECT_EQ(cycle.rotation, c.rotation);
        EXPECT_EQ(cycle.rotation_of, c.of);
        const std::complex<long double> expected =
            newton_multiplier({points.back().re, points.back().im}, {c.re, c.im}, c.period);
        EXPECT_NEAR(cycle.multiplier_re, static_cast<double>(expected.real()), 1e-6);
        EXPECT_NEAR(cycle.multiplier_im, static_cast<double>(expected.imag()), 1e-6);
        const std::complex<double> root = std::polar(1.0, 2 * M_PI * c.rotation / c.of);
        EXPECT_NEAR(cycle.multiplier_re, root.real(), 1e-6);
        EXPECT_NEAR(cycle.multiplier_im, root.imag(), 1e-6);
        EXPECT_NEAR(cycle.angle, static_cast<double>(c.rotation) / c.of, 1e-6);
    }
}

TEST(Period, LeavesCyclesThatAreNotParabolicAsTheyAre) {
    // just inside the bulbs the estimated cycle attracts: it keeps its period
    // though a p-cycle near by has a multiplier near -1; an exact repelling
    // cycle stays repelling
    const struct {
        double re, im;
        uint64_t steps;
        uint64_t period;
    } near[] = {{-0.7525, 0, 4000, 2}, {-1.2505, 0, 10000, 4}, {-1.7500005, 0, 6000, 3}};
    for (const auto& c : near) {
        std::vector<CyclePoint> points;
        ASSERT_TRUE(newest_points(c.re, c.im, c.steps, &points));
        Cycle cycle{};
        ASSERT_TRUE(
            cycle_estimate(points.data(), static_cast<int>(points.size()), c.steps, &cycle));
        const Cycle before = cycle;
        cycle_name(&cycle, points.back(), c.re, c.im);
        EXPECT_EQ(cycle.kind, CycleKind::attracting) << c.re;
        EXPECT_EQ(cycle.period, c.period) << c.re;
        EXPECT_EQ(cycle.multiplier_re, before.multiplier_re) << c.re;
    }
    CycleSearch search;
    search_orbit(search, 0, 1, 1000);
    Cycle cycle{};
    ASSERT_TRUE(cycle_found(search, &cycle));
    cycle_name(&cycle, {0, -1}, 0, 1);
    EXPECT_EQ(cycle.kind, CycleKind::repelling);
    EXPECT_EQ(cycle.period, 2u);
    EXPECT_EQ(cycle.rotation_of, 0u);
}

TEST(Period, NewtonsMethodFindsThePeriodicPointsOfFp) {
    // the fixed points of z^2 + c are (1 -+ sqrt(1 - 4c)) / 2, with
    // multipliers 1 -+ sqrt(1 - 4c); the 2-cycle's multiplier is 4 (1 + c)
    const std::complex<double> c(-0.3, 0.6);
    const std::complex<double> root = std::sqrt(1.0 - 4.0 * c);
    CyclePoint z{0, 0};
    double re, im;
    ASSERT_TRUE(cycle_newton(c.real(), c.imag(), 1, &z, &re, &im));
    EXPECT_NEAR(z.re, ((1.0 - root) / 2.0).real(), 1e-14);
    EXPECT_NEAR(z.im, ((1.0 - root) / 2.0).imag(), 1e-14);
    EXPECT_NEAR(re, (1.0 - root).real(), 1e-14);
    EXPECT_NEAR(im, (1.0 - root).imag(), 1e-14);
    z = {-1, 0.5};
    ASSERT_TRUE(cycle_newton(c.real(), c.imag(), 2, &z, &re, &im));
    const std::complex<double> two = 4.0 * (1.0 + c);
    EXPECT_NEAR(re, two.real(), 1e-12);
    EXPECT_NEAR(im, two.imag(), 1e-12);
    // far out there is nothing to settle on
    z = {1e300, 1e300};
    EXPECT_FALSE(cycle_newton(c.real(), c.imag(), 3, &z, &re, &im));
}

} // namespace
