// What a restart draws around the orbit: the plot area with axes and outline,
// the XOR cross-hair at the start point, and the status line.
#pragma once

#include <cstdint>

#include "velmiran.h"

extern const int16_t colors[TRAIL_LENGTH]; // trail colours by age, oldest first
extern const int32_t samples[13][5];       // outline arcs: x, y, start, end, radius
extern const IMAGE NOIMAGE;

void drawsetout(const IMAGE* impnt);
void screendata(const IMAGE* impnt, CMPLX point, double step);
int16_t linexor(int16_t fixed, int16_t start, int16_t finish, int16_t direc);
void drawcross(int16_t x, int16_t y, int16_t length, const IMAGE* impnt);
