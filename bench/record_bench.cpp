// What recording adds to a step: a GIF frame of the screen, or a CSV line
// of the orbit. BM_Step without either is the figure to compare against.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench.h"
#include "gif_recorder.h"
#include "graphics.h"
#include "orbit_csv.h"
#include "orbit_tap.h"
#include "platform.h"
#include "velmiran.h"

namespace {

// The settled orbit changes only the counter; the chaotic one the trail all over the plot area.
const CMPLX recorded_points[] = {{-0.5, 0.25}, {-1.9921875, 0.0}};
const char* const recorded_names[] = {"converging", "chaotic"};

struct Pass {
    ORBPNT ring;
    CMPLX center, curpoint;
    char ch = 0;
    explicit Pass(CMPLX c) : center(c), curpoint(c) {
        openbuild(false);
        startkeys("A wait:1000000000");
        ring = buildring();
        key = 0;
        ManualShow = -1;
        for (int n = 0; n < 1000; n++) run(); // past the start
    }
    void run() { ring = mainpass(ring, &center, &curpoint, &ch); }
};

// One automatic pass and its frame, at 30 frames a second.
void BM_RecordedStep(benchmark::State& state) {
    Pass pass(recorded_points[state.range(0)]);
    FILE* file = std::tmpfile();
    GifRecording rec;
    gif_open(&rec, file, "/dev/null");
    int64_t frame = 0;
    for (auto _ : state) {
        pass.run();
        gif_frame(&rec, *graph_screen(), frame++ * 1000000 / 30);
    }
    gif_close(&rec, frame * 1000000 / 30);
    state.counters["bytes_per_frame"] = double(std::ftell(file)) / double(frame);
    std::fclose(file);
    state.SetLabel(recorded_names[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordedStep)->Arg(0)->Arg(1);

// One automatic pass with its CSV line, into /dev/null.
void BM_TappedStep(benchmark::State& state) {
    Pass pass(recorded_points[state.range(0)]);
    FILE* file = std::fopen("/dev/null", "w");
    OrbitCsv csv;
    std::string error;
    orbit_csv_open(&csv, file, "/dev/null", &error);
    orbit_tap_listen(orbit_csv_listener, &csv);
    for (auto _ : state) pass.run();
    orbit_tap_clear();
    orbit_csv_close(&csv, &error);
    std::fclose(file);
    state.SetLabel(recorded_names[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TappedStep)->Arg(0)->Arg(1);

} // namespace
