// Clipped primitives on a framebuffer, shared by the operations and the font.
// Each clips once against the screen, then writes without per-pixel checks.
// Colours arrive already masked to the mode's colour count.
#pragma once

#include "graphics.h"

void raster_pixel(Framebuffer& fb, int x, int y, uint8_t colour);
// Bresenham, both end points, the same pixels whichever end comes first.
void raster_line(Framebuffer& fb, int x1, int y1, int x2, int y2, uint8_t colour);
// Fills the rectangle between the two corners, edges included.
void raster_bar(Framebuffer& fb, int left, int top, int right, int bottom, uint8_t colour);
// An 8-connected arc, counter-clockwise from stangle to endangle in degrees
// (0 right, 90 up), through 0 when endangle < stangle.
void raster_ellipse(Framebuffer& fb, int x, int y, int stangle, int endangle, int xradius,
                    int yradius, uint8_t colour);
