// Clipped primitives on a framebuffer, shared by the operations and the font.
// Lines and bars clip once against the screen, then write without per-pixel
// checks; a pixel, and each point of an arc, is tested on its own. Colours
// arrive already masked to the mode's colour count.
#pragma once

#include "graphics.h"

void raster_pixel(Framebuffer& fb, int x, int y, uint8_t colour);
// Bresenham, both end points, the same pixels whichever end comes first:
// each step of the longer axis takes the nearest row (or column), a half
// going to the side of the end further along that axis.
void raster_line(Framebuffer& fb, int x1, int y1, int x2, int y2, uint8_t colour);
// Fills the rectangle between the two corners, edges included.
void raster_bar(Framebuffer& fb, int left, int top, int right, int bottom, uint8_t colour);
// An 8-connected arc of the outline whose pixels are each the nearest to the
// curve in their column or row, counter-clockwise from stangle to endangle in
// degrees (0 right, 90 up), through 0 when endangle < stangle. An angle t is
// that of the point (xradius cos t, yradius sin t), so an arc of a stretched
// circle stays the same part of it. Angles differing by a non-zero multiple of
// 360 draw the whole outline; equal angles, or an arc too short to hold a
// pixel, the one pixel nearest the point at stangle. A negative radius counts
// as positive; a zero radius draws the whole segment the other one spans.
void raster_ellipse(Framebuffer& fb, int x, int y, int stangle, int endangle, int xradius,
                    int yradius, uint8_t colour);
