// The few shapes the inspector draws into a true-colour picture.
#pragma once

#include <cstdint>

#include "rgb_pixels.h"

void rgb_resize(RgbImage& image, int width, int height);
// Fills the part of the rectangle that lies on the image.
void rgb_fill(RgbImage& image, int x, int y, int width, int height, uint32_t rgb);
void rgb_frame(RgbImage& image, int x, int y, int width, int height, uint32_t rgb);
// A line between two points in pixel units (not rounded to pixels first),
// drawn where it crosses the clip rectangle; ends far off it are fine, and
// a line with an end that is not finite is not drawn.
void rgb_line(RgbImage& image, const RgbClip& clip, double x1, double y1, double x2, double y2,
              uint32_t rgb);
// Blends rgb over the pixel with coverage 0..255.
void rgb_blend(RgbImage& image, int x, int y, uint32_t rgb, int coverage);
// under with over laid on it at coverage 0..255 (255: over itself).
inline uint32_t rgb_mix(uint32_t under, uint32_t over, uint32_t coverage) {
    // Red and blue in one word, green in another, weights out of 256 (0 and
    // 255 stay exact): a few multiplies a pixel.
    const uint32_t a = coverage + (coverage >> 7), b = 256 - a;
    const uint32_t rb = ((over & 0xff00ff) * a + (under & 0xff00ff) * b + 0x800080) >> 8;
    const uint32_t g = ((over & 0x00ff00) * a + (under & 0x00ff00) * b + 0x008000) >> 8;
    return (rb & 0xff00ff) | (g & 0x00ff00);
}
