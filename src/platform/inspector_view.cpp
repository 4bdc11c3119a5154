#include "inspector_view.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "backend.h"
#include "clock.h"
#include "graphics.h"
#include "inspector.h"
#include "options.h"
#include "orbit_tap.h"
#include "output_file.h"
#include "outputs.h"
#include "png_file.h"

namespace {

// While the program steps, at most 60 frames a second, each followed by 39
// times its cost (the program keeps 97.5 % of its time), but at least four
// a second. While it waits for a key, as fast as frames come.
constexpr uint64_t fastest_frame_ns = 1000000000 / 60;
constexpr uint64_t slowest_frame_ns = 1000000000 / 4;
constexpr uint64_t work_to_wait_ratio = 39;

struct View {
    std::unique_ptr<Inspector> inspector; // null: none asked for, or no longer needed
    const int16_t* trail_colours = nullptr;
    const Backend* backend = nullptr; // shows it; null: nothing does
    OutputFile png;                   // --inspector-png, whole or absent as the other outputs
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
    if (view.inspector) orbit_tap_unlisten(feed, view.inspector.get());
    view = View{};
}

bool save_png(void) {
    Inspector& in = *view.inspector;
    const Framebuffer* screen = graph_screen();
    std::string error = "no screen was opened";
    if (screen) {
        follow_screen(*screen);
        inspector_settle(in);
        if (rgb_png_write(view.png.file, in.picture, &error)) {
            if (output_commit(&view.png, &error)) return true;
            platform_report("cannot write " + view.png.name + ": " + error);
            return false;
        }
    }
    platform_report("cannot write " + view.png.name + ": " + error);
    output_abandon(&view.png);
    return false;
}

void draw_and_show(const Framebuffer& screen) {
    const uint64_t start = clock_now_ns();
    follow_screen(screen);
    const Inspector& in = *view.inspector;
    const bool drawn = inspector_update(*view.inspector);
    const bool open =
        !drawn || view.backend->show_view(in.picture, in.changed_parts, in.changed_count);
    const uint64_t end = clock_now_ns();
    view.next_frame_ns =
        end + frame_wait_ns(end - start, work_to_wait_ratio, fastest_frame_ns, slowest_frame_ns);
    if (open) return;
    // The user closed the inspector: the program goes on as if it never was.
    view.backend = nullptr;
    if (!view.png.file) let_go();
}

} // namespace

bool inspector_view_open(const Options& options, const int16_t* trail_colours) {
    view = View{};
    const bool shown = options.inspector && !options.headless;
    if (!trail_colours || (!shown && options.inspector_png_path.empty())) return true;
    const std::string& path = options.inspector_png_path;
    std::string error;
    if (!path.empty() && !output_open(path, &view.png, &error)) {
        platform_report("cannot write " + path + ": " + error);
        return false;
    }
    view.inspector = std::make_unique<Inspector>();
    view.trail_colours = trail_colours;
    if (!inspector_open(*view.inspector, &error)) {
        platform_report("cannot open the inspector: " + error);
        inspector_view_abandon();
        return false;
    }
    orbit_tap_listen(feed, view.inspector.get());
    return true;
}

void inspector_view_attach(const Backend& backend) {
    if (view.inspector && backend.show_view && backend.live) view.backend = &backend;
    // Nothing shows it and no file wants it: as if never asked for.
    else if (!view.png.file) let_go();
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

bool inspector_view_finish(void) {
    const bool saved = !view.png.file || save_png();
    let_go();
    return saved;
}

void inspector_view_abandon(void) {
    if (view.png.file) output_abandon(&view.png);
    let_go();
}
