// The main loop: each pass may read one key, then carries out one action.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "furniture.h"
#include "graphics.h"
#include "keys.h"
#include "orbit_tap.h"
#include "pckeys.h"
#include "platform.h"
#include "plotmapping.h"
#include "trace.h"
#include "velmiran.h"

static const char title_line[] = "Velmiran  -  the orbit of z -> z*z + c, from z = c";
static const char help_line[] =
    "Arrows,PgUp,PgDn,Home,End to move:  *, /, A, M, L, P, R, 'Esc' to quit";

static void centretext(const char* text, int16_t y) {
    std::snprintf(string, sizeof string, "%s", text);
    outtextxy(static_cast<int16_t>(nowimage.midx - textwidth(string) / 2), y, string);
}

// z_0 = c, where the orbit starts, with the screen's mapping; it has escaped
// already when c lies where onestep would take no step.
static void tapstart(ORBPNT cqhead, const CMPLX* center) {
    const IMAGE& im = nowimage;
    int16_t px = cqhead->x2, py = cqhead->y2;
    bool inside = im.x1 < px && px < im.x2 && im.y1 < py && py < im.y2;
    PlotMapping plot = plotmappingof(&im);
    plot.c_step = STEP;
    orbit_tap(
        {0, 0, center->real, center->imag, center->real, center->imag, px, py, !inside, &plot});
}

void restart(ORBPNT cqhead, CMPLX* curpoint, const CMPLX* center) {
    nocqueue(cqhead);
    cqhead->x2 = planecolumn(&nowimage, center->real);
    cqhead->y2 = planerow(&nowimage, center->imag);
    *curpoint = *center;
    orbcount = 0;
    escapestep = 0;
    if (orbit_tap_on) tapstart(cqhead, center);
    drawsetout(&nowimage);
    setcolor(14);
    centretext(title_line, static_cast<int16_t>(nowimage.y1 + 1));
    centretext(help_line, static_cast<int16_t>(nowimage.y1 + linsize + 1));
    drawcross(cqhead->x2, cqhead->y2, 5, &nowimage);
    screendata(&nowimage, *center, STEP);
    platform_set_c(center->real, center->imag);
    key = -1;
}

// A typed c is taken as written, off the grid too, and restarts the orbit
// even where c already is.
static bool typedc(const PointerAction& action, CMPLX* center) {
    center->real = action.re;
    center->imag = action.im;
    if (trace_file)
        trace_line("set_c(%s, %s)", trace_double(center->real).c_str(),
                   trace_double(center->imag).c_str());
    return true;
}

// The oldest pointer action: c moves to the grid point under the pointer, or
// to a typed c. True when c changed; then, as after a move key, key 0
// restarts the orbit.
static bool pointeraction(CMPLX* center) {
    PointerAction action;
    if (!takepointer(&action)) return false;
    if (action.typed) return typedc(action, center);
    CMPLX pointed = *center;
    if (!pointtoplane(&nowimage, action.x, action.y, STEP, &pointed)) return false;
    if (pointed.real == center->real && pointed.imag == center->imag) return false;
    *center = pointed;
    if (trace_file)
        trace_line("pointer(%d, %d) -> %s, %s", action.x, action.y,
                   trace_double(center->real).c_str(), trace_double(center->imag).c_str());
    return true;
}

// What the window's title shows and the pace goes by.
static void showstate(Waiting waiting) { platform_set_state(ManualShow == 0, LINES != 0, waiting); }

// Waits for a key, carrying out the pointer actions that come first; false,
// with key 0, as soon as one of them has moved c. A pause or the wait after
// an escape shows in the title while it lasts.
static bool waitforkey(CMPLX* center, Waiting waiting = Waiting::no) {
    if (waiting != Waiting::no) showstate(waiting);
    bool keyfirst = true;
    while (keyfirst && !awaitinput())
        if (pointeraction(center)) {
            key = 0;
            keyfirst = false;
        }
    if (waiting != Waiting::no) showstate(Waiting::no);
    return keyfirst;
}

static ORBPNT stepaction(ORBPNT cqhead, CMPLX* curpoint, CMPLX* center) {
    if (onestep(curpoint, center, &nowimage, cqhead) && ManualShow == 0 &&
        waitforkey(center, Waiting::escape)) {
        key = pressedkey();
        if (key == pckey::space) key = pckey::r;
    }
    cqhead = cqhead->next;
    draworbit(&nowimage, cqhead);
    return cqhead;
}

// Asked on every automatic pass: a switch lets the compiler search by halves.
static bool ispausekey(uint16_t code) {
    using namespace pckey;
    // clang-format off
    switch (code) {
    case Q: case q: case W: case w: case E: case e: case T: case t: case Y: case y:
    case U: case u: case I: case i: case O: case o: case D: case d: case F: case f:
    case G: case g: case H: case h: case J: case j: case K: case k: case Z: case z:
    case X: case x: case C: case c: case V: case v: case B: case b: case N: case n:
    case space: case kp_minus: case kp_plus: case ins: case del:
        return true;
    default:
        return false;
    }
    // clang-format on
}

// One action for the current key; returns the newest trail segment.
static ORBPNT dispatch(ORBPNT cqhead, CMPLX* curpoint, CMPLX* center) {
    using namespace pckey;
    uint16_t code = static_cast<uint16_t>(key);
    // clang-format off
    switch (code) {
    case ctrl_break: case R: case r:
        restart(cqhead, curpoint, center);
        return cqhead;
    case star: case kp_star:
        STEP = STEP * 2.0;
        if (STEP > 0.03125) STEP = 0.03125;
        break;
    case slash:
        STEP = STEP / 2.0;
        if (std::pow(2.0, -25.0) > STEP) STEP = std::pow(2.0, -25.0);
        break;
    case left: center->real -= STEP; break;
    case right: center->real += STEP; break;
    case up: center->imag += STEP; break;
    case down: center->imag -= STEP; break;
    case home: center->real -= 32 * STEP; break;
    case end: center->real += 32 * STEP; break;
    case pgup: center->imag += 32 * STEP; break;
    case pgdn: center->imag -= 32 * STEP; break;
    case A: case a: case M: case m:
        ManualShow = ManualShow == 0 ? 1 : 0;
        showstate(Waiting::no);
        break;
    case P: case p: case L: case l:
        LINES = LINES == 0 ? 1 : 0;
        showstate(Waiting::no);
        break;
    default:
        if (ispausekey(code) && ManualShow == 0) {
            ringbells("\a");
            // a pointer action that moves c ends the pause; the next pass restarts there
            if (!waitforkey(center, Waiting::pause)) return cqhead;
            pressedkey();
            key = pckey::s;
        }
        return stepaction(cqhead, curpoint, center);
    }
    // clang-format on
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

// A function of its own, not inlined into the start-up around it: there the
// start-up's and the end's code crowded the loop's registers and spilled
// them, some thirty instructions a step.
[[gnu::noinline]] void mainloop(ORBPNT cqhead, CMPLX* center, CMPLX* curpoint) {
    key = 0;
    char ch = 0;
    do {
        cqhead = mainpass(cqhead, center, curpoint, &ch);
    } while (ch != 27);
}
