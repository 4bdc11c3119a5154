// The explorer's records, globals and operations, shared by its three modules.
#pragma once

#include <cstdint>

struct CMPLX {
    double real;
    double imag;
};

// The screen geometry, fixed at start-up; every drawing routine reads it.
struct IMAGE {
    int16_t grdriv, grmod;
    int16_t maxx, maxy, maxytxt;
    int16_t diff;           // pixels per unit of the imaginary axis
    int16_t midx, midy;     // the pixel of 0 + 0i
    int16_t x1, x2, y1, y2; // the plot area, border included
    int16_t xfact;          // a real unit spans diff * xfact pixels
};

// One move of the orbit in screen pixels; sixteen of them form the trail ring.
struct orbit {
    int16_t x1, y1, x2, y2;
    int16_t ok; // non-zero: drawn
    orbit* next;
};
typedef orbit ORBIT;
typedef ORBIT* ORBPNT;

enum : int { TRAIL_LENGTH = 16 };

extern IMAGE nowimage;
extern int16_t key;        // the current key code; 0 restart pending, -1 restarted
extern int16_t ManualShow; // 0: automatic stepping
extern int8_t LINES;       // 0: the trail as points
extern double STEP;        // how far the cursor keys move c
extern uint64_t orbcount;  // steps since the restart
// The step at which the orbit left the plot area since the restart, 0 while it
// has not: with nowcenter, what the page shows and links beside the screen.
extern uint64_t escapestep;
extern CMPLX nowcenter;  // c, where the main loop keeps it
extern char string[128]; // shared by the title, help, counter and escape texts
extern int16_t maxcol;
extern int16_t linsize;
// The ring buildring made last. It is never freed; this keeps it reachable
// until the program ends, so leak checkers do not count it as lost. Volatile,
// as nothing reads it: link-time optimisation would drop the store.
extern ORBPNT volatile trailring;

int16_t onestep(CMPLX* cmplxpnt, const CMPLX* ceepnt, const IMAGE* impnt, ORBPNT cqpnt);
ORBPNT draworbit(const IMAGE* impnt, ORBPNT cqp);
void nocqueue(ORBPNT cqpnt);

// The plane to the screen: column midx + (diff * xfact) * re, row midy - diff * im,
// in extended precision, truncated toward zero and held within 16 bits.
int16_t planecolumn(const IMAGE* impnt, double real);
int16_t planerow(const IMAGE* impnt, double imag);
// The screen to the plane, for the pointer: the point of the plane under pixel
// (x, y) into *ceepnt, each part the pixel's centre rounded to the nearest
// multiple of step, so that it lies on the cursor keys' grid. A part whose
// column (row) is already x (y) is kept: finer steps put several grid points
// in one pixel, and a click on the cross-hair must leave c where it is.
// False, with *ceepnt untouched, outside the plot area (its border belongs to it).
bool pointtoplane(const IMAGE* impnt, int x, int y, double step, CMPLX* ceepnt);

// Fills the geometry of *impnt from the open screen and linsize.
void setgeometry(IMAGE* impnt);
// The sixteen segments linked into a ring, all not drawable; null when out of memory.
ORBPNT buildring(void);
// Writes the bells to standard output at once and sounds them in the window.
void ringbells(const char* bells);

// Empties the trail, starts the orbit at c and redraws the whole screen.
void restart(ORBPNT cqhead, CMPLX* curpoint, const CMPLX* center);
// One pass: reads a key when one is due, then carries out one action;
// returns the newest trail segment, and sets *ch to the character of a key read.
ORBPNT mainpass(ORBPNT cqhead, CMPLX* center, CMPLX* curpoint, char* ch);
// Runs passes from a pending restart until Esc has been read and acted on.
void mainloop(ORBPNT cqhead, CMPLX* center, CMPLX* curpoint);

struct ProgramInfo;
// The whole program, from its command line to its exit status: what main,
// the benchmark, the fuzz target and a browser's start call.
int velmiran_run(int argc, char** argv, const ProgramInfo& info);
