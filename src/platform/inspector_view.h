// The inspector beside the program (--inspector): fed by the orbit tap, drawn
// at the frame seam, shown in the backend's second view. Nothing of it
// exists, and the orbit tap stays off for it, unless it is asked for.
// (--inspector-png is an output of its own, inspector_png.h; with both, the
// view shows that output's inspector rather than run a second.)
#pragma once

#include <cstdint>
#include <string>

struct Backend;
struct Framebuffer;

// Loads the inspector when shown; false with *error ("cannot open the
// inspector: ...") when its font fails.
bool inspector_view_open(bool shown, const int16_t* trail_colours, std::string* error);
// Where the run shows: a backend with a second view gets the picture at
// every frame; any other lets the inspector go.
void inspector_view_attach(const Backend& backend);
// At the frame seam, after the screen was shown, at now_ns on the monotonic
// clock. The inspector keeps its own pace: at most a frame for each of the
// program's, spaced so that they take a small part of the time, and the
// program's window keeps its frame rate and the program its steps.
void inspector_view_frame(const Framebuffer& screen, uint64_t now_ns);
// True while a shown inspector has more to draw than it has drawn: it needs
// frames even when the program waits for a key...
bool inspector_view_pending(void);
// ...and then gets them from here, unpaced: the program has nothing to do.
void inspector_view_idle(const Framebuffer& screen);
// Zooms the parameter plane about c by steps factors of the square root of 2
// (steps > 0: in) when view pixel (x, y) lies on it or x < 0.
void inspector_view_zoom(int x, int y, int steps);
// The line the shown inspector writes about the cycle ("cycle: period 3,
// |multiplier| 0.5, attracting"), for the page's status text; empty when no
// inspector is shown.
std::string inspector_view_cycle_text(void);
// Lets the inspector go, at the end of a run or after one that never began.
void inspector_view_close(void);
