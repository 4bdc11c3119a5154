// The run's views (view.h), in the order of the view table: the inspector's
// window beside the screen.
#pragma once

#include <cstdint>
#include <string>

struct Backend;
struct Failure;
struct ViewSizes;
struct Framebuffer;
struct Input;
struct Options;

// Opens every view asked for (none in a headless run: no one watches it).
// False with *error when one cannot be; then none is left.
// trail_colours: the program's, for the inspector; null: no inspector.
bool views_open(const Options& options, const int16_t* trail_colours, Failure* error);
// What the backend leaves room for beside the screen: the widest view's
// sizes, none when no view is open.
ViewSizes views_sizes(void);
// Where the run shows: keeps the views this backend can show, lets the others go.
void views_attach(const Backend& backend);
// At the frame seam, after the screen was shown at now_ns.
void views_frame(const Framebuffer& screen, uint64_t now_ns);
// True while a view has more to draw: it needs frames even when the program
// waits for a key...
bool views_pending(void);
// ...and then gets them from here, when the wait for input ran out.
void views_idle(const Framebuffer& screen);
// An input the backend or the key script delivered for the views (view_zoom,
// view_resize, view_zoom_to, view_centre, view_pointer_*); with none to show,
// for the inspector of the files, if any (inspector_take).
void views_take(const Input& input);
// Lets every view go, at the end of a run or after one that never began.
void views_close(void);
