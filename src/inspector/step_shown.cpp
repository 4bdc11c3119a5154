/*
 * Turns one step of the orbit into line segments and three lines of text. step_parts computes the
 * square but takes the next point as given, step_points lists the four points a view has to hold,
 * and step_draw maps them through that view and draws them clipped. The legend shares the clip
 * rectangle, taking the bottom step_legend_height pixels, and is drawn last so that it lies over
 * the lines.
 */
#include "step_shown.h"

#include <cmath>
#include <cstdio>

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

// Two of the 8 extra pixels lie above the text and six below: a line height of 16 makes a band of
// 56.
int step_legend_height(const TextFont& font) { return 3 * font.line_height + 8; }

void step_draw(RgbImage& picture, const TextFont& font, const Projection& view, const RgbClip& clip,
               const StepParts& s) {
    const double ox = view.px(0), oy = view.py(0);
    const double theta = degrees(s.z_re, s.z_im);
    // The stretch of real axis from which both arcs start, ending 10 pixels beyond the outer one.
    rgb_line(picture, clip, ox, oy, ox + step_square_arc + 10, oy, axis_colour);
    rgb_line(picture, clip, ox, oy, view.px(s.z_re), view.py(s.z_im), step_z_colour);
    arc(picture, clip, ox, oy, step_z_arc, theta, step_z_colour);
    rgb_line(picture, clip, ox, oy, view.px(s.square_re), view.py(s.square_im), step_square_colour);
    // The doubled angle is not brought back into (-180, 180]: 120 degrees sweeps on to 240, so the
    // arc and the legend both show the doubling.
    arc(picture, clip, ox, oy, step_square_arc, 2 * theta, step_square_colour);
    arrow(picture, clip, view.px(s.square_re), view.py(s.square_im), view.px(s.next_re),
          view.py(s.next_im), step_c_colour);

    const double modulus = std::hypot(s.z_re, s.z_im);
    char line[3][96];
    std::snprintf(line[0], sizeof line[0], "z_n    %+.6f %+.6fi  |z_n|   %.6f  arg   %8.3f deg",
                  s.z_re, s.z_im, modulus, theta);
    std::snprintf(line[1], sizeof line[1], "z_n^2  %+.6f %+.6fi  |z_n|^2 %.6f  2 arg %8.3f deg",
                  s.square_re, s.square_im, modulus * modulus, 2 * theta);
    std::snprintf(line[2], sizeof line[2], "+ c    %+.6f %+.6fi  z_(n+1) %+.6f %+.6fi", s.c_re,
                  s.c_im, s.next_re, s.next_im);
    const uint32_t swatch[3] = {step_z_colour, step_square_colour, step_c_colour};
    int y = clip.y + clip.height - step_legend_height(font) + 2;
    for (int k = 0; k < 3; ++k, y += font.line_height) {
        // Each line is right-aligned by its own width, 4 pixels from the edge, with its swatch
        // ending 4 pixels before the text.
        const int x = clip.x + clip.width - 4 - text_width(font, line[k]);
        rgb_fill(picture, x - 14, y + font.line_height / 2 - 1, 10, 3, swatch[k]);
        text_draw(picture, font, x, y, line[k], legend_colour);
    }
}
