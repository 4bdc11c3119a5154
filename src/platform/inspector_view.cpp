#include "inspector_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "backend.h"
#include "clock.h"
#include "graphics.h"
#include "inspector.h"
#include "orbit_tap.h"
#include "output_list.h"

namespace {

// While the program steps, at most 60 frames a second, each followed by 39
// times its cost (the program keeps 97.5 % of its time), but at least four
// a second. While it waits for a key, as fast as frames come.
constexpr uint64_t fastest_frame_ns = 1000000000 / 60;
constexpr uint64_t slowest_frame_ns = 1000000000 / 4;
constexpr uint64_t work_to_wait_ratio = 39;

struct View {
    std::shared_ptr<Inspector> inspector; // null: none asked for, or no longer needed
    bool fed = false;                     // here; else by the output that draws it at the end
    const int16_t* trail_colours = nullptr;
    const Backend* backend = nullptr; // shows it; null: nothing does
    uint64_t next_frame_ns = 0;
};

View view;

void feed(const OrbitSample& sample, void* context) {
    inspector_feed(*static_cast<Inspector*>(context), sample);
}

void follow_screen(const Framebuffer& screen) {
    if (screen.colours > 0)
        inspector_set_colours(*view.inspector, view.trail_colours, screen.palette, screen.colours);
}

void let_go(void) {
    if (view.fed) orbit_tap_unlisten(feed, view.inspector.get());
    view = View{};
}

void draw_and_show(const Framebuffer& screen) {
    const uint64_t start = clock_now_ns();
    follow_screen(screen);
    const Inspector& in = *view.inspector;
    const bool drawn = inspector_update(*view.inspector, clock_now_ns);
    const bool open =
        !drawn || view.backend->show_view(in.picture, in.changed_parts, in.changed_count);
    const uint64_t end = clock_now_ns();
    view.next_frame_ns =
        end + frame_wait_ns(end - start, work_to_wait_ratio, fastest_frame_ns, slowest_frame_ns);
    if (open) return;
    // The user closed the inspector: the program goes on as if it never was.
    let_go();
}

} // namespace

bool inspector_view_open(bool shown, const int16_t* trail_colours, std::string* error) {
    view = View{};
    if (!trail_colours || !shown) return true;
    view.trail_colours = trail_colours;
    // the outputs', fed already: one inspector for all, opened here unless
    // --inspector-png did
    view.inspector = outputs_drawn_inspector();
    const bool fed = view.inspector != nullptr;
    if (!fed) view.inspector = std::make_shared<Inspector>();
    std::string reason;
    if (inspector_is_open(*view.inspector)) return true;
    if (!inspector_open(*view.inspector, &reason)) {
        *error = "cannot open the inspector: " + reason;
        view = View{};
        return false;
    }
    if (fed) return true;
    orbit_tap_listen(feed, view.inspector.get());
    view.fed = true;
    return true;
}

std::string inspector_view_cycle_text(void) {
    if (!view.inspector || !view.backend) return "";
    char text[160];
    inspector_cycle_text(inspector_read(*view.inspector), text, sizeof text);
    return text;
}

void inspector_view_attach(const Backend& backend) {
    if (view.inspector && backend.show_view && backend.live) view.backend = &backend;
    // Nothing shows it: as if never asked for.
    else let_go();
}

void inspector_view_frame(const Framebuffer& screen, uint64_t now_ns) {
    if (view.backend && now_ns >= view.next_frame_ns) draw_and_show(screen);
}

void inspector_view_idle(const Framebuffer& screen) {
    if (view.backend) draw_and_show(screen);
}

bool inspector_view_pending(void) {
    return view.backend && (view.inspector->changed || !julia_whole(view.inspector->julia));
}

void inspector_view_close(void) { let_go(); }

void inspector_view_zoom(int x, int y, int steps) {
    if (!view.inspector || !view.backend) return;
    if (x < 0 || inspector_on_plane(*view.inspector, x, y)) inspector_zoom(*view.inspector, steps);
}
