#include "orbit_csv_output.h"

#include "framebuffer.h"
#include "orbit_csv.h"
#include "output_file.h"
#include "trace.h"

namespace {

struct OrbitCsvOutput : Output {
    OrbitCsvSettings settings;
    OutputFile out;
    OrbitCsv csv;
    bool told_cap = false;

    // Frames only tell it when to look for a failed write: the rows come
    // from the orbit tap.
    explicit OrbitCsvOutput(const OrbitCsvSettings& s) : settings(s) { takes_frames = true; }

    bool open(Failure* error) override {
        if (!output_create(settings.path, &out, error)) return false;
        if (!orbit_csv_open(&csv, out.file, shown_name(settings.path), &error->text)) {
            error->kind = written_kind();
            output_abandon(&out);
            return false;
        }
        csv.max_rows = settings.max_rows;
        if (!orbit_tap_listen(orbit_csv_listener, &csv)) {
            *error = {FailureKind::output, output_failure(settings.path, orbit_tap_full)};
            output_abandon(&out);
            return false;
        }
        return true;
    }

    FailureKind written_kind(void) const {
        return errno_kind(csv.write_errno, FailureKind::output);
    }

    // The cap is said once, at the first frame after it was reached.
    void say_if_capped(void) {
        if (told_cap || !csv.capped) return;
        told_cap = true;
        notice = shown_name(settings.path) + " has its " + std::to_string(csv.max_rows) +
                 " rows (--orbit-csv-rows): the orbit's further steps are not written";
    }

    bool frame(const OutputFrame& frame, Failure* error) override {
        say_if_capped();
        if (frame.screen.width == 0 || csv.write_errno == 0) return true;
        orbit_csv_close(&csv, &error->text);
        error->kind = written_kind();
        return false;
    }

    // As the trace: a run that opened no screen has no orbit to put over a
    // file the user had.
    bool finish(const OutputEnd& end, Failure* error) override {
        orbit_tap_unlisten(orbit_csv_listener, &csv);
        say_if_capped();
        if (!orbit_csv_close(&csv, &error->text)) {
            error->kind = written_kind();
            output_abandon(&out);
            return false;
        }
        return output_place_after_run(&out, end.screen != nullptr, error);
    }

    void abandon(void) override {
        orbit_tap_unlisten(orbit_csv_listener, &csv);
        output_abandon(&out);
    }
};

} // namespace

std::unique_ptr<Output> orbit_csv_output(const OrbitCsvSettings& settings) {
    return std::make_unique<OrbitCsvOutput>(settings);
}
