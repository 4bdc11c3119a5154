// A view: a second picture that follows the run, shown beside the screen in
// the backend's second view (Backend::show_view: a second window, a second
// canvas). The inspector's window (--inspector) is one; this header is the
// guide for the next.
//
// The core holds the run's views in a list (view_list.h), as it does the
// outputs. It opens them before the display, so that a view that cannot be
// drawn ends the run before a window shows; attaches them to the backend once
// it is open; and then drives them from its frame seam and its waits:
//   frame    after every frame of the screen, at its time: the view keeps its
//            own pace and shows only when it is due and has changed, so that
//            the screen keeps its frame rate and the program its steps;
//   pending  asked before the core waits for input: true while the view has
//            more to draw than it has drawn;
//   idle     then, when the wait ran out with no input, a frame unpaced;
//   input    each input the backend or the key script delivers for the view
//            (InputKind's view_ kinds: a zoom, a resize of its window, a press
//            or a drag on its picture, in view pixels).
// A view whose user closed it (show_view false) says so from frame or idle:
// the core lets it go and the run goes on as if it never was.
//
// Adding a view:
//   1. Its own file, NAME_view.h/.cpp: a settings struct holding what it
//      needs (never the whole Options) and a maker returning a View.
//   2. Its option in the option table (options.h, options.cpp) and one line
//      in the core's view table (view_list.cpp) that makes it from them.
//   3. Any input of its own: a kind in backend.h's InputKind that the core
//      hands to views (view_list.cpp, views_take), and what each backend
//      delivers for it.
// A view reads no option, output or key of the core's; it shows only through
// the backend it was attached to, only from frame and idle, and never ends
// the run. The clock it reads is the core's (clock.h).
#pragma once

#include <string>

#include "backend.h"

struct View {
    virtual ~View() = default;
    // Loads what it draws with (a font, threads). False with *error (of kind
    // display) when it cannot be: the run does not begin.
    virtual bool open(Failure* error) = 0;
    // Its picture's size as it opens, which the backend's default scale
    // leaves room for beside the screen, and the sizes it takes on view_resize.
    virtual ViewSizes sizes(void) const = 0;
    // The backend that will show it, once open; false when this one cannot (no
    // second view, or no one watches): the core lets the view go.
    virtual bool attach(const Backend& backend) = 0;
    // After the screen was shown at now_ns on the monotonic clock, and (idle)
    // when the core has nothing to do. False once the user has closed it.
    virtual bool frame(const Framebuffer& screen, uint64_t now_ns) = 0;
    virtual bool pending(void) = 0;
    virtual bool idle(const Framebuffer& screen) = 0;
    virtual void input(const Input& input) = 0;
};
