// --record FILE.gif: the screen as an animated GIF, taken at the frame seam.
// A live backend's frames keep their time; headless, each frame that follows
// a step or a restart lasts one step at the headless pace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output.h"

struct GifSettings {
    std::string path;
    uint32_t every = 1;                 // keep one frame in this many
    double headless_step_seconds = 0.0; // how long a step stands headless
};

std::unique_ptr<Output> gif_output(const GifSettings& settings);
