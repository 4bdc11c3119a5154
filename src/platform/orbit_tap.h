// One orbit step as the program holds it, for listeners such as the inspector.
#pragma once

#include <cstdint>

struct OrbitSample {
    uint64_t restart; // counts the orbit's restarts
    uint64_t n;       // the step: 0 at a restart, where z = c
    double c_re, c_im, z_re, z_im;
    int16_t column, row; // z's place on the screen
    bool escaped;
};

extern bool orbit_tap_on;            // the program builds a sample only when set
void orbit_tap(const OrbitSample& s); // called by the program after each step and with n = 0 at each restart
