// The inspector beside the program (--inspector): fed by the orbit tap, drawn
// at the frame seam, shown in the backend's second view. Nothing of it
// exists, and the orbit tap stays off for it, unless it is asked for.
// (--inspector-png is an output of its own, inspector_png.h; with both, the
// view shows that output's inspector rather than run a second.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "view.h"

struct Inspector;

struct InspectorViewSettings {
    const int16_t* trail_colours; // the program's, by age
    // The outputs' inspector, fed already, when they have one; null: the
    // view opens and feeds its own.
    std::shared_ptr<Inspector> drawn;
    int width = 0, height = 0; // the picture's size as it opens; 0: the inspector's own
};

// Opening fails ("cannot open the inspector: ...") when its font does. Its
// view resized, it lays its picture out again for the new size, taken into
// the sizes the layout holds; its other input is inspector_take's.
std::unique_ptr<View> inspector_view(const InspectorViewSettings& settings);

// The inputs meant for the inspector, taken by the view's, or in a run without
// a view (headless) by the one of the files. False for any other input.
// - view_zoom: the wheel zooms the parameter plane about c by the notches,
//   each a factor of the square root of 2 (steps > 0: in), when view pixel x,
//   y lies on it or x < 0; view_zoom_to zooms it to steps from its start.
// - view_pointer_down, view_pointer_move: a press or a drag on the plane
//   moves c to the grid point under it (inspector_plane_point), and
//   view_centre, or a press on the "To the centre" control, to the centre of
//   its component when its cycle attracts: each
//   is delivered to the program as a typed c (InputKind::set_c), which
//   restarts the orbit.
bool inspector_take(Inspector& inspector, const Input& input);

// The line the shown inspector writes about the cycle ("cycle: period 3,
// |multiplier| 0.5, attracting"), for the page's status text; empty when no
// inspector is shown.
std::string inspector_view_cycle_text(void);
// The shown inspector's parameter plane, as steps of zoom from the screen's
// frame (zoom:N), for the page's address; 0 when no inspector is shown.
int inspector_view_zoom(void);
// Where the shown inspector's picture has its parameter plane, for the page's
// zoom buttons; false when no inspector is shown.
bool inspector_view_plane(int* x, int* y, int* side);
