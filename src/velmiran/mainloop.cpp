// The main loop: each pass may read one key, then carries out one action.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "furniture.h"
#include "graphics.h"
#include "keys.h"
#include "trace.h"
#include "velmiran.h"

static const char title_line[] = "Velmiran  -  the orbit of z -> z*z + c, from z = c";
static const char help_line[] =
    "Arrows,PgUp,PgDn,Home,End to move:  *, /, A, M, L, P, R, 'Esc' to quit";

static void centretext(const char* text, int16_t y) {
    std::snprintf(string, sizeof string, "%s", text);
    outtextxy(static_cast<int16_t>(nowimage.midx - textwidth(string) / 2), y, string);
}

void restart(ORBPNT cqhead, CMPLX* curpoint, const CMPLX* center) {
    nocqueue(cqhead);
    cqhead->x2 = planecolumn(&nowimage, center->real);
    cqhead->y2 = planerow(&nowimage, center->imag);
    *curpoint = *center;
    orbcount = 0;
    drawsetout(&nowimage);
    setcolor(14);
    centretext(title_line, static_cast<int16_t>(nowimage.y1 + 1));
    centretext(help_line, static_cast<int16_t>(nowimage.y1 + linsize + 1));
    drawcross(cqhead->x2, cqhead->y2, 5, &nowimage);
    screendata(&nowimage, *center, STEP);
    key = -1;
}

// The oldest pointer action: c moves to the grid point under the pointer.
// True when c changed; then, as after a move key, key 0 restarts the orbit.
static bool pointeraction(CMPLX* center) {
    int x, y;
    CMPLX pointed = *center;
    if (!takepointer(&x, &y) || !pointtoplane(&nowimage, x, y, STEP, &pointed)) return false;
    if (pointed.real == center->real && pointed.imag == center->imag) return false;
    *center = pointed;
    if (trace_file)
        trace_line("pointer(%d, %d) -> %s, %s", x, y, trace_double(center->real).c_str(),
                   trace_double(center->imag).c_str());
    return true;
}

// Waits for a key, carrying out the pointer actions that come first; false,
// with key 0, as soon as one of them has moved c.
static bool waitforkey(CMPLX* center) {
    while (!awaitinput())
        if (pointeraction(center)) {
            key = 0;
            return false;
        }
    return true;
}

static ORBPNT stepaction(ORBPNT cqhead, CMPLX* curpoint, CMPLX* center) {
    if (onestep(curpoint, center, &nowimage, cqhead) && ManualShow == 0 && waitforkey(center)) {
        key = pressedkey();
        if (key == 0x3920) key = 0x1372;
    }
    cqhead = cqhead->next;
    draworbit(&nowimage, cqhead);
    return cqhead;
}

// Asked on every automatic pass: a switch lets the compiler search by halves.
static bool ispausekey(uint16_t code) {
    switch (code) {
    case 0x1051: case 0x1071: case 0x1157: case 0x1177: case 0x1245: case 0x1265: case 0x1454:
    case 0x1474: case 0x1559: case 0x1579: case 0x1655: case 0x1675: case 0x1749: case 0x1769:
    case 0x184F: case 0x186F: case 0x2044: case 0x2064: case 0x2146: case 0x2166: case 0x2247:
    case 0x2267: case 0x2348: case 0x2368: case 0x244A: case 0x246A: case 0x254B: case 0x256B:
    case 0x2C5A: case 0x2C7A: case 0x2D58: case 0x2D78: case 0x2E43: case 0x2E63: case 0x2F56:
    case 0x2F76: case 0x3042: case 0x3062: case 0x314E: case 0x316E: case 0x3920: case 0x4A2D:
    case 0x4E2B: case 0x5200: case 0x5300:
        return true;
    default:
        return false;
    }
}

// One action for the current key; returns the newest trail segment.
static ORBPNT dispatch(ORBPNT cqhead, CMPLX* curpoint, CMPLX* center) {
    uint16_t code = static_cast<uint16_t>(key);
    switch (code) {
    case 0x0000: case 0x1352: case 0x1372:
        restart(cqhead, curpoint, center);
        return cqhead;
    case 0x092A: case 0x372A:
        STEP = STEP * 2.0;
        if (STEP > 0.03125) STEP = 0.03125;
        break;
    case 0x352F:
        STEP = STEP / 2.0;
        if (std::pow(2.0, -25.0) > STEP) STEP = std::pow(2.0, -25.0);
        break;
    case 0x4B00: center->real -= STEP; break;
    case 0x4D00: center->real += STEP; break;
    case 0x4800: center->imag += STEP; break;
    case 0x5000: center->imag -= STEP; break;
    case 0x4700: center->real -= 32 * STEP; break;
    case 0x4F00: center->real += 32 * STEP; break;
    case 0x4900: center->imag += 32 * STEP; break;
    case 0x5100: center->imag -= 32 * STEP; break;
    case 0x1E41: case 0x1E61: case 0x324D: case 0x326D:
        ManualShow = ManualShow == 0 ? 1 : 0;
        break;
    case 0x1950: case 0x1970: case 0x264C: case 0x266C:
        LINES = LINES == 0 ? 1 : 0;
        break;
    default:
        if (ispausekey(code) && ManualShow == 0) {
            ringbells("\a");
            // a pointer action that moves c ends the pause; the next pass restarts there
            if (!waitforkey(center)) return cqhead;
            pressedkey();
            key = 0x1F73;
        }
        return stepaction(cqhead, curpoint, center);
    }
    key = 0;
    return cqhead;
}

ORBPNT mainpass(ORBPNT cqhead, CMPLX* center, CMPLX* curpoint, char* ch) {
    if (pointerwaiting() && pointeraction(center)) key = 0;
    if (key != 0 && (keystruck() || ManualShow != 0) && waitforkey(center)) {
        key = pressedkey();
        *ch = static_cast<char>(std::toupper(key & 0xFF));
    }
    return dispatch(cqhead, curpoint, center);
}

void mainloop(ORBPNT cqhead, CMPLX* center, CMPLX* curpoint) {
    key = 0;
    char ch = 0;
    do {
        cqhead = mainpass(cqhead, center, curpoint, &ch);
    } while (ch != 27);
}
