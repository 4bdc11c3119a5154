// The wheel's paces for automatic mode: a 1-2-5 ladder from full speed down
// to 1 step a second, so that a few notches reach a pace a person can follow.
#pragma once

#include <cstdint>

// The pace steps notches up the ladder (steps > 0, faster) or down from rate
// (steps a second, 0 for full speed). A rate between two rungs moves to the
// next rung; the ladder stops at 1 step a second and at full speed.
uint32_t wheel_pace(uint32_t rate, int steps);
