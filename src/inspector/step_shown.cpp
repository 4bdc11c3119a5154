#include "step_shown.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "words.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr uint32_t axis_colour = 0x707888;
constexpr uint32_t legend_colour = 0xd0d4dc;

// Degrees in (-180, 180] from the real axis.
double degrees(double re, double im) { return std::atan2(im, re) * 180 / pi; }

// An arc about pixel (x, y) from the real axis through sweep degrees,
// counter-clockwise when positive, in segments of at most 3 degrees.
void arc(RgbImage& picture, const RgbClip& clip, double x, double y, double radius, double sweep,
         uint32_t rgb) {
    // A sweep of 90 degrees gives 31 segments of about 2.9 degrees, and a sweep of 0 still gives
    // one.
    const int segments = static_cast<int>(std::ceil(std::fabs(sweep) / 3)) + 1;
    double last_x = x + radius, last_y = y;
    for (int k = 1; k <= segments; ++k) {
        const double a = sweep * k / segments * pi / 180;
        // The sine is subtracted because rows grow downwards while positive angles turn
        // counter-clockwise.
        const double ax = x + radius * std::cos(a), ay = y - radius * std::sin(a);
        rgb_line(picture, clip, last_x, last_y, ax, ay, rgb);
        last_x = ax, last_y = ay;
    }
}

// Its head stops short of the ring that marks the newest point.
void arrow(RgbImage& picture, const RgbClip& clip, double x1, double y1, double x2, double y2,
           uint32_t rgb) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    // Written as a negation so that a NaN length is turned away along with those too short to show
    // a direction.
    if (!(length > 1)) return;
    // The unit vector points from the tip back to the tail, so adding it pulls the tip back, and
    // turning it gives the strokes of the head.
    const double ux = (x1 - x2) / length, uy = (y1 - y2) / length, head = std::fmin(8, length / 2);
    // A length of 12 gives strokes of 6 pixels and a tip 3 short of the point; a length of 100
    // gives 8 and 6.
    const double short_of = std::fmin(6, length / 4);
    x2 += ux * short_of, y2 += uy * short_of;
    rgb_line(picture, clip, x1, y1, x2, y2, rgb);
    // In radians, about 26 degrees to either side of the shaft.
    for (double turn : {-0.45, 0.45}) {
        const double hx = ux * std::cos(turn) - uy * std::sin(turn);
        const double hy = ux * std::sin(turn) + uy * std::cos(turn);
        rgb_line(picture, clip, x2, y2, x2 + head * hx, y2 + head * hy, rgb);
    }
}

} // namespace

StepParts step_parts(double z_re, double z_im, double next_re, double next_im, double c_re,
                     double c_im) {
    // The square is worked out afresh here, so adding c to it may differ from the stored next
    // point in the last bits.
    return {z_re, z_im, z_re * z_re - z_im * z_im, 2 * z_re * z_im, next_re, next_im, c_re, c_im};
}

void step_points(const StepParts& s, double re[4], double im[4]) {
    re[0] = 0, im[0] = 0;
    re[1] = s.z_re, im[1] = s.z_im;
    re[2] = s.square_re, im[2] = s.square_im;
    re[3] = s.next_re, im[3] = s.next_im;
}

namespace {

// Each part's numbers in two halves: the point, then its modulus and angle.
struct Legend {
    char point[3][64];
    char size[3][64];
};

Legend legend_of(const StepParts& s) {
    Legend l;
    const double modulus = std::hypot(s.z_re, s.z_im), theta = degrees(s.z_re, s.z_im);
    std::snprintf(l.point[0], sizeof l.point[0], "z_n    %+.6f %+.6fi", s.z_re, s.z_im);
    std::snprintf(l.size[0], sizeof l.size[0], "|z_n|   %.6f  arg   %8.3f deg", modulus, theta);
    std::snprintf(l.point[1], sizeof l.point[1], "z_n^2  %+.6f %+.6fi", s.square_re, s.square_im);
    std::snprintf(l.size[1], sizeof l.size[1], "|z_n|^2 %.6f  2 arg %8.3f deg", modulus * modulus,
                  2 * theta);
    // c as the title writes it
    std::snprintf(l.point[2], sizeof l.point[2], "+ c    %-20s",
                  words_complex(s.c_re, s.c_im).c_str());
    std::snprintf(l.size[2], sizeof l.size[2], "z_(n+1) %+.6f %+.6fi", s.next_re, s.next_im);
    return l;
}

// Room for a part's numbers on one line, its swatch and the margins: a
// typical line's, as the numbers' widths vary a little.
bool fits_one_line(const TextFont& font, int width) {
    return text_width(font, "z_n^2  +0.000000 +0.000000i  |z_n|^2 0.000000  2 arg  000.000 deg") +
               18 <=
           width;
}

} // namespace

int step_legend_height(const TextFont& font, int width) {
    return (fits_one_line(font, width) ? 3 : 6) * font.line_height + 8;
}

void step_draw(RgbImage& picture, const TextFont& font, const Projection& view, const RgbClip& clip,
               const StepParts& s) {
    const double ox = view.px(0), oy = view.py(0);
    const double theta = degrees(s.z_re, s.z_im);
    rgb_line(picture, clip, ox, oy, ox + step_square_arc + 10, oy, axis_colour);
    rgb_line(picture, clip, ox, oy, view.px(s.z_re), view.py(s.z_im), step_z_colour);
    arc(picture, clip, ox, oy, step_z_arc, theta, step_z_colour);
    rgb_line(picture, clip, ox, oy, view.px(s.square_re), view.py(s.square_im), step_square_colour);
    arc(picture, clip, ox, oy, step_square_arc, 2 * theta, step_square_colour);
    arrow(picture, clip, view.px(s.square_re), view.py(s.square_im), view.px(s.next_re),
          view.py(s.next_im), step_c_colour);

    // right-aligned, each after its part's swatch; in a narrow panel the
    // modulus and angle on a line of their own under the point
    const Legend legend = legend_of(s);
    const bool one_line = fits_one_line(font, clip.width);
    const uint32_t swatch[3] = {step_z_colour, step_square_colour, step_c_colour};
    int y = clip.y + clip.height - step_legend_height(font, clip.width) + 2;
    auto say = [&](const char* text, const uint32_t* colour) {
        const int x = clip.x + clip.width - 4 - text_width(font, text);
        if (colour) rgb_fill(picture, x - 14, y + font.line_height / 2 - 1, 10, 3, *colour);
        text_draw(picture, font, x, y, text, legend_colour);
        y += font.line_height;
    };
    for (int k = 0; k < 3; ++k) {
        if (one_line) {
            say((std::string(legend.point[k]) + "  " + legend.size[k]).c_str(), &swatch[k]);
        } else {
            say(legend.point[k], &swatch[k]);
            say(legend.size[k], nullptr);
        }
    }
}
