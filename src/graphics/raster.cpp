#include "raster.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

void raster_pixel(Framebuffer& fb, int x, int y, uint8_t colour) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(fb.width) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(fb.height))
        fb.pixels[static_cast<size_t>(y) * fb.width + x] = colour;
}

namespace {

int64_t floor_div(int64_t n, int64_t d) {
    assert(d > 0);
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

int64_t ceil_div(int64_t n, int64_t d) { return -floor_div(-n, d); }

// A line walked along its major axis: step i (0..dmajor) is at major0 + i and
// minor0 + sminor * k(i), with k(i) = floor((2 i dminor + dmajor) / (2 dmajor)),
// the nearest row (or column), halves rounded towards the far end.
struct MajorRun {
    int major0, minor0;
    int dmajor, dminor; // dmajor > 0, dmajor >= dminor >= 0
    int sminor;         // +1 or -1
    int major_size, minor_size;
    ptrdiff_t major_unit, minor_unit; // bytes between neighbouring pixels
};

// Writes steps first..last from the pixel p of step first, where rest is the
// remainder of that step's 2 i dminor + dmajor over 2 dmajor.
void walk_run(uint8_t* p, const MajorRun& r, int64_t first, int64_t last, int64_t rest,
              uint8_t colour) {
    // A horizontal line is a single span, as every line of an orbit on the real axis is.
    if (r.dminor == 0 && r.major_unit == 1) {
        std::memset(p, colour, static_cast<size_t>(last - first + 1));
        return;
    }
    const int64_t D2 = 2 * int64_t{r.dmajor}, d2 = 2 * int64_t{r.dminor};
    const ptrdiff_t major_step = r.major_unit, minor_step = r.sminor * r.minor_unit;
    for (int64_t i = first; i <= last; i++) {
        *p = colour;
        p += major_step;
        rest += d2;
        if (rest >= D2) {
            rest -= D2;
            p += minor_step;
        }
    }
}

// Clips the steps to those on the screen in closed form, then walks them.
void draw_run(Framebuffer& fb, const MajorRun& r, uint8_t colour) {
    const int64_t D = r.dmajor, d = r.dminor;
    // Both ends on the screen, as trail lines nearly always are: no clipping.
    if (r.major0 >= 0 && r.major0 + D < r.major_size && r.minor0 >= 0 && r.minor0 < r.minor_size) {
        const int64_t minor_end = r.minor0 + r.sminor * d;
        if (minor_end >= 0 && minor_end < r.minor_size)
            return walk_run(fb.pixels.data() + r.major0 * r.major_unit + r.minor0 * r.minor_unit, r,
                            0, D, D, colour);
    }
    int64_t first = std::max<int64_t>(0, -r.major0);
    int64_t last = std::min<int64_t>(D, r.major_size - 1 - r.major0);
    // the minor offsets k that stay on the screen, then the steps that reach them
    int64_t kmin = r.sminor > 0 ? -r.minor0 : r.minor0 - (r.minor_size - 1);
    int64_t kmax = r.sminor > 0 ? r.minor_size - 1 - r.minor0 : r.minor0;
    if (d == 0) {
        if (kmin > 0 || kmax < 0) return;
    } else {
        first = std::max(first, ceil_div(2 * D * kmin - D, 2 * d));
        last = std::min(last, floor_div(2 * D * (kmax + 1) - D - 1, 2 * d));
    }
    if (first > last) return;

    int64_t numerator = 2 * first * d + D;
    int64_t k = numerator / (2 * D);
    walk_run(fb.pixels.data() + (r.major0 + first) * r.major_unit +
                 (r.minor0 + r.sminor * k) * r.minor_unit,
             r, first, last, numerator - 2 * D * k, colour);
}

} // namespace

// Kept out of raster_line, so the one-pixel lines of a settled orbit cost a
// test and a store.
static void raster_long_line(Framebuffer& fb, int x1, int y1, int x2, int y2, uint8_t colour) {
    const ptrdiff_t row = fb.width;
    if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        draw_run(
            fb,
            {x1, y1, x2 - x1, std::abs(y2 - y1), y2 >= y1 ? 1 : -1, fb.width, fb.height, 1, row},
            colour);
    } else {
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        draw_run(
            fb,
            {y1, x1, y2 - y1, std::abs(x2 - x1), x2 >= x1 ? 1 : -1, fb.height, fb.width, row, 1},
            colour);
    }
}

void raster_line(Framebuffer& fb, int x1, int y1, int x2, int y2, uint8_t colour) {
    if (x1 == x2 && y1 == y2) raster_pixel(fb, x1, y1, colour);
    else raster_long_line(fb, x1, y1, x2, y2, colour);
}

void raster_bar(Framebuffer& fb, int left, int top, int right, int bottom, uint8_t colour) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, fb.width - 1);
    bottom = std::min(bottom, fb.height - 1);
    if (left > right || top > bottom) return;
    for (int y = top; y <= bottom; y++)
        std::memset(fb.pixels.data() + static_cast<size_t>(y) * fb.width + left, colour,
                    static_cast<size_t>(right - left + 1));
}

namespace {

constexpr double pi = 3.14159265358979323846;

struct Point {
    int x, y; // from the centre, y up
};

// One quarter of the outline, from (0, b) to (a, 0): each point is the pixel
// nearest the curve in its column or in its row, a step right where the next
// column's nearest pixel is at most one row lower, else a step down. Exact in
// 64 bits for radii up to 32768.
std::vector<Point> quarter(int a, int b) {
    const uint64_t a2 = static_cast<uint64_t>(a) * a, b2 = static_cast<uint64_t>(b) * b;
    const uint64_t limit = 4 * a2 * b2;
    // Is (x2 / 2, y2 / 2) on or inside the ellipse?
    auto within = [&](int64_t x2, int64_t y2) {
        return b2 * static_cast<uint64_t>(x2 * x2) + a2 * static_cast<uint64_t>(y2 * y2) <= limit;
    };
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(a) + b + 1);
    int x = 0, y = b;
    points.push_back({x, y});
    while (x < a || y > 0) {
        if (x < a && (y <= 1 || within(2 * x + 2, 2 * y - 3))) {
            x++;
            if (y > 0 && !within(2 * x, 2 * y - 1)) y--;
        } else {
            y--;
            if (within(2 * x + 1, 2 * y)) x++;
        }
        points.push_back({x, y});
    }
    return points;
}

// The whole outline counter-clockwise from angle 0, each pixel once, built by
// mirroring the quarter; angles never decrease along it.
std::vector<Point> outline(int a, int b) {
    std::vector<Point> q = quarter(a, b);
    std::reverse(q.begin(), q.end()); // now from (a, 0) to (0, b)
    std::vector<Point> all(q);
    all.reserve(4 * q.size());
    for (auto p = q.rbegin(); p != q.rend(); ++p)
        if (p->x != 0) all.push_back({-p->x, p->y});
    for (auto p = q.begin(); p != q.end(); ++p)
        if (p->y != 0) all.push_back({-p->x, -p->y});
    for (auto p = q.rbegin(); p != q.rend(); ++p)
        if (p->x != 0 && p->y != 0) all.push_back({p->x, -p->y});
    return all;
}

// Angles are those of the parameter t of (a cos t, b sin t), so an arc of a
// stretched circle stays the same part of it.
struct Arc {
    const std::vector<Point>& points;
    int a, b;
    int size() const { return static_cast<int>(points.size()); }
    const Point& at(int k) const {
        return points[static_cast<size_t>((k % size() + size()) % size())];
    }

    // Degrees, unwrapped: 360 more on each lap of k.
    double angle(int k) const {
        const Point& p = at(k);
        double lap = 360.0 * std::floor(static_cast<double>(k) / size());
        double t;
        if (p.y == 0) t = p.x > 0 ? 0 : 180;
        else if (p.x == 0) t = p.y > 0 ? 90 : 270;
        else {
            t = std::atan2(static_cast<double>(p.y) * a, static_cast<double>(p.x) * b) * 180 / pi;
            if (t < 0) t += 360;
        }
        return lap + t;
    }

    // The first k in [0, 2 size] whose angle is at least degrees.
    int first_from(double degrees) const {
        int lo = 0, hi = 2 * size();
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (angle(mid) >= degrees) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    }

    // The point of the outline nearest to the curve's point at degrees.
    int nearest(double degrees) const {
        double px = a * std::cos(degrees * pi / 180), py = b * std::sin(degrees * pi / 180);
        int best = 0;
        double best_distance = INFINITY;
        for (int k = 0; k < size(); k++) {
            double d = std::hypot(at(k).x - px, at(k).y - py);
            if (d < best_distance) best = k, best_distance = d;
        }
        return best;
    }
};

} // namespace

// Each point of the arc is tested against the screen: arcs are drawn a few at
// a time, and their points are walked one by one anyway.
void raster_ellipse(Framebuffer& fb, int x, int y, int stangle, int endangle, int xradius,
                    int yradius, uint8_t colour) {
    const int a = std::abs(xradius), b = std::abs(yradius);
    if (x + a < 0 || x - a >= fb.width || y + b < 0 || y - b >= fb.height) return;
    if (a == 0 || b == 0) {
        raster_line(fb, x - a, y - b, x + a, y + b, colour);
        return;
    }
    const std::vector<Point> points = outline(a, b);
    const Arc arc{points, a, b};
    const int span = endangle - stangle;
    const int start = (stangle % 360 + 360) % 360;
    int first = 0, last = arc.size() - 1;
    if (span == 0) {
        first = last = arc.nearest(start);
    } else if (span % 360 != 0) {
        const int end = start + (span % 360 + 360) % 360;
        first = arc.first_from(start);
        last = arc.first_from(std::nextafter(static_cast<double>(end), 1e9)) - 1;
        // an arc too short to hold a pixel still shows where it is
        if (first > last) first = last = arc.nearest(start);
    }
    for (int k = first; k <= last; k++) {
        const Point& p = arc.at(k);
        raster_pixel(fb, x + p.x, y - p.y, colour);
    }
}
