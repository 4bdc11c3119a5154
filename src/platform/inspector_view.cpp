/*
 * Runs an inspector as a view: orbit samples go into it through a tap listener, unless the outputs
 * feed it already, and each due frame redraws it and hands the changed parts of its picture to the
 * backend. Input goes the other way: a press, a drag or a request for the centre becomes a typed c
 * delivered to the backend, while zoom and size change the inspector itself. The view must be
 * opened, then attached, before it draws. The attached view is also kept in a file-wide pointer,
 * from which the free functions at the end answer.
 */
#include "inspector_view.h"

#include <algorithm>
#include <memory>
#include <string>

#include "clock.h"
#include "graphics.h"
#include "inspector.h"
#include "orbit_tap.h"

namespace {

// While the program steps, at most 60 frames a second, each followed by 39
// times its cost (the program keeps 97.5 % of its time), but at least four
// a second. While it waits for a key, as fast as frames come.
constexpr uint64_t fastest_frame_ns = 1000000000 / 60;
constexpr uint64_t slowest_frame_ns = 1000000000 / 4;
constexpr uint64_t work_to_wait_ratio = 39;

struct InspectorView;
// The one attached, for the page's question about the cycle.
const InspectorView* shown = nullptr;

// The context is the Inspector given to orbit_tap_listen; the destructor passes the same pair to
// stop listening.
void feed(const OrbitSample& sample, void* context) {
    inspector_feed(*static_cast<Inspector*>(context), sample);
}

struct InspectorView final : View {
    std::shared_ptr<Inspector> inspector;
    const bool outputs_feed; // the outputs' inspector, which they feed
    bool fed = false;        // by the orbit tap, here
    const int16_t* trail_colours;
    const Backend* backend = nullptr; // shows it, once attached
    // Zero makes the first frame due at once.
    uint64_t next_frame_ns = 0;

    explicit InspectorView(const InspectorViewSettings& settings)
        : inspector(settings.drawn), outputs_feed(settings.drawn != nullptr),
          trail_colours(settings.trail_colours) {
        if (!inspector) inspector = std::make_shared<Inspector>();
        // A width of 0 leaves the inspector at its own size, whatever the height.
        if (settings.width) inspector_resize(*inspector, settings.width, settings.height);
    }

    ~InspectorView() override {
        // The tap holds a bare pointer, so it must let go here, before the members are destroyed
        // and the inspector perhaps with them.
        if (fed) orbit_tap_unlisten(feed, inspector.get());
        if (shown == this) shown = nullptr;
    }

    bool open(Failure* error) override {
        // the outputs' may be open already (--inspector-png opens it)
        if (inspector_is_open(*inspector)) return true;
        std::string reason;
        if (!inspector_open(*inspector, &reason)) {
            *error = {FailureKind::display, "cannot open the inspector: " + reason};
            return false;
        }
        // Listening here as well would feed an inspector of the outputs each sample twice.
        if (outputs_feed) return true;
        if (!orbit_tap_listen(feed, inspector.get())) {
            *error = {FailureKind::display,
                      std::string("cannot open the inspector: ") + orbit_tap_full};
            return false;
        }
        fed = true;
        return true;
    }

    ViewSizes sizes(void) const override {
        ViewSizes sizes;
        sizes.width = inspector->width;
        sizes.height = inspector->height;
        sizes.least_width = inspector_min_width;
        sizes.least_height = inspector_min_height;
        sizes.shared_width = inspector_shared_width;
        sizes.most_width = sizes.most_height = inspector_max_side;
        return sizes;
    }

    bool attach(const Backend& shower) override {
        // The backend must offer both calls; on refusal neither backend nor shown is touched, so
        // the page's questions go on as before.
        if (!shower.show_view || !shower.live) return false;
        backend = &shower;
        shown = this;
        return true;
    }

    // A frame that is not yet due counts as success; false comes only from a show_view that
    // returned false.
    bool frame(const Framebuffer& screen, uint64_t now_ns) override {
        return now_ns < next_frame_ns || draw_and_show(screen);
    }

    // Work is left when the inspector has changed since it was drawn or its Julia picture is still
    // incomplete.
    bool pending(void) override { return inspector->changed || !julia_whole(inspector->julia); }

    bool idle(const Framebuffer& screen) override { return draw_and_show(screen); }

    void input(const Input& input) override {
        if (input.kind == InputKind::view_resize) resize(input.x, input.y);
        else inspector_take(*inspector, input);
    }

    // A window the window manager made smaller than the layout holds shows
    // the picture's top left.
    void resize(int width, int height) {
        // The size is clamped before it is compared, so shrinking a window further below the least
        // size does not lay the picture out again.
        width = std::clamp(width, inspector_min_width, inspector_max_side);
        height = std::clamp(height, inspector_min_height, inspector_max_side);
        if (width != inspector->width || height != inspector->height)
            inspector_resize(*inspector, width, height);
    }

    bool draw_and_show(const Framebuffer& screen) {
        const uint64_t start = clock_now_ns();
        // With no colours in the screen's palette yet, the inspector keeps those it has.
        if (screen.colours > 0)
            inspector_set_colours(*inspector, trail_colours, screen.palette, screen.colours);
        const Inspector& in = *inspector;
        const bool drawn = inspector_update(*inspector, clock_now_ns);
        // When the update drew nothing, nothing is sent and the view counts as open.
        const bool open =
            !drawn || backend->show_view(in.picture, in.changed_parts, in.changed_count);
        const uint64_t end = clock_now_ns();
        // The cost includes showing the picture, and the wait runs from the end of the frame. A
        // frame of 2 ms asks for 78 ms of rest; one of 10 ms would ask for 390 ms and is held to
        // 250 ms.
        next_frame_ns = end + frame_wait_ns(end - start, work_to_wait_ratio, fastest_frame_ns,
                                            slowest_frame_ns);
        return open;
    }
};

} // namespace

namespace {

void type_c(double re, double im, bool dragged) {
    Input typed;
    typed.kind = InputKind::set_c;
    typed.re = re;
    typed.im = im;
    // A drag sets steps to 1, the mark by which the input queue lets a newer c replace one still
    // waiting; a press or the centre leaves 0 and keeps its own place.
    typed.steps = dragged;
    backend_deliver(typed);
}

} // namespace

bool inspector_take(Inspector& inspector, const Input& input) {
    double re, im;
    switch (input.kind) {
    case InputKind::view_zoom:
        // A negative x stands for a zoom that has no pointer position, so it skips the test for
        // the plane.
        if (input.x < 0 || inspector_on_plane(inspector, input.x, input.y))
            inspector_zoom(inspector, input.steps);
        return true;
    case InputKind::view_zoom_to: inspector_set_zoom(inspector, input.steps); return true;
    case InputKind::view_pointer_down:
    case InputKind::view_pointer_move:
        // A press off the plane may still hit the centre control, which is handled as if
        // view_centre had come in. A drag off the plane changes nothing, yet it is taken, so the
        // caller does not pass it on.
        if (inspector_plane_point(inspector, input.x, input.y, &re, &im))
            type_c(re, im, input.kind == InputKind::view_pointer_move);
        else if (input.kind == InputKind::view_pointer_down &&
                 inspector_on_centre_control(inspector, input.x, input.y))
            return inspector_take(inspector, Input{InputKind::view_centre});
        return true;
    case InputKind::view_centre: {
        const InspectorReading reading = inspector_read(inspector);
        // Without a known centre the request is taken and c stays where it is.
        if (reading.centre_known) type_c(reading.centre_re, reading.centre_im, false);
        return true;
    }
    default: return false;
    }
}

std::unique_ptr<View> inspector_view(const InspectorViewSettings& settings) {
    return std::make_unique<InspectorView>(settings);
}

int inspector_view_zoom(void) { return shown ? shown->inspector->plane_zoom : 0; }

bool inspector_view_plane(int* x, int* y, int* side) {
    if (!shown) return false;
    const RgbClip& plane = shown->inspector->layout.plane;
    *x = plane.x, *y = plane.y, *side = plane.width;
    return true;
}

std::string inspector_view_cycle_text(void) {
    if (!shown) return "";
    char text[160];
    inspector_cycle_text(inspector_read(*shown->inspector), text, sizeof text);
    return text;
}
