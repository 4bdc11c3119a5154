#include "inspector_json.h"

#include <cassert>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "inspector.h"
#include "output_file.h"
#include "trace.h"

namespace {

void feed(const OrbitSample& sample, void* inspector) {
    inspector_feed(*static_cast<Inspector*>(inspector), sample);
}

std::string number(double v) { return std::isfinite(v) ? trace_double(v) : "null"; }

std::string count(bool known, uint64_t n) { return known ? std::to_string(n) : "null"; }

std::string complex(double re, double im) {
    return "{\"re\": " + number(re) + ", \"im\": " + number(im) + "}";
}

struct InspectorJson : Output {
    InspectorJsonSettings settings;
    OutputFile out;
    std::shared_ptr<Inspector> inspector; // follows the orbit; draws nothing here
    bool fed = false;                     // by this output

    explicit InspectorJson(const InspectorJsonSettings& s)
        : settings{s.path, nullptr, s.feeds}, inspector(s.inspector) {}

    bool open(std::string* error) override {
        if (!output_create(settings.path, &out, error)) return false;
        if (settings.feeds && !orbit_tap_listen(feed, inspector.get())) {
            *error = output_failure(settings.path, orbit_tap_full);
            output_abandon(&out);
            return false;
        }
        fed = settings.feeds;
        return true;
    }

    bool finish(const OutputEnd&, std::string* error) override {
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

std::string inspector_json(const InspectorReading& r) {
    std::string json = "{\n";
    json += "  \"c\": " + (r.fed ? complex(r.c_re, r.c_im) : "null") + ",\n";
    json += "  \"step\": " + count(r.fed, r.step) + ",\n";
    json += "  \"escape_step\": " + count(r.fed && r.escaped, r.escape_step) + ",\n";
    json += "  \"cycle\": ";
    if (r.fed && r.cycle_known) {
        const Cycle& c = r.cycle;
        json += "{\"period\": " + std::to_string(c.period) +
                ", \"multiplier\": {\"re\": " + number(c.multiplier_re) +
                ", \"im\": " + number(c.multiplier_im) + ", \"modulus\": " + number(c.multiplier) +
                "}, \"kind\": \"" + cycle_kind_name(c.kind) +
                "\", \"estimated\": " + (c.estimated ? "true" : "false") + "}";
    } else {
        json += "null";
    }
    json += ",\n  \"double\": ";
    if (r.fed && r.double_known) {
        json += "{\"part_step\": " + count(r.parted, r.part_step) +
                ", \"escape_step\": " + count(r.double_escaped, r.double_escape_step) +
                ", \"apart\": " + (r.apart_known ? number(r.apart) : "null") + "}";
    } else {
        json += "null";
    }
    json += ",\n  \"plane\": {\"centre\": " + complex(r.plane_re, r.plane_im) +
            ", \"width\": " + number(r.plane_width) + "}\n}\n";
    return json;
}

std::unique_ptr<Output> inspector_json_output(const InspectorJsonSettings& settings) {
    assert(settings.inspector);
    return std::make_unique<InspectorJson>(settings);
}
