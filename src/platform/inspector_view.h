// The inspector beside the program (--inspector, --inspector-png): fed by the
// orbit tap, drawn at the frame seam, shown in the backend's second view.
// Nothing of it exists, and the orbit tap stays off, unless one is asked for.
#pragma once

#include <cstdint>

struct Backend;
struct Framebuffer;
struct Options;

// Creates --inspector-png and loads the inspector when either option asks
// for it; false with the message written when the file or the font fails.
bool inspector_view_open(const Options& options, const int16_t* trail_colours);
// Where the run shows: a backend with a second view gets the picture at
// every frame when --inspector asked for it.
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
// Saves --inspector-png from the orbit's last state and lets the inspector
// go; false with the message written when the picture could not be written.
bool inspector_view_finish(void);
// Lets the inspector go after a run that never began; a PNG created for it is removed.
void inspector_view_abandon(void);
