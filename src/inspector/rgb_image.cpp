/*
 * Draws rectangles, frames, lines and single blended pixels into a row-major array of 0xRRGGBB
 * words, where pixel (x, y) sits at y * width + x. Shapes are cut to the image before anything is
 * written, so coordinates may lie outside it. Frames are four thin fills, and lines are clipped as
 * real-valued segments before being stepped through. The array has to match width and height,
 * which rgb_resize sets together.
 */
#include "rgb_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void rgb_resize(RgbImage& image, int width, int height) {
    image.width = width;
    image.height = height;
    // The old picture is dropped even when the size stays the same: every pixel becomes black.
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
}

void rgb_fill(RgbImage& image, int x, int y, int width, int height, uint32_t rgb) {
    // Right and bottom are exclusive: x = -3 with width 10 fills columns 0 to 6.
    const int left = std::max(x, 0), right = std::min(x + width, image.width);
    const int top = std::max(y, 0), bottom = std::min(y + height, image.height);
    if (top >= bottom || left >= right) return;
    // one row filled, the others copies of it: memcpy is the fastest store
    uint32_t* first = &image.pixels[static_cast<size_t>(top) * image.width + left];
    std::fill(first, first + (right - left), rgb);
    for (int row = top + 1; row < bottom; ++row)
        std::memcpy(&image.pixels[static_cast<size_t>(row) * image.width + left], first,
                    sizeof(uint32_t) * static_cast<size_t>(right - left));
}

void rgb_frame(RgbImage& image, int x, int y, int width, int height, uint32_t rgb) {
    rgb_fill(image, x, y, width, 1, rgb);
    rgb_fill(image, x, y + height - 1, width, 1, rgb);
    rgb_fill(image, x, y, 1, height, rgb);
    rgb_fill(image, x + width - 1, y, 1, height, rgb);
}

namespace {

// Liang-Barsky: the part of the segment inside [left, right] x [top, bottom].
bool clip_segment(double left, double top, double right, double bottom, double& x1, double& y1,
                  double& x2, double& y2) {
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int side = 0; side < 4; ++side) {
        // The segment runs parallel to this side: it is either wholly beyond it or not limited by
        // it.
        if (p[side] == 0) {
            if (q[side] < 0) return false;
            continue;
        }
        const double t = q[side] / p[side];
        // A negative p means the segment enters across this side, which raises the start t0; a
        // positive one means it leaves, which lowers the end t1.
        if (p[side] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (!(t0 <= t1)) return false;
    // The far end goes first because it is computed from the x1 and y1 that the next lines move.
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = x1 + t0 * dx;
    y1 = y1 + t0 * dy;
    return true;
}

} // namespace

void rgb_line(RgbImage& image, const RgbClip& clip, double x1, double y1, double x2, double y2,
              uint32_t rgb) {
    const double left = std::max(clip.x, 0), top = std::max(clip.y, 0);
    // The margin keeps a clipped end off the exclusive edge: with a right edge of 100,
    // 99.999999999 truncates to column 99, where 100 would index past the row.
    const double right = std::min(clip.x + clip.width, image.width) - 1e-9;
    const double bottom = std::min(clip.y + clip.height, image.height) - 1e-9;
    if (!(left < right && top < bottom)) return;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    if (!clip_segment(left, top, right, bottom, x1, y1, x2, y2)) return;
    // Clipped, the ends lie on the image: step one pixel along the longer axis.
    const int steps = static_cast<int>(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1))) + 1;
    for (int n = 0; n <= steps; ++n) {
        // steps is at least 1, so a segment of no length still plots its pixel without dividing by
        // zero.
        const double t = static_cast<double>(n) / steps;
        const int x = static_cast<int>(x1 + (x2 - x1) * t),
                  y = static_cast<int>(y1 + (y2 - y1) * t);
        image.pixels[static_cast<size_t>(y) * image.width + x] = rgb;
    }
}

void rgb_blend(RgbImage& image, int x, int y, uint32_t rgb, int coverage) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || coverage <= 0) return;
    uint32_t& pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
    pixel = rgb_mix(pixel, rgb, static_cast<uint32_t>(std::min(coverage, 255)));
}
