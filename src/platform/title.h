// The window's title: what the screen does not show.
#pragma once

#include <cstdint>
#include <string>

enum class Waiting : uint8_t { no, pause, escape };

struct TitleState {
    bool automatic = false;
    bool lines = true;
    Waiting waiting = Waiting::no; // a pause, or the wait after an escape (automatic mode)
    uint32_t rate = 0;             // steps a second; 0: as fast as the machine goes
    double c_re = 0, c_im = 0;     // c, where the orbit last restarted
};

// "velmiran: c = -0.75 + 0.09375i, automatic, lines, 100 steps/s", then
// ", paused" or ", waiting after the escape" while one lasts. c is written as
// the trace writes numbers, the fewest digits that read back.
std::string window_title(const char* name, const TitleState& state);
