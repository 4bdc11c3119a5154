// The orbit of the same c in plain IEEE double, beside the program's: its
// step and its mapping to the screen are the program's expressions with
// every operation rounded to double, in the same order. It tells where
// rounding each partial result would have taken the orbit.
#pragma once

#include <cstdint>

#include "orbit_tap.h"

// Steps past the exact orbit's escape that the double one runs on by itself,
// looking for its own.
constexpr uint64_t double_orbit_run_on = 1000000;
// Points kept of the parted orbit, for its trail.
constexpr int double_orbit_trail = 16;

struct DoubleOrbit {
    bool started = false; // from z_0 = c: followed from the restart
    PlotMapping map{};
    double c_re = 0, c_im = 0;
    double z_re = 0, z_im = 0; // at step n
    uint64_t n = 0;
    bool parted = false; // its stored orbit differs from the exact one
    uint64_t part_step = 0;
    double part_by = 0; // how far from the exact orbit's point it stored that step's
    bool escaped = false;
    uint64_t escape_step = 0;
    // z of the newest steps since it parted, step k at k % double_orbit_trail
    double trail_re[double_orbit_trail] = {}, trail_im[double_orbit_trail] = {};
};

// Starts at z_0 = c, which may lie outside already.
void double_orbit_start(DoubleOrbit& orbit, const PlotMapping& map, double c_re, double c_im);
// One step of the exact orbit, z at step n = orbit.n + 1 and the pixel the
// program mapped it to. While the two are the same it steps along and
// compares, a few operations; once they part it waits for double_orbit_run.
void double_orbit_follow(DoubleOrbit& orbit, double z_re, double z_im, int column, int row);
// Steps the parted orbit on towards step to, at most steps of them, stopping
// at its escape. True when it reached to or escaped.
bool double_orbit_run(DoubleOrbit& orbit, uint64_t to, uint64_t steps);
// The plain-double step and the mapping's verdict on a point.
void double_step(double& z_re, double& z_im, double c_re, double c_im);
bool double_outside(const PlotMapping& map, double z_re, double z_im);
