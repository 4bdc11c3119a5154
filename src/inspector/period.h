// The cycle an orbit settles into, found from the stream of its points as the
// program stores them, at a cost of one comparison a step.
//
// The stored orbit is a function of the stored point before it and of c
// alone (the step rounds to double every time), so it is a map on a finite
// set: the first exact repeat proves the orbit periodic from there on, with
// exactly that period, and no tolerance can make up a cycle. An attracting
// cycle reaches such a repeat because rounding errors shrink by |multiplier|
// each turn; near an indifferent one that takes very long, and no cycle is
// reported until it happens.
//
// Rounding can also leave the stored orbit circling a few last bits around
// the true cycle, with a multiple of its period: the period reported is the
// smallest divisor of the stored one at which the stored cycle repeats to
// within cycle_blur.
//
// Where no exact repeat has come, cycle_estimate reads a period and a
// multiplier from the recent points instead: the p that brings each point
// back closest to the one p steps before, over several turns.
//
// cycle_name then names an indifferent cycle as the theory does: at the root
// of a bulb the orbit creeps towards a parabolic p-cycle, turning about it in
// q arms, and the points show a cycle of period q p with multiplier near 1.
#pragma once

#include <cstdint>
#include <vector>

// parabolic: indifferent with a root of unity for multiplier, as cycle_name finds
enum class CycleKind : uint8_t { attracting, indifferent, repelling, parabolic };

// |multiplier| within this of 1 counts as indifferent. The stored orbit can
// only lock into a cycle whose multiplier is that close to 1 when the
// per-turn change has dropped below the last bit, about 1e-8 away.
constexpr double cycle_indifference = 1e-6;
// Relative distance under which two points of a stored cycle are one point of
// the true cycle: rounding noise (1e-16, grown by at most 1 / (1 - |multiplier|)
// while the cycle attracts clearly) lies far below, and cycle points this
// close would share a pixel on any screen.
constexpr double cycle_blur = 1e-9;
// Stored cycles longer than this are reported as they are, not reduced.
constexpr uint64_t cycle_reduce_max = 8192;

struct CyclePoint {
    double re, im;
};

// prod 2 z_k as a complex number scaled by 2^exponent, so that long cycles
// neither overflow nor vanish on the way, and the sum of log |2 z_k|.
struct CycleProduct {
    double re = 1, im = 0;
    int exponent = 0;
    double log_modulus = 0;
};

struct CycleSearch {
    bool started = false;
    CyclePoint reference{};       // Brent's tortoise
    uint64_t power = 1;           // the tortoise moves every power steps
    uint64_t since = 0;           // steps since it last moved
    uint64_t period = 0;          // a repeat was seen after this many steps
    std::vector<CyclePoint> turn; // the points of one turn after the repeat
    uint64_t measured = 0;        // of them, those seen
    CycleProduct multiplier;      // over the turn
    bool confirmed = false;
    uint64_t true_period = 0;
};

struct Cycle {
    uint64_t period;
    double multiplier;                   // |prod 2 z_k| over the cycle
    double multiplier_re, multiplier_im; // prod 2 z_k itself
    double angle;                        // its argument in turns, in [0, 1)
    CycleKind kind;
    bool estimated; // read from points near the cycle, not from an exact repeat
    // How far log |multiplier| may lie from the truth: the estimate's margin,
    // cycle_indifference for an exact cycle.
    double uncertainty;
    // parabolic: the multiplier is e^(2 pi i rotation / rotation_of), in lowest terms
    uint64_t rotation, rotation_of;
};

// Brent's cycle detection, one point at a time: the reference point is
// replaced at steps 1, 2, 4, 8, ... after it was taken, and a cycle of period
// p is seen within about twice the longer of p and the orbit's run-in.
void cycle_step(CycleSearch& search, double z_re, double z_im);
// True with *cycle once a cycle was found and measured over one whole turn.
bool cycle_found(const CycleSearch& search, Cycle* cycle);
CycleKind cycle_kind(double multiplier);
const char* cycle_kind_name(CycleKind kind); // "attracting", ...

// The estimate looks for periods up to this, over this many turns (at least
// cycle_estimate_least comparisons), and accepts a period whose points come
// back to within cycle_estimate_tolerance of the orbit's size.
constexpr int cycle_estimate_max_period = 64;
constexpr int cycle_estimate_turns = 4;
constexpr int cycle_estimate_least = 16;
constexpr double cycle_estimate_tolerance = 1e-4;
// The points needed to look for every period.
constexpr int cycle_estimate_points =
    cycle_estimate_turns * cycle_estimate_max_period + cycle_estimate_max_period;

// From the last count points of an orbit of steps steps, oldest first: true
// with *cycle (estimated) when they come back to within the tolerance with
// some period. Its multiplier is prod 2 z_k over the last turn; it counts as
// indifferent while 1 lies within what the points' distance from the cycle,
// judged by how fast they close in on it, and the steps taken leave open.
bool cycle_estimate(const CyclePoint* points, int count, uint64_t steps, Cycle* cycle);

// An indifferent cycle of period q p whose orbit point near folds, by Newton's
// method on f^p(z) - z, onto a p-cycle whose multiplier lies within the
// cycle's uncertainty of a primitive q-th root of unity becomes that p-cycle,
// parabolic with rotation number r / q (q = 1: the cycle itself, multiplier
// 1). The smallest such p is taken; any other cycle stays as it is, as does
// one longer than cycle_name_max_period, whose divisors would cost Newton's
// method too much at every reading.
constexpr uint64_t cycle_name_max_period = 1024;
void cycle_name(Cycle* cycle, CyclePoint near, double c_re, double c_im);

// Newton's method on f^p(z) - z, f(z) = z^2 + c, from *z: true with *z a
// point of a p-cycle and *multiplier_re, *multiplier_im its multiplier when
// it settles there.
bool cycle_newton(double c_re, double c_im, uint64_t p, CyclePoint* z, double* multiplier_re,
                  double* multiplier_im);
