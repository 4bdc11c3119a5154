// A true-colour picture as plain data: what the inspector draws into and a
// backend or a PNG reads, with none of the drawing calls.
#pragma once

#include <cstdint>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row from the top
};

// A rectangle of such a picture: a clip, or a part that changed.
struct RgbClip {
    int x, y, width, height;
};
