#include <cmath>

#include "velmiran.h"

// The nearest multiple of step; + 0.0 turns a rounded -0 into 0, which the
// status line would show as "-0.00000000".
static double ongrid(double v, double step) { return std::nearbyint(v / step) * step + 0.0; }

bool pointtoplane(const IMAGE* impnt, int x, int y, double step, CMPLX* ceepnt) {
    if (x < impnt->x1 || x > impnt->x2 || y < impnt->y1 || y > impnt->y2) return false;
    // The plot area lies at non-negative sums, where truncation is the floor:
    // column x holds the points whose sum lies in [x, x + 1), row y likewise.
    const int16_t across = static_cast<int16_t>(impnt->diff * impnt->xfact);
    if (x != planecolumn(impnt, ceepnt->real))
        ceepnt->real = ongrid((x + 0.5 - impnt->midx) / across, step);
    if (y != planerow(impnt, ceepnt->imag))
        ceepnt->imag = ongrid((impnt->midy - y - 0.5) / impnt->diff, step);
    return true;
}
