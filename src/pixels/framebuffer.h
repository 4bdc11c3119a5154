// An indexed screen as plain data: what the graphics layer draws into and a
// backend, a recording or a PNG reads, with none of the drawing calls.
#pragma once

#include <cstdint>
#include <vector>

// One colour number per pixel, rows top to bottom.
struct Framebuffer {
    int width = 0;
    int height = 0;
    int colours = 0;           // 16, 4 or 2
    uint32_t palette[16] = {}; // 0xRRGGBB of colour number n
    std::vector<uint8_t> pixels;
};
