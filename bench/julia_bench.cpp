// The Julia renderer: the vector kernel against the plain scalar loop on one
// core, the full render over the cores, and how that scales; the same for the
// parameter plane.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "julia.h"

namespace {

struct Place {
    const char* name;
    double re, im;
};
// Much interior is the costly case: every such pixel takes all 256 iterations.
const Place places[] = {
    {"rabbit", -0.1225611669, 0.7448617670},
    {"parabolic", -0.75, 0},
    {"disc", 0, 0},
    {"dendrite", 0, 1},
};

// The iterations a full picture of c takes: the sum of its counts.
double iterations_of(const Place& c) {
    static WorkerPool pool(1);
    JuliaImage image;
    image.size = julia_size;
    julia_render(image, c.re, c.im, pool);
    double sum = 0;
    for (uint16_t n : image.counts) sum += n;
    return sum;
}

using EscapeFunction = void (*)(double, double, const double*, const double*, int, uint16_t*,
                                float*);

// The picture's points, as many rows at a time as the renderer hands out.
void all_rows(EscapeFunction escape, const Place& c) {
    constexpr int rows = julia_rows_per_task, count = rows * julia_size;
    static std::vector<double> x, y;
    if (x.empty()) {
        for (int row = 0; row < julia_size; ++row)
            for (int column = 0; column < julia_size; ++column) {
                x.push_back(julia_plane_x(column, julia_size));
                y.push_back(julia_plane_y(row, julia_size));
            }
    }
    uint16_t counts[count];
    float radii[count];
    for (int row = 0; row < julia_size; row += rows) {
        const size_t at = static_cast<size_t>(row) * julia_size;
        escape(c.re, c.im, &x[at], &y[at], count, counts, radii);
        benchmark::DoNotOptimize(counts);
    }
}

// One core's rate with the scalar loop, timed once per place in this run, so
// the kernel's figure says how many times faster it is on the same machine now.
double scalar_rate(int place) {
    static double rates[std::size(places)] = {};
    if (!rates[place]) {
        double best = 0;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            all_rows(julia_escape_scalar, places[place]);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::max(best, iterations_of(places[place]) / took.count());
        }
        rates[place] = best;
    }
    return rates[place];
}

void BM_ScalarLoop(benchmark::State& state) {
    const Place& c = places[state.range(0)];
    for (auto _ : state) all_rows(julia_escape_scalar, c);
    state.SetLabel(c.name);
    state.counters["iterations/s"] =
        benchmark::Counter(iterations_of(c), benchmark::Counter::kIsIterationInvariantRate);
}

// Seconds per pass of the loop just run, timed around it.
template <typename Body>
double seconds_per_pass(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() /
           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_VectorKernel(benchmark::State& state) {
    const int place = static_cast<int>(state.range(0));
    const Place& c = places[place];
    const double rate = scalar_rate(place);
    const double seconds = seconds_per_pass(state, [&] { all_rows(julia_escape, c); });
    state.SetLabel(c.name);
    const double iterations = iterations_of(c);
    state.counters["iterations/s"] =
        benchmark::Counter(iterations, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x_scalar"] = iterations / seconds / rate;
}

// The full 512 x 512 picture on a pool of range(1) threads: the time a render
// takes, the iterations per second each thread did, and the fraction of
// linear scaling from one thread (the one-thread run of the same place
// comes first).
void BM_FullRender(benchmark::State& state) {
    const int place = static_cast<int>(state.range(0));
    const Place& c = places[place];
    const int threads = static_cast<int>(state.range(1));
    static double one_thread[std::size(places)] = {};
    WorkerPool pool(threads);
    JuliaImage image;
    image.size = julia_size;
    const double seconds = seconds_per_pass(state, [&] { julia_render(image, c.re, c.im, pool); });
    if (threads == 1) one_thread[place] = seconds;
    state.SetLabel(c.name);
    state.counters["iterations/s/core"] = benchmark::Counter(
        iterations_of(c) / threads, benchmark::Counter::kIsIterationInvariantRate);
    if (one_thread[place] > 0)
        state.counters["of_linear"] = one_thread[place] / (threads * seconds);
}

void thread_counts(benchmark::internal::Benchmark* b) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int place = 0; place < static_cast<int>(std::size(places)); ++place) {
        std::vector<int> counts = {1, 2, 4, 8, cores};
        counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int n) { return n > cores; }),
                     counts.end());
        counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
        for (int n : counts) b->Args({place, n});
    }
}

// The parameter plane's views: the screen's own frame (VGA's plot area), and
// two zoomed in, one of them mostly interior.
struct View {
    const char* name;
    double re, im, width;
};
const View views[] = {
    {"screen", 0.5 / 155, 0, 639.0 / 155},
    {"seahorse valley", -0.75, 0.1, 0.05},
    {"cardioid", -0.2, 0, 0.6},
};

double parameter_iterations(const View& view) {
    static WorkerPool pool(1);
    JuliaImage image;
    image.size = julia_size;
    parameter_render(image, view.re, view.im, view.width, pool);
    double sum = 0;
    for (uint16_t n : image.counts) sum += n;
    return sum;
}

void BM_ParameterKernel(benchmark::State& state) {
    const View& view = views[state.range(0)];
    const bool vector = state.range(1);
    WorkerPool pool(1);
    JuliaImage image;
    image.size = julia_size;
    if (!vector) {
        // the scalar loop over the same points, a row at a time
        std::vector<double> x(julia_size), y(julia_size);
        std::vector<uint16_t> counts(julia_size);
        std::vector<float> radii(julia_size);
        const double step = view.width / julia_size;
        for (auto _ : state)
            for (int row = 0; row < julia_size; ++row) {
                for (int column = 0; column < julia_size; ++column) {
                    x[static_cast<size_t>(column)] =
                        view.re - view.width / 2 + (column + 0.5) * step;
                    y[static_cast<size_t>(column)] = view.im + view.width / 2 - (row + 0.5) * step;
                }
                parameter_escape_scalar(x.data(), y.data(), julia_size, counts.data(),
                                        radii.data());
                benchmark::DoNotOptimize(counts.data());
            }
    } else {
        for (auto _ : state) parameter_render(image, view.re, view.im, view.width, pool);
    }
    state.SetLabel(std::string(view.name) + (vector ? ", kernel" : ", scalar"));
    state.counters["iterations/s"] = benchmark::Counter(
        parameter_iterations(view), benchmark::Counter::kIsIterationInvariantRate);
}

// The whole 512 x 512 parameter plane on range(1) threads.
void BM_ParameterRender(benchmark::State& state) {
    const View& view = views[state.range(0)];
    const int threads = static_cast<int>(state.range(1));
    WorkerPool pool(threads);
    JuliaImage image;
    image.size = julia_size;
    for (auto _ : state) parameter_render(image, view.re, view.im, view.width, pool);
    state.SetLabel(view.name);
}

void parameter_threads(benchmark::internal::Benchmark* b) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int view = 0; view < static_cast<int>(std::size(views)); ++view)
        for (int n : {1, cores}) b->Args({view, n});
}

BENCHMARK(BM_ScalarLoop)->DenseRange(0, std::size(places) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorKernel)->DenseRange(0, std::size(places) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRender)->Apply(thread_counts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParameterKernel)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParameterRender)
    ->Apply(parameter_threads)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
