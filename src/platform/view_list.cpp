#include "view_list.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "inspector.h"
#include "inspector_view.h"
#include "options.h"
#include "output_list.h"
#include "view.h"

namespace {

struct ViewOption {
    bool Options::*asked;
    // null when the program cannot make it (no inspector): the option does nothing
    std::unique_ptr<View> (*make)(const Options& options, const int16_t* trail_colours);
};

const ViewOption view_table[] = {
    {&Options::inspector,
     [](const Options& o, const int16_t* trail_colours) {
         if (!trail_colours) return std::unique_ptr<View>();
         // one inspector for the window and the files, so that they agree
         return inspector_view(
             {trail_colours, outputs_drawn_inspector(), o.inspector_width, o.inspector_height});
     }},
};

std::vector<std::unique_ptr<View>> views;
bool attached = false; // frames and input come only once the backend shows them

// Views the user closed go, and the run goes on as if they never were.
template <typename Shown>
void drive(Shown shown) {
    if (!attached) return;
    views.erase(std::remove_if(views.begin(), views.end(),
                               [&](const std::unique_ptr<View>& view) { return !shown(*view); }),
                views.end());
}

} // namespace

bool views_open(const Options& options, const int16_t* trail_colours, Failure* error) {
    views_close();
    if (options.headless) return true;
    for (const ViewOption& entry : view_table) {
        if (!(options.*entry.asked)) continue;
        std::unique_ptr<View> view = entry.make(options, trail_colours);
        if (!view) continue;
        if (!view->open(error)) {
            views_close();
            return false;
        }
        views.push_back(std::move(view));
    }
    return true;
}

ViewSizes views_sizes(void) {
    ViewSizes widest;
    for (const std::unique_ptr<View>& view : views)
        if (view->sizes().width > widest.width) widest = view->sizes();
    return widest;
}

void views_attach(const Backend& backend) {
    attached = true;
    drive([&](View& view) { return view.attach(backend); });
}

void views_frame(const Framebuffer& screen, uint64_t now_ns) {
    drive([&](View& view) { return view.frame(screen, now_ns); });
}

bool views_pending(void) {
    return attached &&
           std::any_of(views.begin(), views.end(),
                       [](const std::unique_ptr<View>& view) { return view->pending(); });
}

void views_idle(const Framebuffer& screen) {
    drive([&](View& view) { return view.idle(screen); });
}

void views_take(const Input& input) {
    if (attached && !views.empty()) {
        for (const std::unique_ptr<View>& view : views) view->input(input);
        return;
    }
    // no view shows it (headless): what a key script meant for the inspector
    // goes to the one of the files
    if (std::shared_ptr<Inspector> inspector = outputs_drawn_inspector())
        inspector_take(*inspector, input);
}

void views_close(void) {
    views.clear();
    attached = false;
}
