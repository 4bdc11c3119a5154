/*
 * Opens the PNG, the trace and the recordings before a run, then completes them or gives them up.
 * outputs_open fills png and trace, and a non-null file in either later tells outputs_finish or
 * outputs_abandon that there is something to settle. trace_file shares the trace's stream, so it
 * is cleared wherever the trace ends.
 */
#include "outputs.h"

#include <cstdio>

#include "graphics.h"
#include "options.h"
#include "png_file.h"
#include "recording.h"
#include "trace.h"

namespace {

OutputFile png, trace;

bool open_output(const std::string& path, OutputFile* out) {
    std::string error;
    if (output_open(path, out, &error)) return true;
    platform_report("cannot write " + path + ": " + error);
    return false;
}

bool commit(OutputFile* out) {
    std::string error;
    if (output_commit(out, &error)) return true;
    platform_report("cannot write " + out->name + ": " + error);
    return false;
}

bool save_png(void) {
    const Framebuffer* screen = graph_screen();
    // Stands when there is no screen; a failing png_write puts its own reason here.
    std::string error = "no screen was opened";
    if (screen && png_write(png.file, *screen, &error)) return commit(&png);
    platform_report("cannot write " + png.name + ": " + error);
    output_abandon(&png);
    return false;
}

bool save_trace(void) {
    // Cleared first, so that outputs_finish does not close the stream again after the commit or
    // abandon.
    trace_file = nullptr;
    // Giving up the trace still returns true: it is no failed write.
    if (graph_screen() || !trace.replacing) return commit(&trace);
    output_abandon(&trace);
    return true;
}

} // namespace

int outputs_open(const Options& options, const std::vector<FileUse>& inputs) {
    std::vector<FileUse> outputs;
    if (!options.png_path.empty()) outputs.push_back({"--png", options.png_path});
    if (!options.trace_path.empty()) outputs.push_back({"--trace", options.trace_path});
    if (!options.record_path.empty()) outputs.push_back({"--record", options.record_path});
    if (!options.orbit_csv_path.empty()) outputs.push_back({"--orbit-csv", options.orbit_csv_path});
    if (!options.inspector_png_path.empty())
        outputs.push_back({"--inspector-png", options.inspector_png_path});
    std::string error;
    if (!outputs_distinct(outputs, inputs, &error)) {
        platform_report(error);
        return 2;
    }
    // Nothing else is open yet, so this failure has nothing to give up; the later ones call
    // outputs_abandon.
    if (!options.png_path.empty() && !open_output(options.png_path, &png)) return 1;
    if (!options.trace_path.empty()) {
        if (!open_output(options.trace_path, &trace)) {
            outputs_abandon();
            return 1;
        }
        trace_file = trace.file;
        // setvbuf has to come before the first write to the stream; the buffer holds 65536 bytes.
        std::setvbuf(trace_file, nullptr, _IOFBF, 1 << 16);
    }
    if (!recording_open(options)) {
        outputs_abandon();
        return 1;
    }
    return 0;
}

void outputs_abandon(void) {
    recording_abandon();
    if (png.file) output_abandon(&png);
    if (trace.file) output_abandon(&trace);
    trace_file = nullptr;
}

bool outputs_finish(void) {
    // A failure does not stop the outputs after it from being settled; it only makes the result
    // false.
    bool written = recording_finish();
    if (png.file && !save_png()) written = false;
    if (trace.file && !save_trace()) written = false;
    // a trace the caller opened itself (the fuzz target) ends with the run too
    if (trace_file) std::fclose(trace_file);
    trace_file = nullptr;
    return written;
}
