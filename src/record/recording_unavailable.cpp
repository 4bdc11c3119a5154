// The recorders of the browser build, which has no giflib and whose C++
// library cannot print a double in its shortest form: --record and
// --orbit-csv fail at the start, before the run, and leave no file behind.
#include "gif_recorder.h"
#include "orbit_csv.h"

namespace {
const char no_gif[] = "this build of the program writes no GIF files";
const char no_csv[] = "this build of the program writes no orbit files";
} // namespace

bool gif_open(GifRecording* rec, FILE*, const std::string& path) {
    rec->error = "cannot write " + path + ": " + no_gif;
    return false;
}

bool gif_frame(GifRecording* rec, const Framebuffer&, int64_t) {
    rec->error = no_gif;
    return false;
}

bool gif_close(GifRecording*, int64_t) { return false; }

void gif_discard(GifRecording*) {}

bool orbit_csv_open(OrbitCsv*, FILE*, const std::string& path, std::string* error) {
    *error = "cannot write " + path + ": " + no_csv;
    return false;
}

void orbit_csv_row(OrbitCsv*, const OrbitSample&) {}

void orbit_csv_listener(const OrbitSample&, void*) {}

bool orbit_csv_close(OrbitCsv*, std::string* error) {
    *error = no_csv;
    return false;
}
