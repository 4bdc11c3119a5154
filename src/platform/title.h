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
};

// "velmiran: automatic, lines, 100 steps/s", "..., paused". For the state
// a run starts in without --rate (manual, lines, full speed) the name alone,
// the title the window opened with. (The core shows it from the user's first
// input on.)
std::string window_title(const char* name, const TitleState& state);
