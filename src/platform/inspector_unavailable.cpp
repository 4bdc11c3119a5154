// The inspector of a build that has none (the browser's: no FreeType, no
// threads): asking for it fails before the run; otherwise nothing happens.
#include "inspector_view.h"

#include "options.h"
#include "outputs.h"

bool inspector_view_open(const Options& options, const int16_t*) {
    if (!options.inspector && options.inspector_png_path.empty()) return true;
    platform_report("this build of the program has no inspector");
    return false;
}

void inspector_view_attach(const Backend&) {}

void inspector_view_frame(const Framebuffer&, uint64_t) {}

bool inspector_view_pending(void) { return false; }

void inspector_view_idle(const Framebuffer&) {}

bool inspector_view_finish(void) { return true; }

void inspector_view_abandon(void) {}
