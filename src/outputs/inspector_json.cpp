/*
 * Writes what an Inspector knows at the end of a run as one JSON object in an output file. Opening
 * creates the file and, where the settings ask for it, hooks the inspector to the orbit tap;
 * finishing unhooks it, lets it run on, takes one reading, and formats that before the file is
 * placed. Abandoning unhooks and drops the file instead. The formatting works from the reading
 * alone, so inspector_json can be called without an output.
 */
#include "inspector_json.h"

#include <cassert>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "inspector.h"
#include "output_file.h"
#include "trace.h"
#include "words.h"

namespace {

void feed(const OrbitSample& sample, void* inspector) {
    inspector_feed(*static_cast<Inspector*>(inspector), sample);
}

// JSON has no infinity or NaN, so those become null.
std::string number(double v) { return std::isfinite(v) ? trace_double(v) : "null"; }

std::string count(bool known, uint64_t n) { return known ? std::to_string(n) : "null"; }

std::string complex(double re, double im) {
    return "{\"re\": " + number(re) + ", \"im\": " + number(im) + "}";
}

// The exact value, and as the title writes it.
std::string complex_with_text(double re, double im) {
    return "{\"re\": " + number(re) + ", \"im\": " + number(im) + ", \"text\": \"" +
           words_complex(re, im) + "\"}";
}

// The rotation number is a quoted fraction such as "1/3" and is written for a parabolic cycle
// only; other kinds get null.
std::string cycle(const Cycle& c) {
    const std::string rotation =
        c.kind == CycleKind::parabolic
            ? "\"" + std::to_string(c.rotation) + "/" + std::to_string(c.rotation_of) + "\""
            : "null";
    return "{\"period\": " + std::to_string(c.period) +
           ", \"multiplier\": {\"re\": " + number(c.multiplier_re) +
           ", \"im\": " + number(c.multiplier_im) + ", \"modulus\": " + number(c.multiplier) +
           ", \"angle_turns\": " + number(c.angle) + "}, \"kind\": \"" + cycle_kind_name(c.kind) +
           "\", \"rotation_number\": " + rotation +
           ", \"estimated\": " + (c.estimated ? "true" : "false") + "}";
}

// What the double orbit's line says, field by field: where it parted and by
// how much, and, while neither orbit has escaped, whether it is back.
std::string double_orbit(const InspectorReading& r) {
    // While both orbits are bounded, an apart of exactly 0 gives back true and still_apart_by
    // null; an apart of 1e-16 gives false and 1e-16. Once either has escaped, or if they never
    // parted, the two fields are false and null.
    const bool side_by_side = r.parted && r.apart_known && !r.escaped && !r.double_escaped;
    const bool back = side_by_side && r.apart == 0;
    return std::string("{\"parted\": ") + (r.parted ? "true" : "false") +
           ", \"parted_at_step\": " + count(r.parted, r.part_step) +
           ", \"parted_by\": " + (r.parted ? number(r.part_by) : "null") +
           ", \"back_on_the_same_cycle\": " + (back ? "true" : "false") +
           ", \"still_apart_by\": " + (side_by_side && !back ? number(r.apart) : "null") +
           ", \"escape_step\": " + count(r.double_escaped, r.double_escape_step) + "}";
}

struct InspectorJson : Output {
    InspectorJsonSettings settings;
    OutputFile out;
    std::shared_ptr<Inspector> inspector; // follows the orbit; draws nothing here
    bool fed = false;                     // by this output

    // The settings copy leaves its inspector null, so the member holds this output's only share
    // and resetting it gives that share up.
    explicit InspectorJson(const InspectorJsonSettings& s)
        : settings{s.path, nullptr, s.feeds}, inspector(s.inspector) {}

    // The file comes first, so a refused listener has to abandon it. fed is set only once
    // listening has succeeded, which keeps the later unlisten calls matched to a real
    // registration.
    bool open(Failure* error) override {
        if (!output_create(settings.path, &out, error)) return false;
        if (settings.feeds && !orbit_tap_listen(feed, inspector.get())) {
            *error = {FailureKind::output, output_failure(settings.path, orbit_tap_full)};
            output_abandon(&out);
            return false;
        }
        fed = settings.feeds;
        return true;
    }

    bool finish(const OutputEnd&, Failure* error) override {
        // The tap holds a bare pointer to the inspector, so it must be unhooked before the reset
        // below, with the same function and context it was added with.
        if (fed) orbit_tap_unlisten(feed, inspector.get());
        fed = false;
        inspector_run_on(*inspector);
        const std::string text = inspector_json(inspector_read(*inspector));
        inspector.reset();
        // a failed write shows in the stream's error, which placing it reports
        std::fwrite(text.data(), 1, text.size(), out.file);
        return output_place(&out, error);
    }

    void abandon(void) override {
        if (fed) orbit_tap_unlisten(feed, inspector.get());
        fed = false;
        inspector.reset();
        output_abandon(&out);
    }
};

} // namespace

// The top-level keys are the same for every reading, with null for what is not known: a fed orbit
// that has not escaped gives "escape_step": null. Everything but the plane also depends on r.fed,
// so an inspector that saw no sample yields nulls and its plane.
std::string inspector_json(const InspectorReading& r) {
    std::string json = "{\n";
    json += "  \"c\": " + (r.fed ? complex_with_text(r.c_re, r.c_im) : "null") + ",\n";
    json += "  \"step\": " + count(r.fed, r.step) + ",\n";
    json += "  \"escape_step\": " + count(r.fed && r.escaped, r.escape_step) + ",\n";
    json += "  \"cycle\": " + (r.fed && r.cycle_known ? cycle(r.cycle) : "null") + ",\n";
    json += "  \"centre\": " +
            (r.fed && r.centre_known ? complex_with_text(r.centre_re, r.centre_im) : "null") +
            ",\n";
    json += "  \"double\": " + (r.fed && r.double_known ? double_orbit(r) : "null") + ",\n";
    json += "  \"plane\": {\"centre\": " + complex(r.plane_re, r.plane_im) +
            ", \"width\": " + number(r.plane_width) + "}\n}\n";
    return json;
}

std::unique_ptr<Output> inspector_json_output(const InspectorJsonSettings& settings) {
    // feed and finish dereference the inspector without a check, so it is required even when this
    // output does not feed it.
    assert(settings.inspector);
    return std::make_unique<InspectorJson>(settings);
}
