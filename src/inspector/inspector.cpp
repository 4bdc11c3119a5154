#include "inspector.h"

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "nucleus.h"
#include "projection.h"
#include "step_shown.h"
#include "words.h"

#ifndef VELMIRAN_INSPECTOR_FONT
#define VELMIRAN_INSPECTOR_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
#endif
const char* const inspector_font_path = VELMIRAN_INSPECTOR_FONT;

namespace {

constexpr int font_pixels = 12; // the size the build without FreeType has compiled in
// A frame renders as much of the Julia set as fits in this: with threads, on
// a machine of a few cores, all of it, so that the picture keeps up with a
// drag; the calling thread alone needs a few frames.
constexpr double julia_frame_seconds = worker_threads ? 0.008 : 0.010;
constexpr int magnified_inset = 16; // between the panel's edge and the outermost point

constexpr uint32_t background = 0x14161c;
constexpr uint32_t frame_colour = 0x505868;
constexpr uint32_t text_colour = 0xd0d4dc;
constexpr uint32_t label_colour = 0x9098a8;
constexpr uint32_t old_point_colour = 0x7080a8;
constexpr uint32_t centre_colour = 0xffd24a;
constexpr const char* centre_words = "To the centre"; // the control beside the centre's numbers

// The side the panels keep: an inspector never opened has no layout, and
// renders nothing at this size.
int panel_side(const JuliaProgress& panel) {
    return panel.image.size ? panel.image.size : julia_size;
}

// The part of band outside the panel, in the background.
void fill_around(RgbImage& picture, const RgbClip& band, const RgbClip& panel) {
    const int bottom = band.y + band.height, panel_bottom = panel.y + panel.height;
    rgb_fill(picture, band.x, band.y, band.width, panel.y - band.y, background);
    rgb_fill(picture, band.x, panel.y, panel.x - band.x, panel.height, background);
    rgb_fill(picture, panel.x + panel.width, panel.y, band.x + band.width - panel.x - panel.width,
             panel.height, background);
    rgb_fill(picture, band.x, panel_bottom, band.width, bottom - panel_bottom, background);
}

int samples_kept(const Inspector& in) {
    return static_cast<int>(std::min<uint64_t>(in.kept, inspector_history));
}

// A ring with a dark edge, readable on any shade, inside clip.
void mark_point(RgbImage& picture, const RgbClip& clip, double x, double y, uint32_t rgb) {
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const double r = std::hypot(dx, dy);
            const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (px < clip.x || px >= clip.x + clip.width || py < clip.y ||
                py >= clip.y + clip.height)
                continue;
            if (r >= 2.5 && r < 4.5) rgb_blend(picture, px, py, rgb, 255);
            else if ((r >= 1.5 && r < 2.5) || (r >= 4.5 && r < 5.5))
                rgb_blend(picture, px, py, 0, 160);
        }
}

// A cross with a dark edge, for the centre of c's component, inside clip.
void mark_centre(RgbImage& picture, const RgbClip& clip, double x, double y, uint32_t rgb) {
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (px < clip.x || px >= clip.x + clip.width || py < clip.y ||
                py >= clip.y + clip.height)
                continue;
            // arms two pixels wide, from -5 to 6, edged by one pixel
            const int along = std::max(std::abs(2 * dx - 1), std::abs(2 * dy - 1)),
                      across = std::min(std::abs(2 * dx - 1), std::abs(2 * dy - 1));
            if (across <= 1 && along <= 11) rgb_blend(picture, px, py, rgb, 255);
            else if (across <= 3 && along <= 13) rgb_blend(picture, px, py, 0, 190);
        }
}

// Grows box to hold the pixel at (x, y) with around pixels about it, inside clip.
void hold(RgbClip& box, const RgbClip& clip, double x, double y, int around) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const int left =
        static_cast<int>(std::clamp(x, double(clip.x), double(clip.x + clip.width - 1))) - around;
    const int top =
        static_cast<int>(std::clamp(y, double(clip.y), double(clip.y + clip.height - 1))) - around;
    const int right = std::max(box.x + box.width, left + 2 * around + 1);
    const int bottom = std::max(box.y + box.height, top + 2 * around + 1);
    box.x = box.width ? std::min(box.x, left) : left;
    box.y = box.height ? std::min(box.y, top) : top;
    box.width = right - box.x;
    box.height = bottom - box.y;
}

// The last trail segments in the trail's colours, oldest first so that the
// younger ones lie on top, and the newest point marked. Returns a rectangle
// that holds all it drew: the segments' ends clamped into clip hold the
// segments' visible parts.
RgbClip draw_trail(Inspector& in, const Projection& view, const RgbClip& clip) {
    RgbClip box{0, 0, 0, 0};
    const int kept = samples_kept(in);
    if (kept == 0) return box;
    // The oldest of the sixteen segments is the one the program erases.
    for (int age = std::min(kept - 1, inspector_trail - 1) - 1; age >= 0; --age) {
        const OrbitPoint &from = inspector_point(in, age + 1), &to = inspector_point(in, age);
        const double x1 = view.px(from.re), y1 = view.py(from.im), x2 = view.px(to.re),
                     y2 = view.py(to.im);
        rgb_line(in.picture, clip, x1, y1, x2, y2, in.trail_rgb[inspector_trail - 1 - age]);
        if (std::isfinite(x1 + y1 + x2 + y2)) {
            hold(box, clip, x1, y1, 1);
            hold(box, clip, x2, y2, 1);
        }
    }
    const OrbitPoint& now = inspector_point(in, 0);
    const double x = view.px(now.re), y = view.py(now.im);
    if (x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height) {
        mark_point(in.picture, clip, x, y, in.trail_rgb[inspector_trail - 1]);
        hold(box, clip, x, y, 7);
    }
    return box;
}

// The Julia set under the trail: all of it when it changed, else only where
// the last trail was. True when it was drawn whole.
bool draw_julia(Inspector& in) {
    const JuliaImage& julia = in.julia.image;
    const bool same = in.drawn_block == in.julia.block && in.drawn_done == in.julia.done &&
                      in.drawn_c_re == julia.c_re && in.drawn_c_im == julia.c_im;
    const RgbClip panel = in.layout.julia;
    const RgbClip redo = same ? in.trail_box : panel;
    const int left = std::max(redo.x, panel.x),
              right = std::min(redo.x + redo.width, panel.x + panel.width);
    for (int y = std::max(redo.y, panel.y);
         y < std::min(redo.y + redo.height, panel.y + panel.height); ++y)
        std::copy_n(&julia.rgb[static_cast<size_t>(y - panel.y) * julia.size + (left - panel.x)],
                    std::max(right - left, 0),
                    &in.picture.pixels[static_cast<size_t>(y) * in.picture.width + left]);
    in.drawn_block = in.julia.block;
    in.drawn_done = in.julia.done;
    in.drawn_c_re = julia.c_re;
    in.drawn_c_im = julia.c_im;
    const double scale = julia.size / (2 * julia_extent);
    const Projection view{panel.x + julia.size / 2.0, panel.y + julia.size / 2.0, 0, 0, scale};
    const RgbClip last_trail = in.trail_box;
    in.trail_box = draw_trail(in, view, panel);
    in.changed_parts[0] = last_trail;
    in.changed_parts[1] = in.trail_box;
    return !same;
}

void julia_caption(char* caption, size_t size, bool refining) {
    std::snprintf(caption, size, "Julia set of c over [-%g, %g] x [-%g, %g]i, %d iterations%s",
                  julia_extent, julia_extent, julia_extent, julia_extent, julia_iterations,
                  refining ? ", refining" : "");
}

void draw_caption(Inspector& in) {
    char caption[128];
    julia_caption(caption, sizeof caption, !julia_whole(in.julia));
    text_draw_wrapped(in.picture, in.font, in.layout.julia.x, in.layout.julia_caption_y,
                      in.layout.julia_caption_width, caption, label_colour);
}

// Text with a dark box under it, readable on any shade.
void label_on_box(Inspector& in, int x, int y, const char* text) {
    const int w = text_width(in.font, text) + 6, h = in.font.line_height + 2;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) rgb_blend(in.picture, px, py, 0, 190);
    text_draw(in.picture, in.font, x + 3, y + 1, text, text_colour);
}

// The longest of 1, 2 and 5 times a power of ten that is at most most.
double round_length(double most) {
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (double m : {5.0, 2.0}) {
        if (m * power <= most) return m * power;
    }
    return power;
}

// The period beside c's mark: of the hyperbolic component c lies in, where
// the orbit is attracted to a cycle, or of the parabolic cycle at a root.
uint64_t labelled_period(const InspectorReading& r) {
    const bool named =
        r.cycle.kind == CycleKind::attracting || r.cycle.kind == CycleKind::parabolic;
    return r.fed && r.cycle_known && named ? r.cycle.period : 0;
}

// The picture pixel of plane point re + im i on the panel.
double plane_px(const Inspector& in, double re) {
    return in.layout.plane.x + (re - in.plane.image.left) / in.plane.image.step;
}
double plane_py(const Inspector& in, double im) {
    return in.layout.plane.y + (in.plane.image.top - im) / in.plane.image.step;
}

// The parameter plane with c marked, the period of its component beside it
// and a scale bar; drawn again only when one of them changed. True then.
bool draw_plane(Inspector& in, const InspectorReading& r) {
    const JuliaImage& plane = in.plane.image;
    const uint64_t period = labelled_period(r);
    const bool parabolic = period && r.cycle.kind == CycleKind::parabolic;
    const bool same = in.drawn_plane_block == in.plane.block &&
                      in.drawn_plane_done == in.plane.done && in.drawn_plane_c_re == in.c_re &&
                      in.drawn_plane_c_im == in.c_im && in.drawn_plane_period == period &&
                      in.drawn_plane_parabolic == parabolic && in.drawn_plane_left == plane.left &&
                      in.drawn_plane_top == plane.top && in.drawn_plane_step == plane.step &&
                      in.drawn_plane_c_step == in.c_step;
    if (same) return false;
    in.drawn_plane_block = in.plane.block;
    in.drawn_plane_done = in.plane.done;
    in.drawn_plane_c_re = in.c_re;
    in.drawn_plane_c_im = in.c_im;
    in.drawn_plane_period = period;
    in.drawn_plane_parabolic = parabolic;
    in.drawn_plane_left = plane.left;
    in.drawn_plane_top = plane.top;
    in.drawn_plane_step = plane.step;
    in.drawn_plane_c_step = in.c_step;
    const RgbClip& band = in.layout.plane_band;
    rgb_fill(in.picture, band.x, band.y, band.width, band.height, background);
    const RgbClip panel = in.layout.plane;
    for (int y = 0; y < plane.size; ++y)
        std::copy_n(
            &plane.rgb[static_cast<size_t>(y) * plane.size], plane.size,
            &in.picture.pixels[static_cast<size_t>(y + panel.y) * in.picture.width + panel.x]);
    if (r.centre_known)
        mark_centre(in.picture, panel, plane_px(in, r.centre_re), plane_py(in, r.centre_im),
                    centre_colour);
    if (in.fed) {
        const double x = plane_px(in, in.c_re), y = plane_py(in, in.c_im);
        if (x >= panel.x && x < panel.x + panel.width && y >= panel.y &&
            y < panel.y + panel.height) {
            mark_point(in.picture, panel, x, y, 0xFFFFFF);
            if (period) {
                char text[64];
                if (parabolic)
                    std::snprintf(text, sizeof text,
                                  "period %" PRIu64 ", parabolic, %" PRIu64 "/%" PRIu64, period,
                                  r.cycle.rotation, r.cycle.rotation_of);
                else std::snprintf(text, sizeof text, "period %" PRIu64, period);
                // right of the mark, or left of it near the panel's right edge
                const int w = text_width(in.font, text) + 6;
                // (never past its left edge, over the Julia set, in a small panel)
                const int lx = x + 10 + w < panel.x + panel.width ? static_cast<int>(x) + 10
                                                                  : static_cast<int>(x) - 10 - w;
                label_on_box(in, std::max(lx, panel.x),
                             static_cast<int>(y) - in.font.line_height / 2 - 1, text);
            }
        }
    }
    // pointing puts c on the program's grid, which a pixel this small is finer than
    if (in.c_step > 0 && plane.step < in.c_step) {
        char note[96];
        std::snprintf(note, sizeof note,
                      "finer than c's step, %s: c moves on its grid (/ halves it)",
                      words_exact(in.c_step).c_str());
        label_on_box(in, panel.x + 6, panel.y + 6, note);
    }
    // a scale bar of a round length, about a fifth of the panel, bottom left
    const double width = plane.step * plane.size, length = round_length(width / 5);
    const int bar = static_cast<int>(std::lround(length / plane.step));
    const int bx = panel.x + 12, by = panel.y + plane.size - 14;
    rgb_fill(in.picture, bx - 1, by - 5, bar + 2, 8, 0x000000);
    rgb_fill(in.picture, bx, by, bar, 2, 0xFFFFFF);
    rgb_fill(in.picture, bx, by - 4, 1, 6, 0xFFFFFF);
    rgb_fill(in.picture, bx + bar - 1, by - 4, 1, 6, 0xFFFFFF);
    char text[128];
    std::snprintf(text, sizeof text, "%g", length);
    label_on_box(in, bx, by - 8 - in.font.line_height, text);
    // to a tenth of a pixel's side
    std::snprintf(
        text, sizeof text, "parameter plane about %s, %.3g wide%s",
        words_complex_rounded(plane.left + width / 2, plane.top - width / 2, plane.step * 10)
            .c_str(),
        width, julia_whole(in.plane) ? "" : ", refining");
    text_draw_wrapped(in.picture, in.font, panel.x, in.layout.plane_caption_y,
                      in.layout.plane_caption_width, text, label_colour);
    return true;
}

// The magnified panel's projection: the points kept, and the step shown if
// any, scaled to fill it above band rows. False when none is finite.
bool magnified_view(const Inspector& in, const StepParts* step, int band, Projection* view) {
    const int shown = samples_kept(in);
    double low_re = INFINITY, high_re = -INFINITY, low_im = INFINITY, high_im = -INFINITY;
    for (int k = 0; k < shown; ++k) {
        const OrbitPoint& z = inspector_point(in, k);
        if (!std::isfinite(z.re) || !std::isfinite(z.im)) continue;
        low_re = std::min(low_re, z.re);
        high_re = std::max(high_re, z.re);
        low_im = std::min(low_im, z.im);
        high_im = std::max(high_im, z.im);
    }
    if (!(low_re <= high_re)) return false;
    if (step) {
        double re[4], im[4];
        step_points(*step, re, im);
        for (int k = 0; k < 4; ++k) {
            if (!std::isfinite(re[k]) || !std::isfinite(im[k])) continue;
            low_re = std::min(low_re, re[k]), high_re = std::max(high_re, re[k]);
            low_im = std::min(low_im, im[k]), high_im = std::max(high_im, im[k]);
        }
    }
    const double re0 = low_re / 2 + high_re / 2, im0 = low_im / 2 + high_im / 2;
    // a single point still gets a view: a few units of its last bit across,
    // or 1e-12 about 0
    const double least = std::max(std::max(std::fabs(re0), std::fabs(im0)) * 1e-14, 1e-12);
    const RgbClip& panel = in.layout.magnified;
    const int w = panel.width, h = panel.height;
    const double scale =
        std::min((w - 2 * magnified_inset) / std::max(high_re - low_re, least),
                 (h - band - 2 * magnified_inset) / std::max(high_im - low_im, least));
    *view = Projection{panel.x + w / 2.0, panel.y + (h - band) / 2.0, re0, im0, scale};
    return true;
}

// The points older than the trail, small and dim.
void draw_old_points(Inspector& in, const Projection& view, const RgbClip& clip) {
    for (int k = samples_kept(in) - 1; k >= inspector_trail; --k) {
        const OrbitPoint& z = inspector_point(in, k);
        const double px = view.px(z.re), py = view.py(z.im);
        if (px >= clip.x && px < clip.x + clip.width && py >= clip.y && py < clip.y + clip.height)
            rgb_fill(in.picture, static_cast<int>(px) - 1, static_cast<int>(py) - 1, 3, 3,
                     old_point_colour);
    }
}

// The double orbit's newest moves since it parted, at the same steps as the
// program's trail, in its colours half faded into the background. True when
// it drew them.
bool draw_double_trail(Inspector& in, const Projection& view, const RgbClip& clip) {
    const DoubleOrbit& d = in.double_orbit;
    if (!d.parted || d.n != in.newest_n || d.n == d.part_step) return false;
    // back on the program's points (an attracting cycle): nothing to tell apart
    const OrbitPoint& now = inspector_point(in, 0);
    if (d.z_re == now.re && d.z_im == now.im) return false;
    const uint64_t since = d.n - d.part_step; // moves drawn from the step it parted at
    const int moves = static_cast<int>(std::min<uint64_t>(since, inspector_trail - 1));
    for (int age = moves - 1; age >= 0; --age) {
        const uint64_t from = d.n - static_cast<uint64_t>(age) - 1, to = from + 1;
        const uint32_t rgb = rgb_mix(background, in.trail_rgb[inspector_trail - 1 - age], 110);
        rgb_line(in.picture, clip, view.px(d.trail_re[from % double_orbit_trail]),
                 view.py(d.trail_im[from % double_orbit_trail]),
                 view.px(d.trail_re[to % double_orbit_trail]),
                 view.py(d.trail_im[to % double_orbit_trail]), rgb);
    }
    return true;
}

// The plane's coordinates of the panel's edges, and what it holds.
void draw_magnified_edges(Inspector& in, const Projection& view, bool with_double) {
    const RgbClip& panel = in.layout.magnified;
    const int x = panel.x, y = panel.y, w = panel.width, h = panel.height;
    const double left = view.re0 - (w / 2.0) / view.scale,
                 right = view.re0 + (w / 2.0) / view.scale;
    const double top = view.im0 + (view.y0 - y) / view.scale,
                 bottom = view.im0 - (y + h - view.y0) / view.scale;
    const int below = y + h + 2;
    std::string label = words_rounded(left, right - left);
    text_draw(in.picture, in.font, x, below, label.c_str(), label_colour);
    label = words_rounded(right, right - left);
    text_draw(in.picture, in.font, x + w - text_width(in.font, label.c_str()), below, label.c_str(),
              label_colour);
    label = words_rounded(top, top - bottom) + "i";
    text_draw(in.picture, in.font, x + 4, y + 3, label.c_str(), label_colour);
    label = words_rounded(bottom, top - bottom) + "i";
    text_draw(in.picture, in.font, x + 4, y + h - 3 - in.font.line_height, label.c_str(),
              label_colour);
    const int kept = samples_kept(in);
    label = kept == 1 ? "the last point" : "the last " + std::to_string(kept) + " points";
    if (with_double) label += " (faded: in double)";
    // on a line of its own under a narrow panel, clear of the edges' coordinates
    const int held_below = below + (in.layout.label_lines - 1) * in.font.line_height;
    text_draw(in.picture, in.font, x + (w - text_width(in.font, label.c_str())) / 2, held_below,
              label.c_str(), label_colour);
}

// The orbit magnified, in layers from the bottom up: the old points, the
// double orbit's trail, the program's trail, the step shown while the orbit
// moves slowly, the edges' coordinates.
void draw_magnified(Inspector& in) {
    const RgbClip& panel = in.layout.magnified;
    rgb_frame(in.picture, panel.x, panel.y, panel.width, panel.height, frame_colour);
    // the step's numbers where they leave the orbit room above them, and the
    // edges' coordinates their lines
    const int legend = step_legend_height(in.font, panel.width - 2);
    const bool show_step =
        in.slow && samples_kept(in) >= 2 && panel.height - legend >= 4 * in.font.line_height;
    StepParts step{};
    if (show_step) {
        const OrbitPoint &z = inspector_point(in, 1), &next = inspector_point(in, 0);
        step = step_parts(z.re, z.im, next.re, next.im, in.c_re, in.c_im);
    }
    const int band = show_step ? legend : 0;
    Projection view{};
    if (!magnified_view(in, show_step ? &step : nullptr, band, &view)) return;
    const RgbClip clip{panel.x + 1, panel.y + 1, panel.width - 2, panel.height - 2};
    draw_old_points(in, view, clip);
    const bool with_double = draw_double_trail(in, view, clip);
    draw_trail(in, view, clip);
    if (show_step) step_draw(in.picture, in.font, view, clip, step);
    draw_magnified_edges(in, view, with_double);
}

// v as stored, after a blank where a minus sign would go.
std::string signed_column(double v) { return (std::signbit(v + 0.0) ? "" : " ") + words_exact(v); }

// A row of the numbers' table: z_n exactly as stored, the signs in a column
// of their own; |z_n| to 12 in the full table.
void table_row(char* text, size_t size, uint64_t n, double re, double im, InspectorTable table) {
    const std::string re_text = signed_column(re), im_text = signed_column(im);
    if (table == InspectorTable::full)
        std::snprintf(text, size, "  %10" PRIu64 "  %-24s%-24s%.12g", n, re_text.c_str(),
                      im_text.c_str(), std::hypot(re, im));
    else if (table == InspectorTable::narrow)
        std::snprintf(text, size, "  %10" PRIu64 "  %-24s%s", n, re_text.c_str(), im_text.c_str());
    else std::snprintf(text, size, "%7" PRIu64 " %-21s%s", n, re_text.c_str(), im_text.c_str());
}

void table_head(char* text, size_t size, InspectorTable table) {
    if (table == InspectorTable::full)
        std::snprintf(text, size, "  %10s  %-24s%-24s%s", "n", "re z_n", "im z_n", "|z_n|");
    else if (table == InspectorTable::narrow)
        std::snprintf(text, size, "  %10s  %-24s%s", "n", "re z_n", "im z_n");
    else std::snprintf(text, size, "%7s %-21s%s", "n", "re z_n", "im z_n");
}

void draw_numbers(Inspector& in, const InspectorReading& r) {
    const int x = in.layout.numbers_x, line = in.font.line_height;
    const InspectorTable table = in.layout.table;
    int y = in.layout.numbers_y;
    char text[160];
    // a line wider than the column wraps; the table's rows fit it
    auto say = [&](uint32_t rgb) {
        const int lines =
            text_draw_wrapped(in.picture, in.font, x, y, in.layout.numbers_width, text, rgb);
        y += line * std::max(lines, 1);
    };
    auto say_row = [&](uint32_t rgb) {
        text_draw(in.picture, in.font, x, y, text, rgb);
        y += line;
    };
    if (!r.fed) {
        std::snprintf(text, sizeof text, "no orbit yet");
        say(text_colour);
        return;
    }
    std::snprintf(text, sizeof text, "c = %s, step %" PRIu64, words_complex(r.c_re, r.c_im).c_str(),
                  r.step);
    say(text_colour);
    table_head(text, sizeof text, table);
    say_row(label_colour);
    const int rows = std::min(samples_kept(in), inspector_trail);
    for (int k = rows - 1; k >= 0; --k) {
        const OrbitPoint& z = inspector_point(in, k);
        rgb_fill(in.picture, x, y + line / 2 - 4, 8, 8, in.trail_rgb[inspector_trail - 1 - k]);
        rgb_frame(in.picture, x, y + line / 2 - 4, 8, 8, frame_colour);
        table_row(text, sizeof text, in.newest_n - static_cast<uint64_t>(k), z.re, z.im, table);
        say_row(text_colour);
    }
    y += (inspector_trail - rows) * line;
    if (r.escaped) std::snprintf(text, sizeof text, "escape: at step %" PRIu64, r.escape_step);
    else std::snprintf(text, sizeof text, "escape: none so far");
    say(text_colour);
    inspector_cycle_text(r, text, sizeof text);
    say(text_colour);
    // a line each whether or not they hold anything, so that the rest stays put
    if (inspector_multiplier_text(r, text, sizeof text)) say(text_colour);
    else y += line;
    in.centre_control = RgbClip{0, 0, 0, 0};
    if (r.centre_known) {
        // the control first, where a narrow panel does not cut it off
        in.centre_control = RgbClip{x, y, text_width(in.font, centre_words) + 6, line};
        rgb_fill(in.picture, x, y, in.centre_control.width, in.centre_control.height, frame_colour);
        text_draw(in.picture, in.font, x + 3, y, centre_words, text_colour);
        std::snprintf(text, sizeof text, "of its component: %s",
                      words_complex(r.centre_re, r.centre_im).c_str());
        text_draw(in.picture, in.font, x + in.centre_control.width + 6, y, text, text_colour);
        y += line;
    } else {
        y += line;
    }
    if (r.double_known) {
        inspector_double_text(r, text, sizeof text);
        say(text_colour);
    }
}

// What changes from frame to frame is the trail over the Julia set and the
// row below the panels; the Julia set is drawn again only with a new
// picture, the parameter plane with a new picture, c or period.
void draw(Inspector& in) {
    const InspectorReading r = inspector_read(in);
    const RgbClip bottom = in.layout.lower;
    rgb_fill(in.picture, bottom.x, bottom.y, bottom.width, bottom.height, background);
    const bool plane_drawn = draw_plane(in, r);
    if (draw_julia(in)) {
        fill_around(in.picture, in.layout.julia_band, in.layout.julia);
        draw_caption(in);
        in.changed_count = 0;
    } else {
        in.changed_count = plane_drawn ? 4 : 3;
    }
    in.changed_parts[2] = bottom;
    in.changed_parts[3] = in.layout.plane_band;
    draw_magnified(in);
    draw_numbers(in, r);
}

// What the layout needs of the text: the widest lines the numbers and the captions write.
InspectorTextSizes text_sizes(const TextFont& font) {
    InspectorTextSizes sizes{};
    sizes.line_height = font.line_height;
    char text[160];
    // the widest numbers fill the wider tables' columns; the tight one, for a
    // phone, holds the usual ones (an exponent's z_n runs past its column)
    const double widest = -1.2345678901234567e-300, usual = -0.16518114383504065;
    for (const InspectorTable table : {InspectorTable::full, InspectorTable::narrow}) {
        table_row(text, sizeof text, 9999999999, widest, widest, table);
        sizes.table_width[static_cast<int>(table)] = text_width(font, text);
    }
    table_row(text, sizeof text, 9999999, usual, usual, InspectorTable::tight);
    sizes.table_width[static_cast<int>(InspectorTable::tight)] = text_width(font, text);
    julia_caption(text, sizeof text, true);
    sizes.caption_width = text_width(font, text);
    return sizes;
}

// The picture at the inspector's size, laid out, all of it to be drawn: a
// panel of another size is rendered afresh.
void lay_out(Inspector& in) {
    in.layout = inspector_layout(in.width, in.height, text_sizes(in.font));
    rgb_resize(in.picture, in.width, in.height);
    if (in.julia.image.size != in.layout.julia.width)
        julia_start(in.julia, in.julia.image.c_re, in.julia.image.c_im, in.layout.julia.width);
    if (in.plane.image.size != in.layout.plane.width)
        parameter_start(in.plane, in.plane_re, in.plane_im, in.plane_width, in.layout.plane.width);
    in.drawn_block = in.drawn_plane_block = -1;
    in.trail_box = RgbClip{0, 0, 0, 0};
    in.changed = true;
}

double plane_width_at(const Inspector& in, int zoom) {
    return in.plane_frame_width * std::pow(2.0, -0.5 * zoom);
}

// The view from c, the offset and the zoom, rendered afresh.
void place_plane(Inspector& in) {
    in.plane_width = plane_width_at(in, in.plane_zoom);
    in.plane_re = in.c_re + in.plane_offset_re * in.plane_width;
    in.plane_im = in.c_im + in.plane_offset_im * in.plane_width;
    parameter_start(in.plane, in.plane_re, in.plane_im, in.plane_width, panel_side(in.plane));
}

// The view of the parameter plane: the screen's frame at the first restart
// that brings it, then wherever c leads: it stays put while c is in it, and
// centres on a c that leaves it.
void frame_plane(Inspector& in, const OrbitSample& s) {
    const double half = in.plane_width / 2;
    int zoom = 0; // asked for before the frame came
    if (s.plot && !in.plane_framed) {
        const PlotMapping& m = *s.plot;
        in.plane_framed = true;
        std::swap(zoom, in.plane_zoom);
        in.plane_frame_width = (m.x2 - m.x1) / static_cast<double>(m.across);
        in.plane_offset_re =
            (((m.x1 + m.x2) / 2.0 - m.midx) / m.across - s.c_re) / in.plane_frame_width;
        in.plane_offset_im =
            ((m.midy - (m.y1 + m.y2) / 2.0) / m.diff - s.c_im) / in.plane_frame_width;
    } else if (std::fabs(s.c_re - in.plane_re) > half || std::fabs(s.c_im - in.plane_im) > half) {
        in.plane_offset_re = in.plane_offset_im = 0;
    } else {
        if (s.c_re == in.c_re && s.c_im == in.c_im) return;
        in.plane_offset_re = (in.plane_re - s.c_re) / in.plane_width;
        in.plane_offset_im = (in.plane_im - s.c_im) / in.plane_width;
        in.c_re = s.c_re;
        in.c_im = s.c_im;
        return; // the same view
    }
    in.c_re = s.c_re;
    in.c_im = s.c_im;
    place_plane(in);
    if (zoom) inspector_zoom(in, zoom);
}

// The double orbit's steps still to run: up to the program's newest step,
// or, once the exact orbit has escaped, on to its own escape.
uint64_t double_target(const Inspector& in) {
    return in.escaped ? in.escape_step + double_orbit_run_on : in.newest_n;
}

// Steps of the double orbit a frame: a fraction of a millisecond.
constexpr uint64_t double_steps_a_frame = 200000;

// True when the double orbit has steps to run that the exact one does not give it.
bool double_due(const Inspector& in) {
    const DoubleOrbit& d = in.double_orbit;
    return d.started && !d.escaped && (d.parted || in.escaped) && d.n < double_target(in);
}

bool run_double(Inspector& in, uint64_t steps) {
    if (!double_due(in)) return false;
    double_orbit_run(in.double_orbit, double_target(in), steps);
    return true;
}

} // namespace

bool inspector_open(Inspector& in, std::string* error, const char* font_path) {
    if (!text_load(in.font, font_path, font_pixels, error)) return false;
    if (!in.pool) in.pool = std::make_unique<WorkerPool>();
    julia_start(in.julia, 0, 0);
    parameter_start(in.plane, in.plane_re, in.plane_im, in.plane_width);
    lay_out(in);
    return true;
}

void inspector_resize(Inspector& in, int width, int height) {
    assert(inspector_size_fits(width, height));
    in.width = width;
    in.height = height;
    if (inspector_is_open(in)) lay_out(in);
}

bool inspector_is_open(const Inspector& in) { return in.pool != nullptr; }

void inspector_set_colours(Inspector& in, const int16_t* colours_by_age, const uint32_t* palette,
                           int colours) {
    for (int age = 0; age < inspector_trail; ++age) {
        const uint32_t rgb = palette[colours_by_age[age] & (colours - 1)];
        in.changed |= in.trail_rgb[age] != rgb;
        in.trail_rgb[age] = rgb;
    }
}

const OrbitPoint& inspector_point(const Inspector& in, int k) {
    return in.history[(in.kept - 1 - static_cast<uint64_t>(k)) % inspector_history];
}

void inspector_feed(Inspector& in, const OrbitSample& s) {
    in.changed = true;
    in.slow = orbit_tap_slow;
    // A step missed (the inspector came late) starts the history afresh too.
    const bool next = in.escaped || in.kept == 0 || s.n == in.newest_n + 1;
    if (!in.fed || s.n == 0 || s.restart != in.restart || !next) {
        in.fed = true;
        in.restart = s.restart;
        in.kept = 0;
        in.escaped = false;
        in.cycle = CycleSearch{};
        in.double_orbit = DoubleOrbit{};
        if (s.n == 0 && s.plot) double_orbit_start(in.double_orbit, *s.plot, s.c_re, s.c_im);
        if (s.plot && s.plot->c_step > 0) in.c_step = s.plot->c_step;
        frame_plane(in, s);
        if (s.c_re != in.julia.image.c_re || s.c_im != in.julia.image.c_im)
            julia_start(in.julia, s.c_re, s.c_im, panel_side(in.julia));
    }
    in.step = s.n;
    // After an escape the program leaves z where it went out.
    if (in.escaped) return;
    in.history[in.kept++ % inspector_history] = OrbitPoint{s.z_re, s.z_im};
    in.newest_n = s.n;
    if (s.n > 0) double_orbit_follow(in.double_orbit, s.z_re, s.z_im, s.column, s.row);
    if (s.escaped) {
        in.escaped = true;
        in.escape_step = s.n;
        return;
    }
    cycle_step(in.cycle, s.z_re, s.z_im);
}

InspectorReading inspector_read(const Inspector& in) {
    InspectorReading r{};
    r.plane_re = in.plane_re;
    r.plane_im = in.plane_im;
    r.plane_width = in.plane_width;
    r.fed = in.fed;
    if (!in.fed) return r;
    r.c_re = in.c_re;
    r.c_im = in.c_im;
    r.step = in.step;
    r.escaped = in.escaped;
    r.escape_step = in.escape_step;
    if (!in.escaped) {
        r.cycle_known = cycle_found(in.cycle, &r.cycle);
        if (!r.cycle_known) {
            CyclePoint points[inspector_history];
            const int kept = samples_kept(in);
            for (int k = 0; k < kept; ++k) {
                const OrbitPoint& z = inspector_point(in, kept - 1 - k);
                points[k] = {z.re, z.im};
            }
            r.cycle_known = cycle_estimate(points, kept, in.newest_n, &r.cycle);
        }
        if (r.cycle_known) {
            const OrbitPoint& newest = inspector_point(in, 0);
            cycle_name(&r.cycle, {newest.re, newest.im}, in.c_re, in.c_im);
        }
        if (r.cycle_known && r.cycle.kind == CycleKind::attracting)
            r.centre_known =
                nucleus_find(in.c_re, in.c_im, r.cycle.period, &r.centre_re, &r.centre_im);
    }
    const DoubleOrbit& d = in.double_orbit;
    r.double_known = d.started;
    r.parted = d.parted;
    r.part_step = d.part_step;
    r.part_by = d.part_by;
    r.double_escaped = d.escaped;
    r.double_escape_step = d.escape_step;
    r.double_step = d.n;
    r.apart_known = d.started && d.n == in.newest_n && in.kept > 0;
    if (r.apart_known) {
        const OrbitPoint& z = inspector_point(in, 0);
        r.apart = std::hypot(z.re - d.z_re, z.im - d.z_im);
    }
    return r;
}

bool inspector_update(Inspector& in, uint64_t (*now_ns)()) {
    // The Julia set first, then the parameter plane in what is left of the
    // frame's time; a plane not yet begun shows its first pass at once.
    const uint64_t start = now_ns();
    bool refined = julia_refine(in.julia, *in.pool, julia_frame_seconds, now_ns);
    const double left = julia_frame_seconds - static_cast<double>(now_ns() - start) / 1e9;
    if (left > 0 || in.plane.block == 0)
        refined |= julia_refine(in.plane, *in.pool, std::max(left, 1e-9), now_ns);
    in.changed |= run_double(in, double_steps_a_frame);
    if (!refined && !in.changed) return false;
    draw(in);
    // a double orbit still running on, or a plane still refining, wants
    // more frames, as a change does
    in.changed = double_due(in) || !julia_whole(in.plane);
    return true;
}

void inspector_zoom(Inspector& in, int steps) {
    const double least = 1e-13 * std::max({1.0, std::fabs(in.c_re), std::fabs(in.c_im)});
    int zoom = in.plane_zoom;
    for (; steps > 0 && plane_width_at(in, zoom + 1) >= least; --steps) ++zoom;
    for (; steps < 0 && plane_width_at(in, zoom - 1) <= 16; ++steps) --zoom;
    if (zoom == in.plane_zoom) return;
    in.plane_zoom = zoom;
    place_plane(in);
    in.changed = true;
}

void inspector_set_zoom(Inspector& in, int zoom) {
    // before the first restart there is no c to zoom about, nor a frame
    if (!in.plane_framed) {
        in.plane_zoom = zoom;
        return;
    }
    inspector_zoom(in, zoom - in.plane_zoom);
}

void inspector_run_on(Inspector& in) {
    while (run_double(in, double_steps_a_frame)) {
    }
}

bool inspector_on_plane(const Inspector& in, int x, int y) {
    const RgbClip& p = in.layout.plane;
    return x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
}

bool inspector_on_centre_control(const Inspector& in, int x, int y) {
    const RgbClip& box = in.centre_control;
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

bool inspector_plane_point(const Inspector& in, int x, int y, double* re, double* im) {
    if (!inspector_on_plane(in, x, y)) return false;
    const JuliaImage& plane = in.plane.image;
    *re = plane.left + (x - in.layout.plane.x + 0.5) * plane.step;
    *im = plane.top - (y - in.layout.plane.y + 0.5) * plane.step;
    if (in.c_step > 0) {
        // as the program's pointer puts c on its grid; + 0.0: no -0
        *re = std::nearbyint(*re / in.c_step) * in.c_step + 0.0;
        *im = std::nearbyint(*im / in.c_step) * in.c_step + 0.0;
    }
    return true;
}

void inspector_settle(Inspector& in) {
    while (julia_refine(in.julia, *in.pool)) {
    }
    while (julia_refine(in.plane, *in.pool)) {
    }
    inspector_run_on(in);
    draw(in);
    in.changed = false;
}

// Where the double orbit parted, where it is now, and the two orbits' escapes.
void inspector_double_text(const InspectorReading& r, char* text, size_t size) {
    std::string line = "double: never parted";
    if (r.parted)
        line = "double: parted at step " + std::to_string(r.part_step) + " (by " +
               words_brief(r.part_by) + ")";
    const std::string exact = r.escaped ? std::to_string(r.escape_step) : "none so far";
    if (r.double_escaped && r.escaped && r.double_escape_step == r.escape_step)
        line += ", escapes at the same step";
    else if (r.double_escaped)
        line +=
            ", escapes at step " + std::to_string(r.double_escape_step) + " (exact: " + exact + ")";
    else if (r.escaped)
        line += ", not out by step " + std::to_string(r.double_step) + " (exact: " + exact + ")";
    else if (r.parted && r.apart_known && r.apart == 0) line += ", back on the same cycle";
    else if (r.parted && r.apart_known) line += ", still apart by " + words_brief(r.apart);
    else if (r.parted) line += ", catching up";
    std::snprintf(text, size, "%s", line.c_str());
}

namespace {

// The multiplier to five digits of its modulus, without a part that rounds to 0.
std::string multiplier_words(const Cycle& cycle) {
    const double span = cycle.multiplier * 1e-3;
    const std::string re = words_rounded(cycle.multiplier_re, span),
                      im = words_rounded(std::fabs(cycle.multiplier_im), span);
    if (im == "0") return re;
    const std::string sign = cycle.multiplier_im < 0 ? "-" : "";
    if (re == "0") return sign + im + "i";
    return re + (sign.empty() ? " + " : " - ") + im + "i";
}

} // namespace

void inspector_cycle_text(const InspectorReading& r, char* text, size_t size) {
    const Cycle& cycle = r.cycle;
    if (r.escaped) {
        std::snprintf(text, size, "cycle: none, the orbit escaped");
        return;
    }
    if (!r.cycle_known) {
        std::snprintf(text, size, "cycle: none found yet");
        return;
    }
    char rotation[48] = "";
    if (cycle.kind == CycleKind::parabolic)
        std::snprintf(rotation, sizeof rotation, ", %" PRIu64 "/%" PRIu64, cycle.rotation,
                      cycle.rotation_of);
    std::snprintf(text, size, "cycle: period %" PRIu64 "%s, multiplier %s%s, %s%s", cycle.period,
                  cycle.estimated ? " (estimated)" : "", cycle.estimated ? "≈ " : "",
                  multiplier_words(cycle).c_str(), cycle_kind_name(cycle.kind), rotation);
}

bool inspector_multiplier_text(const InspectorReading& r, char* text, size_t size) {
    if (r.escaped || !r.cycle_known) return false;
    std::snprintf(text, size, "  |multiplier| %s%.6g, at %.6g turns", r.cycle.estimated ? "≈ " : "",
                  r.cycle.multiplier, r.cycle.angle);
    return true;
}
