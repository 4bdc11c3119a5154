#include "gif_output.h"

#include <cmath>

#include "framebuffer.h"
#include "gif_recorder.h"
#include "orbit_tap.h"
#include "output_file.h"
#include "trace.h"

namespace {

void count_event(const OrbitSample&, void* events) { ++*static_cast<uint64_t*>(events); }

struct GifOutput : Output {
    GifSettings settings;
    OutputFile out;
    GifRecording gif;
    int64_t step_us = 0;
    uint64_t events = 0;        // steps and restarts so far: the headless clock
    int64_t now_us = 0;         // live: the last frame's time on the recording's clock
    uint64_t last_frame_ns = 0; // live: when it was shown; 0 before any
    uint64_t frames = 0;        // live: frames seen so far
    uint64_t first_slot = 0;    // the frame or event count of the first frame kept
    uint64_t kept_slot = 0;     // and of the last
    bool kept_any = false;

    explicit GifOutput(const GifSettings& s)
        : settings(s), step_us(std::llround(s.headless_step_seconds * 1e6)) {
        takes_frames = true;
    }

    bool open(Failure* error) override {
        if (!output_create(settings.path, &out, error)) return false;
        if (!gif_open(&gif, out.file, shown_name(settings.path))) {
            *error = {errno_kind(gif.write_errno, FailureKind::output), gif.error};
            gif_discard(&gif);
            output_abandon(&out);
            return false;
        }
        if (!orbit_tap_listen(count_event, &events)) {
            *error = {FailureKind::output, output_failure(settings.path, orbit_tap_full)};
            gif_discard(&gif);
            output_abandon(&out);
            return false;
        }
        return true;
    }

    // One frame or step in every K from the first, and any later frame of one
    // already kept.
    bool keep(uint64_t slot) {
        if (!kept_any) {
            kept_any = true;
            first_slot = slot;
        } else if (slot != kept_slot && (slot - first_slot) / settings.every ==
                                            (kept_slot - first_slot) / settings.every) {
            return false;
        }
        kept_slot = slot;
        return true;
    }

    bool frame(const OutputFrame& frame, Failure* error) override {
        if (frame.live) {
            now_us += std::llround(frame.seconds * 1e6);
            last_frame_ns = frame.time_ns;
        }
        if (frame.screen.width == 0) return true; // graphics has not opened yet
        uint64_t slot = frame.live ? frames++ : events;
        int64_t time_us = frame.live ? now_us : static_cast<int64_t>(events) * step_us;
        if (!keep(slot) || gif_frame(&gif, frame.screen, time_us)) return true;
        *error = {errno_kind(gif.write_errno, FailureKind::output), gif.error};
        return false;
    }

    // The final screen, as --png saves it, stands for one step.
    bool finish(const OutputEnd& end, Failure* error) override {
        orbit_tap_unlisten(count_event, &events);
        int64_t end_us = static_cast<int64_t>(events) * step_us;
        if (last_frame_ns)
            end_us = now_us + static_cast<int64_t>((end.time_ns - last_frame_ns) / 1000);
        bool ok = !end.screen || gif_frame(&gif, *end.screen, end_us);
        ok = gif_close(&gif, end_us + step_us) && ok;
        if (ok) return output_place(&out, error);
        *error = {errno_kind(gif.write_errno, FailureKind::output), gif.error};
        output_abandon(&out);
        return false;
    }

    void abandon(void) override {
        orbit_tap_unlisten(count_event, &events);
        gif_discard(&gif);
        output_abandon(&out);
    }
};

} // namespace

std::unique_ptr<Output> gif_output(const GifSettings& settings) {
    return std::make_unique<GifOutput>(settings);
}
