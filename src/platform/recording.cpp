#include "recording.h"

#include <chrono>
#include <cmath>
#include <string>

#include "gif_recorder.h"
#include "graphics.h"
#include "options.h"
#include "orbit_csv.h"
#include "orbit_tap.h"
#include "output_file.h"
#include "outputs.h"
#include "platform.h"

namespace {

// Headless, a recorded step stands 1/--rate s, or 1/30 s without it: the pace
// a person would follow.
double headless_step_seconds(const Options& options) {
    return options.rate ? 1.0 / options.rate : 1.0 / 30;
}

using Clock = std::chrono::steady_clock;

struct Recording {
    OutputFile gif_out;
    GifRecording gif;
    uint32_t every = 1;
    int64_t step_us = 0; // headless: how long a step stands
    uint64_t events = 0; // steps and restarts so far: the headless clock
    int64_t now_us = 0;  // live: the last frame's time on the recording's clock
    Clock::time_point last_frame_at;
    uint64_t frames = 0;     // live: frames seen so far
    uint64_t first_slot = 0; // the frame or event count of the first frame kept
    uint64_t kept_slot = 0;  // and of the last
    bool kept_any = false;

    OutputFile csv_out;
    OrbitCsv csv;

    // A write failed during the run, and was reported.
    bool gif_failed = false, csv_failed = false;
};

Recording rec;

void count_event(const OrbitSample&, void*) { rec.events++; }

bool create(const std::string& path, OutputFile* out) {
    std::string error;
    if (output_open(path, out, &error)) return true;
    platform_report("cannot write " + path + ": " + error);
    return false;
}

// Puts in place a file its writer has completed and flushed (written), or
// gives up one it could not complete: the file named then stays as it was.
bool close_file(OutputFile* out, bool written, const std::string& error, bool reported) {
    if (!written) {
        if (!reported) platform_report(error);
        output_abandon(out);
        return false;
    }
    std::string failure;
    if (output_commit(out, &failure)) return true;
    platform_report("cannot write " + out->name + ": " + failure);
    return false;
}

[[noreturn]] void end_run(const std::string& error, bool* failed) {
    platform_report(error);
    *failed = true;
    throw RunEnded{1};
}

// One frame or step in every K from the first, and any later frame of one
// already kept.
bool keep(uint64_t slot) {
    if (!rec.kept_any) {
        rec.kept_any = true;
        rec.first_slot = slot;
    } else if (slot != rec.kept_slot && (slot - rec.first_slot) / rec.every ==
                                            (rec.kept_slot - rec.first_slot) / rec.every) {
        return false;
    }
    rec.kept_slot = slot;
    return true;
}

void stop_listening(void) {
    orbit_tap_unlisten(count_event, nullptr);
    orbit_tap_unlisten(orbit_csv_listener, &rec.csv);
}

} // namespace

bool recording_on = false;

bool recording_open(const Options& options) {
    rec = Recording{};
    rec.every = options.record_every;
    rec.step_us = std::llround(headless_step_seconds(options) * 1e6);
    if (!options.record_path.empty()) {
        if (!create(options.record_path, &rec.gif_out)) return false;
        if (!gif_open(&rec.gif, rec.gif_out.file, options.record_path)) {
            platform_report(rec.gif.error);
            recording_abandon();
            return false;
        }
        orbit_tap_listen(count_event, nullptr);
    }
    if (!options.orbit_csv_path.empty()) {
        std::string error;
        if (!create(options.orbit_csv_path, &rec.csv_out)) {
            recording_abandon();
            return false;
        }
        if (!orbit_csv_open(&rec.csv, rec.csv_out.file, options.orbit_csv_path, &error)) {
            platform_report(error);
            recording_abandon();
            return false;
        }
        orbit_tap_listen(orbit_csv_listener, &rec.csv);
    }
    recording_on = rec.gif_out.file || rec.csv_out.file;
    return true;
}

void recording_frame(const Framebuffer& screen, double seconds, bool live) {
    if (live) {
        rec.now_us += std::llround(seconds * 1e6);
        rec.last_frame_at = Clock::now();
    }
    if (screen.width == 0) return; // graphics has not opened yet
    if (rec.csv_out.file && rec.csv.write_errno) {
        std::string error;
        orbit_csv_close(&rec.csv, &error);
        end_run(error, &rec.csv_failed);
    }
    if (!rec.gif_out.file) return;
    uint64_t slot = live ? rec.frames++ : rec.events;
    int64_t time_us = live ? rec.now_us : static_cast<int64_t>(rec.events) * rec.step_us;
    if (keep(slot) && !gif_frame(&rec.gif, screen, time_us))
        end_run(rec.gif.error, &rec.gif_failed);
}

bool recording_finish(void) {
    recording_on = false;
    stop_listening();
    bool written = true;
    if (rec.gif_out.file) {
        // The final screen, as --png saves it, stands for one step.
        int64_t end_us = static_cast<int64_t>(rec.events) * rec.step_us;
        if (rec.last_frame_at != Clock::time_point{})
            end_us = rec.now_us + std::chrono::duration_cast<std::chrono::microseconds>(
                                      Clock::now() - rec.last_frame_at)
                                      .count();
        const Framebuffer* screen = graph_screen();
        bool ok = (!screen || gif_frame(&rec.gif, *screen, end_us));
        ok = gif_close(&rec.gif, end_us + rec.step_us) && ok;
        written = close_file(&rec.gif_out, ok, rec.gif.error, rec.gif_failed);
    }
    if (rec.csv_out.file) {
        std::string error;
        bool ok = orbit_csv_close(&rec.csv, &error);
        // as the trace: a run that opened no screen has no orbit to put over
        // a file the user had
        if (ok && !graph_screen() && rec.csv_out.replacing) output_abandon(&rec.csv_out);
        else written = close_file(&rec.csv_out, ok, error, rec.csv_failed) && written;
    }
    return written;
}

void recording_abandon(void) {
    recording_on = false;
    stop_listening();
    if (rec.gif_out.file) {
        gif_close(&rec.gif, 0);
        output_abandon(&rec.gif_out);
    }
    if (rec.csv_out.file) output_abandon(&rec.csv_out);
}
