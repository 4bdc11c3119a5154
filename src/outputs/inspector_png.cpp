/*
 * Taps the orbit into an inspector during the run and writes its picture as a PNG at the end.
 * Opening creates the output file, opens the inspector and then listens to the orbit tap;
 * finishing undoes the listening first, then settles the picture, writes it and puts the file in
 * place. Each way out drops this output's share of the inspector.
 */
#include "inspector_png.h"

#include <cassert>

#include "framebuffer.h"
#include "inspector.h"
#include "output_file.h"
#include "png_file.h"
#include "trace.h"

namespace {

void feed(const OrbitSample& sample, void* inspector) {
    inspector_feed(*static_cast<Inspector*>(inspector), sample);
}

struct InspectorPng : Output {
    InspectorPngSettings settings;
    OutputFile out;
    std::shared_ptr<Inspector> inspector; // large: its pictures and orbit

    // The copied settings get a null inspector, so that the member beside them is the one
    // reference held here and resetting it lets go of this output's share.
    explicit InspectorPng(const InspectorPngSettings& s)
        : settings{s.path, s.trail_colours, nullptr}, inspector(s.inspector) {}

    bool open(Failure* error) override {
        if (!output_create(settings.path, &out, error)) return false;
        std::string reason;
        if (!inspector_open(*inspector, &reason)) {
            *error = {FailureKind::output, "cannot open the inspector: " + reason};
            inspector.reset();
            output_abandon(&out);
            return false;
        }
        if (!orbit_tap_listen(feed, inspector.get())) {
            *error = {FailureKind::output, output_failure(settings.path, orbit_tap_full)};
            inspector.reset();
            output_abandon(&out);
            return false;
        }
        return true;
    }

    bool finish(const OutputEnd& end, Failure* error) override {
        orbit_tap_unlisten(feed, inspector.get());
        // This reason stands when there is no screen; a failed PNG write replaces its text.
        Failure reason{FailureKind::output, "no screen was opened"};
        if (end.screen) {
            if (end.screen->colours > 0)
                inspector_set_colours(*inspector, settings.trail_colours, end.screen->palette,
                                      end.screen->colours);
            inspector_settle(*inspector);
            if (rgb_png_write(out.file, inspector->picture, &reason)) {
                inspector.reset();
                return output_place(&out, error);
            }
        }
        inspector.reset();
        *error = {reason.kind, "cannot write " + shown_name(out.name) + ": " + reason.text};
        output_abandon(&out);
        return false;
    }

    void abandon(void) override {
        // The pointer is null after a failed open or a finish, when there is no listener left to
        // remove.
        if (inspector) orbit_tap_unlisten(feed, inspector.get());
        inspector.reset();
        output_abandon(&out);
    }
};

} // namespace

std::unique_ptr<Output> inspector_png_output(const InspectorPngSettings& settings) {
    assert(settings.inspector);
    return std::make_unique<InspectorPng>(settings);
}
