// The orbit as numbers, for whoever records or inspects it. The program
// builds a sample only when orbit_tap_on is set, so an unwatched step costs
// one branch.
#pragma once

#include <cstdint>

// The program's mapping from the plane to its screen: column across * re +
// midx and row midy - diff * im, truncated; a point on or beyond the plot
// area's border (x1, y1, x2, y2) has escaped. Back from the screen, the
// pointer puts c on the grid of c_step, the step of the cursor keys (0: not
// said).
struct PlotMapping {
    int16_t across, midx, midy, diff;
    int16_t x1, y1, x2, y2;
    double c_step = 0;
};

struct OrbitSample {
    uint64_t restart; // numbered by orbit_tap from 1; the program passes 0
    uint64_t n;       // the step: 0 at a restart, where z = c
    double c_re, c_im, z_re, z_im;
    int16_t column, row;               // the pixel the step reached
    bool escaped;                      // it lies on or beyond the border of the plot area
    const PlotMapping* plot = nullptr; // at a restart, the screen's mapping
};

extern bool orbit_tap_on; // the program builds a sample only when set
// The orbit steps slowly enough to watch each step: by hand, or at most 2
// steps a second. Kept by the platform; true until it says otherwise.
extern bool orbit_tap_slow;
void orbit_tap(const OrbitSample& s); // after each step, and with n = 0 at each restart

// A listener is called with each sample, in the order they were added, with
// its own context. The first one turns the tap on and numbers restarts from 1
// again; false when all places are taken.
using OrbitListener = void (*)(const OrbitSample& sample, void* context);
[[nodiscard]] bool orbit_tap_listen(OrbitListener listener, void* context);
// Why a consumer refused by orbit_tap_listen cannot start, for its message.
constexpr char orbit_tap_full[] = "more consumers follow the orbit than it has places for";
// Removes that listener; the last one gone turns the tap off.
void orbit_tap_unlisten(OrbitListener listener, void* context);
