#include "furniture.h"

#include <cstdio>

#include "graphics.h"

const int16_t colors[TRAIL_LENGTH] = {0, 8, 1, 6, 4, 5, 9, 2, 3, 7, 12, 13, 11, 10, 14, 15};

// A rough outline of the set in units of 0.03 of the plane, y growing down the
// screen: the chain of discs on the real axis, the cardioid in four arcs, the
// sides of its notch and the two period-3 bulbs.
// clang-format off
const int32_t samples[13][5] = {
    {-46, 0, 45, 315, 1},  {-43, 0, 45, 165, 3},   {-43, 0, 195, 315, 3},
    {-33, 0, 10, 165, 8},  {-33, 0, 195, 350, 8},  {-4, 1, 90, 172, 22},
    {-4, -1, 188, 270, 22}, {-5, -5, 0, 83, 16},   {-5, 5, 277, 360, 16},
    {6, -5, 270, 360, 5},  {6, 5, 0, 90, 5},       {-3, -24, 270, 245, 3},
    {-3, 24, 120, 90, 3},
};
// clang-format on

const IMAGE NOIMAGE = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Products in 32 bits: 3 * diff * xfact * 46 outgrows 16 bits on large screens.
static int16_t tableunits(int32_t scale, int32_t value) {
    return static_cast<int16_t>(scale * value / 100);
}

void drawsetout(const IMAGE* impnt) {
    int32_t dif = impnt->diff;
    int32_t ydf = 3 * dif;
    int32_t xdf = ydf * impnt->xfact;

    setfillstyle(1, 0);
    bar(impnt->x1, impnt->y1, impnt->x2, impnt->y2);
    setlinestyle(0, 0, 1);
    setcolor(1);
    line(impnt->x1, impnt->midy, impnt->x2, impnt->midy);
    line(impnt->midx, impnt->y1, impnt->midx, impnt->y2);
    for (int16_t ellindex = 0; ellindex < 13; ellindex++) {
        const int32_t* ery = samples[ellindex];
        ellipse(static_cast<int16_t>(impnt->midx + tableunits(xdf, ery[0])),
                static_cast<int16_t>(impnt->midy + tableunits(ydf, ery[1])),
                static_cast<int16_t>(ery[2]), static_cast<int16_t>(ery[3]), tableunits(xdf, ery[4]),
                tableunits(ydf, ery[4]));
    }
}

void screendata(const IMAGE* impnt, CMPLX point, double step) {
    char text[81];
    setfillstyle(1, 0);
    setcolor(15);
    bar(impnt->x1, impnt->maxy, impnt->maxx, impnt->maxytxt);
    std::snprintf(text, sizeof text, "R:%+.8lf I:%+.8lf st:%.8lf", point.real, point.imag, step);
    outtextxy(impnt->x1, static_cast<int16_t>(impnt->maxy + 1), text);
}

int16_t linexor(int16_t fixed, int16_t start, int16_t finish, int16_t direc) {
    if (start > finish) return 0;
    int16_t moving = start;
    int16_t* hpnt = direc == 0 ? &fixed : &moving;
    int16_t* vpnt = direc == 0 ? &moving : &fixed;
    // int keeps the loop finite when finish is the largest 16-bit value
    for (int m = start; m <= finish; m++) {
        moving = static_cast<int16_t>(m);
        putpixel(*hpnt, *vpnt, static_cast<int16_t>(getpixel(*hpnt, *vpnt) ^ maxcol));
    }
    return -1;
}

void drawcross(int16_t x, int16_t y, int16_t length, const IMAGE* impnt) {
    int16_t arm = static_cast<int16_t>(impnt->xfact * length);
    int16_t left = static_cast<int16_t>(x - arm);
    int16_t right = static_cast<int16_t>(x + arm);
    int16_t top = static_cast<int16_t>(y - length);
    int16_t bottom = static_cast<int16_t>(y + length);
    if (left < impnt->x1) left = impnt->x1;
    if (right > impnt->x2) right = impnt->x2;
    if (top < impnt->y1) top = impnt->y1;
    if (bottom > impnt->y2) bottom = impnt->y2;
    linexor(x, top, bottom, 0);
    linexor(y, left, right, 1);
}
