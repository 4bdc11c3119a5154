// The screen's geometry as the orbit tap hands it to whoever draws the orbit
// again: the one place that says which of its numbers mean what.
#pragma once

#include "orbit_tap.h"
#include "velmiran.h"

inline PlotMapping plotmappingof(const IMAGE* impnt) {
    return PlotMapping{static_cast<int16_t>(impnt->diff * impnt->xfact),
                       impnt->midx,
                       impnt->midy,
                       impnt->diff,
                       impnt->x1,
                       impnt->y1,
                       impnt->x2,
                       impnt->y2};
}
