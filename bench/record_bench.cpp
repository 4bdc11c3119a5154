// What recording adds to a pass of automatic mode: a GIF frame of the screen,
// or a CSV line of the orbit. BM_Step, without either, is the figure to
// compare against.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>

#include "platform.h"
#include "velmiran.h"

namespace {

// The settled orbit changes only the counter; the chaotic trail spans the plot area.
const char* const recorded_keys[] = {"Home*8 PgUp*4 A wait:1000000000",
                                     "Home*31 Left*28 A wait:1000000000"};
const char* const recorded_names[] = {"converging", "chaotic"};

benchmark::State* timed = nullptr;
int warmup = 0;

// Headless every pass polls once, and each poll is a frame.
void timepass(const Framebuffer&, double) {
    if (ManualShow != 0 || warmup-- > 0) return;
    if (!timed->KeepRunning()) throw RunEnded{};
}

constexpr int warmup_passes = 1000; // past the start

void runrecorded(benchmark::State& state, const char* option, const char* path) {
    timed = &state;
    warmup = warmup_passes;
    platform_on_frame(timepass);
    const char* argv[] = {"velmiran_bench", "--headless", "--keys", recorded_keys[state.range(0)],
                          option,           path,         nullptr};
    velmiran_run(6, const_cast<char**>(argv), ProgramInfo{"velmiran_bench", false});
    platform_on_frame(nullptr);
    state.SetLabel(recorded_names[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}

// A pass and its frame, one a step at 30 a second.
void BM_RecordedStep(benchmark::State& state) {
    const char* path = "/tmp/velmiran_bench.gif";
    runrecorded(state, "--record", path);
    struct stat file;
    if (stat(path, &file) == 0)
        state.counters["bytes_per_frame"] =
            double(file.st_size) / double(state.iterations() + warmup_passes);
    std::remove(path);
}
BENCHMARK(BM_RecordedStep)->Arg(0)->Arg(1);

void BM_TappedStep(benchmark::State& state) { runrecorded(state, "--orbit-csv", "/dev/null"); }
BENCHMARK(BM_TappedStep)->Arg(0)->Arg(1);

} // namespace
