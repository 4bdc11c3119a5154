/*
 * Moves a rate one rung per notch, with 0 as full speed above the last rung: two notches down from
 * 0 give 10000, then 5000.
 */
#include "pace.h"

namespace {

// Steps a second, slowest first; above the last is full speed.
constexpr uint32_t ladder[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};

uint32_t faster(uint32_t rate) {
    if (rate == 0) return 0;
    for (uint32_t rung : ladder)
        if (rung > rate) return rung;
    return 0;
}

// Searches from the top for a lower rung: 7 gives 5, while 1 finds none and stays 1.
uint32_t slower(uint32_t rate) {
    for (int i = static_cast<int>(sizeof ladder / sizeof ladder[0]) - 1; i >= 0; --i)
        if (rate == 0 || ladder[i] < rate) return ladder[i];
    return ladder[0];
}

} // namespace

uint32_t wheel_pace(uint32_t rate, int steps) {
    for (; steps > 0; --steps) rate = faster(rate);
    for (; steps < 0; ++steps) rate = slower(rate);
    return rate;
}
