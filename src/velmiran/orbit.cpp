/*
 * Computes the orbit a step at a time and draws its trail from a ring of segments. onestep fills
 * the segment after the newest one; the caller then moves to it and hands it to draworbit, which
 * advances orbcount, so onestep and reportescape number their step orbcount + 1. buildring and
 * setgeometry must have run before. The count texts share the buffer string, so each is drawn
 * before the next is formatted.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "furniture.h"
#include "graphics.h"
#include "orbit_tap.h"
#include "orbitmath.h"
#include "platform.h"
#include "velmiran.h"

IMAGE nowimage;
int16_t key = 0;
int16_t ManualShow = -1;
int8_t LINES = -1;
double STEP = 0.001953125;
uint64_t orbcount = 0;
// 0 until the orbit first leaves the screen; later escapes keep the first one's number, and
// restart clears it.
uint64_t escapestep = 0;
char string[128];
int16_t maxcol = 0;
int16_t linsize = 12;
ORBPNT volatile trailring = nullptr;

// The mapping of the screen last asked about, converted again only when
// another screen's geometry comes.
static IMAGE mapped{};
static PlaneMap<extended> mapping = planemapof<extended>(&mapped);

static const PlaneMap<extended>& planemap(const IMAGE* impnt) {
    // planemapof reads these four fields and no others, so equal ones mean the cached mapping
    // still holds.
    if (impnt->diff != mapped.diff || impnt->xfact != mapped.xfact || impnt->midx != mapped.midx ||
        impnt->midy != mapped.midy) {
        mapped = *impnt;
        mapping = planemapof<extended>(impnt);
    }
    return mapping;
}

int16_t planecolumn(const IMAGE* impnt, double real) { return columnof(planemap(impnt), real); }

int16_t planerow(const IMAGE* impnt, double imag) { return rowof(planemap(impnt), imag); }

// The border itself counts as outside: with high 639, 638 passes and 639 sets the flag. The flag
// is never cleared here, so one can gather both axes.
static int16_t clampaxis(int16_t v, int16_t low, int16_t high, int16_t* flag) {
    if (v >= high) {
        *flag = -1;
        return high;
    }
    if (v <= low) {
        *flag = -1;
        return low;
    }
    return v;
}

void ringbells(const char* bells) {
    std::fputs(bells, stdout);
    std::fflush(stdout);
    platform_bell(static_cast<int>(std::strlen(bells)));
}

// Writes label, then count right-aligned in nine columns (more when it needs
// them), then two spaces into string: what "%9llu  " prints, without printf's
// cost on every step.
template <size_t N>
static void formatcount(const char (&label)[N], uint64_t count) {
    std::memcpy(string, label, N - 1);
    char* const field = string + N - 1;
    int width = 9;
    // A 64-bit count has at most 20 digits; the width test ends the loop before wider, wrapped by
    // then, is compared.
    for (uint64_t wider = 1000000000; count >= wider && width < 20; wider *= 10) width++;
    char* const end = field + width;
    char* digit = end;
    do {
        *--digit = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count);
    while (digit > field) *--digit = ' ';
    std::memcpy(end, "  ", 3);
}

static void reportescape(const IMAGE* impnt) {
    if (escapestep == 0) escapestep = orbcount + 1;
    ringbells("\a\a");
    formatcount("Orbit out at: ", orbcount + 1);
    bar(static_cast<int16_t>(impnt->maxx - textwidth(string)), impnt->maxy, impnt->maxx,
        impnt->maxytxt);
    outtextxy(static_cast<int16_t>(impnt->maxx - textwidth(string)),
              static_cast<int16_t>(impnt->maxy + 1), string);
}

int16_t onestep(CMPLX* cmplxpnt, const CMPLX* ceepnt, const IMAGE* impnt, ORBPNT cqpnt) {
    ORBPNT nextseg = cqpnt->next;
    int16_t px = cqpnt->x2, py = cqpnt->y2;
    if (!(impnt->x1 < px && px < impnt->x2 && impnt->y1 < py && py < impnt->y2)) {
        // A point on the border takes no step: ok = 0 keeps the segment undrawn, and its corner
        // lies on the border too, so later steps also stop here until a restart.
        nextseg->x2 = impnt->x1;
        nextseg->y2 = impnt->y1;
        nextseg->ok = 0;
        return 0;
    }
    int16_t flag = 0;
    nextseg->x1 = px;
    nextseg->y1 = py;

    const CMPLX ctmp = orbitsquare<extended>(*cmplxpnt, *ceepnt);
    *cmplxpnt = ctmp;

    nextseg->x2 = clampaxis(planecolumn(impnt, ctmp.real), impnt->x1, impnt->x2, &flag);
    nextseg->y2 = clampaxis(planerow(impnt, ctmp.imag), impnt->y1, impnt->y2, &flag);
    nextseg->ok = -1;
    if (orbit_tap_on)
        orbit_tap({0, orbcount + 1ull, ceepnt->real, ceepnt->imag, ctmp.real, ctmp.imag,
                   nextseg->x2, nextseg->y2, flag != 0});
    if (flag == 0) return 0;
    reportescape(impnt);
    return -1;
}

ORBPNT draworbit(const IMAGE* impnt, ORBPNT cqp) {
    if (LINES) {
        int16_t i = 0;
        ORBPNT cqp2 = cqp;
        cqp = cqp->next;
        // oldest first, so the erasing colour 0 runs before the younger segments
        while (cqp != cqp2) {
            if (cqp->ok) {
                setcolor(colors[i]);
                line(cqp->x1, cqp->y1, cqp->x2, cqp->y2);
            }
            // Counted for undrawn segments too, so a colour goes with a segment's age, not with
            // how many are drawn.
            i++;
            cqp = cqp->next;
        }
        setcolor(colors[i]);
        if (cqp->ok) line(cqp->x1, cqp->y1, cqp->x2, cqp->y2);
    } else if (cqp->ok) {
        putpixel(cqp->x2, cqp->y2, 15);
    }
    orbcount++;
    formatcount("orbit: ", orbcount);
    bar(impnt->midx, impnt->maxy, static_cast<int16_t>(impnt->midx + textwidth(string)),
        impnt->maxytxt);
    outtextxy(impnt->midx, static_cast<int16_t>(impnt->maxy + 1), string);
    return cqp;
}

void nocqueue(ORBPNT cqpnt) {
    ORBPNT cqptmp = cqpnt;
    while (cqpnt->next != cqptmp) {
        cqpnt->ok = 0;
        cqpnt = cqpnt->next;
    }
    // The loop stops at the segment before the start, which is cleared here.
    cqpnt->ok = 0;
}

void setgeometry(IMAGE* impnt) {
    impnt->maxx = impnt->x2 = getmaxx();
    impnt->maxytxt = getmaxy();
    impnt->maxy = impnt->y2 = static_cast<int16_t>(impnt->maxytxt - linsize);
    impnt->y1 = 0;
    impnt->midx = static_cast<int16_t>((impnt->x1 + impnt->x2) / 2);
    impnt->midy = static_cast<int16_t>((impnt->y1 + impnt->y2) / 2);
    // On 640 by 200, with linsize 12, maxy is 187 and 494 < 639 doubles the horizontal scale: diff
    // 62, 124 pixels a real unit. On 640 by 480, 1054 is not below 639 and xfact is 1.
    impnt->xfact = static_cast<int16_t>(impnt->maxy * 2 + 120) < impnt->maxx ? 2 : 1;
    impnt->diff = static_cast<int16_t>(impnt->maxy / 3);
}

ORBPNT buildring(void) {
    ORBPNT cqhead = static_cast<ORBPNT>(std::malloc(sizeof(ORBIT)));
    if (!cqhead) return nullptr;
    ORBPNT cqtail = cqhead;
    for (int n = 1; n < TRAIL_LENGTH; n++) {
        cqtail->next = static_cast<ORBPNT>(std::malloc(sizeof(ORBIT)));
        cqtail->ok = 0;
        if (!cqtail->next) return nullptr; // the program ends at once; nothing to give back
        cqtail = cqtail->next;
    }
    cqtail->ok = 0;
    cqtail->next = cqhead;
    // Set only once the ring is closed. The segments' coordinates are still unset, and ok = 0
    // keeps draworbit from reading them.
    trailring = cqhead;
    return cqhead;
}
