#include "recording.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gif_recorder.h"
#include "graphics.h"
#include "options.h"
#include "orbit_csv.h"
#include "orbit_tap.h"
#include "outputs.h"
#include "platform.h"

namespace {

// Headless, the recording shows a step in this many seconds: a pace a person
// can follow.
double headless_step_seconds(const Options&) { return 1.0 / 30; }

using Clock = std::chrono::steady_clock;

struct Recording {
    FILE* gif_file = nullptr;
    std::string gif_path;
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

    FILE* csv_file = nullptr;
    std::string csv_path;
    OrbitCsv csv;

    // A write failed during the run, and was reported.
    bool gif_failed = false, csv_failed = false;
};

Recording rec;

void count_event(const OrbitSample&, void*) { rec.events++; }

bool create(const std::string& path, const char* mode, FILE** file) {
    *file = std::fopen(path.c_str(), mode);
    if (*file) return true;
    platform_report("cannot write " + path + ": " + std::strerror(errno));
    return false;
}

// Never a device such as /dev/null.
void remove_file(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) std::remove(path.c_str());
}

// Closes a file its writer has completed and flushed (written) or given up
// on with error; a file without a whole recording in it is removed.
bool close_file(FILE** file, const std::string& path, bool written, const std::string& error,
                bool reported) {
    errno = 0;
    bool closed = std::fclose(*file) == 0;
    *file = nullptr;
    if (written && !closed)
        platform_report("cannot write " + path + ": " +
                        (errno ? std::strerror(errno) : "write error"));
    else if (!written && !reported)
        platform_report(error);
    if (written && closed) return true;
    remove_file(path);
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
    rec.gif_path = options.record_path;
    rec.csv_path = options.orbit_csv_path;
    if (!rec.gif_path.empty()) {
        if (!create(rec.gif_path, "wb", &rec.gif_file)) return false;
        if (!gif_open(&rec.gif, rec.gif_file, rec.gif_path)) {
            platform_report(rec.gif.error);
            recording_abandon();
            return false;
        }
        orbit_tap_listen(count_event, nullptr);
    }
    if (!rec.csv_path.empty()) {
        std::string error;
        if (!create(rec.csv_path, "w", &rec.csv_file)) {
            recording_abandon();
            return false;
        }
        if (!orbit_csv_open(&rec.csv, rec.csv_file, rec.csv_path, &error)) {
            platform_report(error);
            recording_abandon();
            return false;
        }
        orbit_tap_listen(orbit_csv_listener, &rec.csv);
    }
    recording_on = rec.gif_file || rec.csv_file;
    return true;
}

void recording_frame(const Framebuffer& screen, double seconds, bool live) {
    if (live) {
        rec.now_us += std::llround(seconds * 1e6);
        rec.last_frame_at = Clock::now();
    }
    if (screen.width == 0) return; // graphics has not opened yet
    if (rec.csv_file && rec.csv.write_errno) {
        std::string error;
        orbit_csv_close(&rec.csv, &error);
        end_run(error, &rec.csv_failed);
    }
    if (!rec.gif_file) return;
    uint64_t slot = live ? rec.frames++ : rec.events;
    int64_t time_us = live ? rec.now_us : static_cast<int64_t>(rec.events) * rec.step_us;
    if (keep(slot) && !gif_frame(&rec.gif, screen, time_us))
        end_run(rec.gif.error, &rec.gif_failed);
}

bool recording_finish(void) {
    recording_on = false;
    stop_listening();
    bool written = true;
    if (rec.gif_file) {
        // The final screen, as --png saves it, stands for one step.
        int64_t end_us = static_cast<int64_t>(rec.events) * rec.step_us;
        if (rec.last_frame_at != Clock::time_point{})
            end_us = rec.now_us + std::chrono::duration_cast<std::chrono::microseconds>(
                                      Clock::now() - rec.last_frame_at)
                                      .count();
        const Framebuffer* screen = graph_screen();
        bool ok = (!screen || gif_frame(&rec.gif, *screen, end_us));
        ok = gif_close(&rec.gif, end_us + rec.step_us) && ok;
        written = close_file(&rec.gif_file, rec.gif_path, ok, rec.gif.error, rec.gif_failed);
    }
    if (rec.csv_file) {
        std::string error;
        bool ok = orbit_csv_close(&rec.csv, &error);
        written = close_file(&rec.csv_file, rec.csv_path, ok, error, rec.csv_failed) && written;
    }
    return written;
}

void recording_abandon(void) {
    recording_on = false;
    stop_listening();
    if (rec.gif_file) {
        gif_close(&rec.gif, 0);
        std::fclose(rec.gif_file);
        rec.gif_file = nullptr;
        remove_file(rec.gif_path);
    }
    if (rec.csv_file) {
        std::fclose(rec.csv_file);
        rec.csv_file = nullptr;
        remove_file(rec.csv_path);
    }
}
