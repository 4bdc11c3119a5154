// The picture's layout on a backend's surface, shared by every backend.
#include <algorithm>
#include <cstdint>

#include "backend.h"

PictureRect letterbox(int width, int height) {
    int fit_width = std::min(width, height * 4 / 3);
    int fit_height = std::min(height, fit_width * 3 / 4);
    fit_width = std::min(fit_width, fit_height * 4 / 3);
    return PictureRect{(width - fit_width) / 2, (height - fit_height) / 2, fit_width, fit_height};
}

int nearest_source(int screen, int shown, int n) {
    return static_cast<int>((2 * int64_t{n} + 1) * screen / (2 * int64_t{shown}));
}

namespace {

// Rounds toward minus infinity, for points left of or above the picture.
int64_t floor_divide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int surface_to_axis(int screen, int shown, int n) {
    if (shown <= 0) return 0;
    return static_cast<int>(floor_divide((2 * int64_t{n} + 1) * screen, 2 * int64_t{shown}));
}

} // namespace

void surface_to_screen(const PictureRect& picture, int screen_width, int screen_height,
                       int surface_x, int surface_y, int* x, int* y) {
    *x = surface_to_axis(screen_width, picture.width, surface_x - picture.x);
    *y = surface_to_axis(screen_height, picture.height, surface_y - picture.y);
}
