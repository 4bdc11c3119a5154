// A true-colour picture and the few shapes the inspector draws into it.
#pragma once

#include <cstdint>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row from the top
};

void rgb_resize(RgbImage& image, int width, int height);
// Fills the part of the rectangle that lies on the image.
void rgb_fill(RgbImage& image, int x, int y, int width, int height, uint32_t rgb);
void rgb_frame(RgbImage& image, int x, int y, int width, int height, uint32_t rgb);
// A line between two points in pixel units (not rounded to pixels first),
// drawn where it crosses the clip rectangle; ends far off it are fine, and
// a line with an end that is not finite is not drawn.
struct RgbClip {
    int x, y, width, height;
};
void rgb_line(RgbImage& image, const RgbClip& clip, double x1, double y1, double x2, double y2,
              uint32_t rgb);
// Blends rgb over the pixel with coverage 0..255.
void rgb_blend(RgbImage& image, int x, int y, uint32_t rgb, int coverage);
