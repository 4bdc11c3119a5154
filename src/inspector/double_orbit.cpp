#include "double_orbit.h"

#include <cmath>

void double_step(double& z_re, double& z_im, double c_re, double c_im) {
    const double imag = z_im * (z_re * 2.0) + c_im;
    z_re = z_re * z_re - z_im * z_im + c_re;
    z_im = imag;
}

bool double_outside(const PlotMapping& map, double z_re, double z_im) {
    const double column = std::trunc(static_cast<double>(map.across) * z_re + map.midx);
    const double row = std::trunc(map.midy - static_cast<double>(map.diff) * z_im);
    // NaN lies outside, as the program's pixels have it
    return !(column > map.x1 && column < map.x2 && row > map.y1 && row < map.y2);
}

namespace {

void take(DoubleOrbit& orbit, double z_re, double z_im) {
    orbit.z_re = z_re;
    orbit.z_im = z_im;
    ++orbit.n;
    if (orbit.parted) {
        orbit.trail_re[orbit.n % double_orbit_trail] = z_re;
        orbit.trail_im[orbit.n % double_orbit_trail] = z_im;
    }
    if (double_outside(orbit.map, z_re, z_im)) {
        orbit.escaped = true;
        orbit.escape_step = orbit.n;
    }
}

// The same z as the program's at a pixel more than one from the border: the
// two mappings of one z differ by far less than a pixel, so the double one
// is inside too, and the mapping need not be done again (it costs more than
// the step).
void take_inside(DoubleOrbit& orbit, double z_re, double z_im, int column, int row) {
    const PlotMapping& m = orbit.map;
    if (column > m.x1 + 1 && column < m.x2 - 1 && row > m.y1 + 1 && row < m.y2 - 1) {
        orbit.z_re = z_re;
        orbit.z_im = z_im;
        ++orbit.n;
        return;
    }
    take(orbit, z_re, z_im);
}

} // namespace

void double_orbit_start(DoubleOrbit& orbit, const PlotMapping& map, double c_re, double c_im) {
    orbit = DoubleOrbit{true, map, c_re, c_im, c_re, c_im};
    if (double_outside(map, c_re, c_im)) orbit.escaped = true;
}

void double_orbit_follow(DoubleOrbit& orbit, double z_re, double z_im, int column, int row) {
    if (!orbit.started || orbit.parted || orbit.escaped) return;
    double re = orbit.z_re, im = orbit.z_im;
    double_step(re, im, orbit.c_re, orbit.c_im);
    if (re == z_re && im == z_im) {
        take_inside(orbit, re, im, column, row);
        return;
    }
    orbit.parted = true;
    orbit.part_step = orbit.n + 1;
    orbit.part_by = std::hypot(re - z_re, im - z_im);
    take(orbit, re, im);
}

bool double_orbit_run(DoubleOrbit& orbit, uint64_t to, uint64_t steps) {
    if (!orbit.started) return true;
    for (; steps > 0 && orbit.n < to && !orbit.escaped; --steps) {
        double re = orbit.z_re, im = orbit.z_im;
        double_step(re, im, orbit.c_re, orbit.c_im);
        take(orbit, re, im);
    }
    return orbit.n >= to || orbit.escaped;
}
