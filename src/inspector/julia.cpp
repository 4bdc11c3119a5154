#include "julia.h"

#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// Four doubles a vector, four vectors in flight: enough independent
// multiplies to cover their latency. On x86-64 the kernel is built twice,
// for AVX2 and for the SSE2 every such processor has, and the loader picks.
#if defined(__GNUC__)
#define JULIA_VECTOR 1
typedef double VecDouble __attribute__((vector_size(32)));
typedef long long VecMask __attribute__((vector_size(32)));
constexpr int vector_lanes = 4;
constexpr int vectors_in_flight = 4;
constexpr int group_points = vector_lanes * vectors_in_flight;
// gcc's ThreadSanitizer runtime is not yet set up when the clones' resolver
// runs at load time, and the program dies before main: one version there.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_THREAD__)
#define JULIA_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define JULIA_CLONES
#endif
#endif

double julia_plane_x(int column, int size) {
    return -julia_extent + (column + 0.5) * (2 * julia_extent / size);
}

double julia_plane_y(int row, int size) {
    return julia_extent - (row + 0.5) * (2 * julia_extent / size);
}

double julia_bailout(double c_re, double c_im) { return std::max(4.0, c_re * c_re + c_im * c_im); }

// The reference loop: the kernel below does exactly these operations, in
// this order, so both give the same counts bit for bit. Tests and iterates z
// from step n to step end; true with *count and *radius (|z|^2) when it
// escapes on the way, else z is left at step end.
static bool iterate_scalar(double c_re, double c_im, double bailout, double& zr, double& zi, int n,
                           int end, uint16_t* count, float* radius) {
    for (; n < end; ++n) {
        const double zr2 = zr * zr, zi2 = zi * zi, r2 = zr2 + zi2;
        if (!(r2 <= bailout)) {
            *count = static_cast<uint16_t>(n);
            *radius = static_cast<float>(r2);
            return true;
        }
        zi = (zr + zr) * zi + c_im;
        zr = zr2 - zi2 + c_re;
    }
    return false;
}

static void escape_scalar(double c_re, double c_im, double x, double y, double bailout,
                          uint16_t* count, float* radius) {
    double zr = x, zi = y;
    if (iterate_scalar(c_re, c_im, bailout, zr, zi, 0, julia_iterations, count, radius)) return;
    *count = julia_iterations;
    *radius = 0;
}

#if JULIA_VECTOR
namespace {

// The lanes' orbits between blocks of iterations, in memory, where the
// refill below reaches single lanes.
struct Lanes {
    VecDouble zr[vectors_in_flight], zi[vectors_in_flight], radius[vectors_in_flight];
    VecMask active[vectors_in_flight];          // still inside the bailout
    VecMask steps[vectors_in_flight];           // iterations survived
    VecMask taken[vectors_in_flight];           // working on a point
    int point[vectors_in_flight][vector_lanes]; // which one
    VecDouble cr[vectors_in_flight],
        ci[vectors_in_flight]; // c of each lane's point: the parameter plane's
};

// length plain iterations of every lane. Beyond the bailout an orbit only
// grows, so one test after them tells whether a lane escaped among them; if
// one did, the lanes are left as they were and false returned, for
// tested_block to go through those steps one test at a time.
//
// A lane fewer than length steps from the end counts to the end at most: its
// point escaped at none of the tests left, or the block is done again.
//
// The longer the block, the less its test and the refill check cost a step,
// and the more a lane's escape throws away: blocks start short after an
// escape and double while none comes.
constexpr int shortest_plain = 8, longest_plain = 64;
// With parameter set every lane has its own c, its point's (the parameter
// plane); else they share c (the Julia set).
template <bool parameter>
inline __attribute__((always_inline)) bool plain_block(Lanes& lanes, double c_re, double c_im,
                                                       double bailout, int length) {
    constexpr int V = vectors_in_flight;
    const VecDouble limit = VecDouble{} + bailout;
    VecDouble cr[V], ci[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        cr[v] = parameter ? lanes.cr[v] : VecDouble{} + c_re;
        ci[v] = parameter ? lanes.ci[v] : VecDouble{} + c_im;
    }
    const VecMask full = VecMask{} + julia_iterations;
    // Copies the compiler keeps in registers: every index is a constant.
    VecDouble zr[V], zi[V];
    VecMask escaped = VecMask{};
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        zr[v] = lanes.zr[v];
        zi[v] = lanes.zi[v];
    }
    for (int k = 0; k < length; ++k) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const VecDouble zr2 = zr[v] * zr[v], zi2 = zi[v] * zi[v];
            zi[v] = (zr[v] + zr[v]) * zi[v] + ci[v];
            zr[v] = zr2 - zi2 + cr[v];
        }
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        escaped |= lanes.active[v] & ~(VecMask)(zr[v] * zr[v] + zi[v] * zi[v] <= limit);
    if (escaped[0] | escaped[1] | escaped[2] | escaped[3]) return false;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        lanes.zr[v] = zr[v];
        lanes.zi[v] = zi[v];
        const VecMask steps = lanes.steps[v] + (lanes.active[v] & length);
        lanes.steps[v] = steps > full ? full : steps;
    }
    return true;
}

// Four iterations with a test before each, as the scalar loop does them; an
// escaped lane stops counting and keeps the |z|^2 it escaped with, and goes
// on iterating (to infinity or NaN, which compare as outside) until it is
// refilled. True when a lane escaped.
template <bool parameter>
inline __attribute__((always_inline)) bool tested_block(Lanes& lanes, double c_re, double c_im,
                                                        double bailout) {
    constexpr int V = vectors_in_flight;
    const VecDouble limit = VecDouble{} + bailout;
    VecDouble zr[V], zi[V], radius[V], cr[V], ci[V];
    VecMask active[V], steps[V], escaped = VecMask{};
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        cr[v] = parameter ? lanes.cr[v] : VecDouble{} + c_re;
        ci[v] = parameter ? lanes.ci[v] : VecDouble{} + c_im;
        zr[v] = lanes.zr[v];
        zi[v] = lanes.zi[v];
        radius[v] = lanes.radius[v];
        steps[v] = lanes.steps[v];
        active[v] = lanes.active[v];
    }
    for (int k = 0; k < 4; ++k) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const VecDouble zr2 = zr[v] * zr[v], zi2 = zi[v] * zi[v], r2 = zr2 + zi2;
            radius[v] = active[v] ? r2 : radius[v];
            active[v] &= (VecMask)(r2 <= limit);
            steps[v] -= active[v];
            zi[v] = (zr[v] + zr[v]) * zi[v] + ci[v];
            zr[v] = zr2 - zi2 + cr[v];
        }
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        escaped |= lanes.active[v] & ~active[v];
        lanes.zr[v] = zr[v];
        lanes.zi[v] = zi[v];
        lanes.radius[v] = radius[v];
        lanes.steps[v] = steps[v];
        lanes.active[v] = active[v];
    }
    return escaped[0] | escaped[1] | escaped[2] | escaped[3];
}

} // namespace

// Points through the lanes: a lane whose point has escaped or used up its
// iterations takes the next point after the block, so that no lane idles
// while a slow neighbour finishes; only the last few points of the list run
// in lanes left empty.
template <bool parameter>
inline __attribute__((always_inline)) int escape_lanes(double c_re, double c_im, const double* x,
                                                       const double* y, int count, uint16_t* counts,
                                                       float* radii) {
    const double bailout = parameter ? parameter_bailout : julia_bailout(c_re, c_im);
    Lanes lanes;
    int next = 0, busy = 0;
    // Too few points to fill the lanes: the scalar loop does them.
    if (count < group_points) return 0;
    auto take_next = [&](int v, int lane) __attribute__((always_inline)) {
        // Points that escape within the first few steps never need a lane:
        // the plain loop does them as fast, and a lane's refill costs more.
        constexpr int head_steps = 4;
        // tested blocks of four steps must meet the end exactly
        static_assert((julia_iterations - head_steps) % 4 == 0);
        double zr = 0, zi = 0;
        bool more = false;
        while (next < count && !more) {
            zr = x[next];
            zi = y[next];
            more = !iterate_scalar(parameter ? zr : c_re, parameter ? zi : c_im, bailout, zr, zi, 0,
                                   head_steps, &counts[next], &radii[next]);
            next += !more;
        }
        if (parameter && more) {
            lanes.cr[v][lane] = x[next];
            lanes.ci[v][lane] = y[next];
        }
        lanes.point[v][lane] = more ? next : -1;
        lanes.taken[v][lane] = more ? -1 : 0;
        lanes.zr[v][lane] = zr;
        lanes.zi[v][lane] = zi;
        lanes.radius[v][lane] = 0;
        lanes.active[v][lane] = more ? -1 : 0;
        lanes.steps[v][lane] = more ? head_steps : 0;
        next += more;
        busy += more;
    };
    for (int v = 0; v < vectors_in_flight; ++v)
        for (int lane = 0; lane < vector_lanes; ++lane) take_next(v, lane);
    const VecMask full = VecMask{} + julia_iterations;
    // The next plain block's length; 0, where points escape often and plain
    // blocks would mostly be done again, for a tested block.
    int plain = 0;
    while (busy > 0) {
        if (plain && plain_block<parameter>(lanes, c_re, c_im, bailout, plain)) {
            plain = std::min(2 * plain, longest_plain);
        } else {
            plain = tested_block<parameter>(lanes, c_re, c_im, bailout) ? 0 : shortest_plain;
        }
        // Whole vectors first: most blocks end with no lane done.
        VecMask done[vectors_in_flight], any = VecMask{};
        for (int v = 0; v < vectors_in_flight; ++v) {
            done[v] = lanes.taken[v] & (~lanes.active[v] | (VecMask)(lanes.steps[v] == full));
            any |= done[v];
        }
        if (!(any[0] | any[1] | any[2] | any[3])) continue;
        for (int v = 0; v < vectors_in_flight; ++v) {
            for (int lane = 0; lane < vector_lanes; ++lane) {
                if (!done[v][lane]) continue;
                const int point = lanes.point[v][lane];
                const int steps = static_cast<int>(lanes.steps[v][lane]);
                counts[point] = static_cast<uint16_t>(steps);
                radii[point] =
                    steps == julia_iterations ? 0.0f : static_cast<float>(lanes.radius[v][lane]);
                --busy;
                take_next(v, lane);
            }
        }
    }
    return count;
}

JULIA_CLONES
static int julia_lanes(double c_re, double c_im, const double* x, const double* y, int count,
                       uint16_t* counts, float* radii) {
    return escape_lanes<false>(c_re, c_im, x, y, count, counts, radii);
}

JULIA_CLONES
static int parameter_lanes(const double* x, const double* y, int count, uint16_t* counts,
                           float* radii) {
    return escape_lanes<true>(0, 0, x, y, count, counts, radii);
}
#endif

void julia_escape_scalar(double c_re, double c_im, const double* x, const double* y, int count,
                         uint16_t* counts, float* radii) {
    const double bailout = julia_bailout(c_re, c_im);
    for (int k = 0; k < count; ++k)
        escape_scalar(c_re, c_im, x[k], y[k], bailout, &counts[k], &radii[k]);
}

void julia_escape(double c_re, double c_im, const double* x, const double* y, int count,
                  uint16_t* counts, float* radii) {
    int done = 0;
#if JULIA_VECTOR
    done = julia_lanes(c_re, c_im, x, y, count, counts, radii);
#endif
    julia_escape_scalar(c_re, c_im, x + done, y + done, count - done, counts + done, radii + done);
}

void parameter_escape_scalar(const double* x, const double* y, int count, uint16_t* counts,
                             float* radii) {
    for (int k = 0; k < count; ++k)
        escape_scalar(x[k], y[k], x[k], y[k], parameter_bailout, &counts[k], &radii[k]);
}

void parameter_escape(const double* x, const double* y, int count, uint16_t* counts, float* radii) {
    int done = 0;
#if JULIA_VECTOR
    done = parameter_lanes(x, y, count, counts, radii);
#endif
    parameter_escape_scalar(x + done, y + done, count - done, counts + done, radii + done);
}

namespace {

using EscapeFunction = void (*)(double, double, const double*, const double*, int, uint16_t*,
                                float*);

void row_of_points(EscapeFunction escape, double c_re, double c_im, double y, int size, int first,
                   int stride, int count, uint16_t* counts, float* radii) {
    std::vector<double> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count), y);
    for (int k = 0; k < count; ++k)
        xs[static_cast<size_t>(k)] = julia_plane_x(first + k * stride, size);
    escape(c_re, c_im, xs.data(), ys.data(), count, counts, radii);
}

} // namespace

void julia_points(double c_re, double c_im, double y, int size, int first, int stride, int count,
                  uint16_t* counts, float* radii) {
    row_of_points(julia_escape, c_re, c_im, y, size, first, stride, count, counts, radii);
}

void julia_points_scalar(double c_re, double c_im, double y, int size, int first, int stride,
                         int count, uint16_t* counts, float* radii) {
    row_of_points(julia_escape_scalar, c_re, c_im, y, size, first, stride, count, counts, radii);
}

// The shading is written once for a float and for a vector of them: one
// pixel at a time it costs more than the dendrite's own iterations.
static float as_float(int32_t x) { return static_cast<float>(x); }
static int32_t as_int(float x) { return static_cast<int32_t>(x); }
#if JULIA_VECTOR
typedef float VecFloat __attribute__((vector_size(16)));
typedef int32_t VecInt __attribute__((vector_size(16)));
constexpr int shade_lanes = 4;
static VecFloat as_float(VecInt x) { return __builtin_convertvector(x, VecFloat); }
static VecInt as_int(VecFloat x) { return __builtin_convertvector(x, VecInt); }
#endif

// log2 of a positive, finite float to within 2e-3: its exponent, and a cubic
// for the mantissa in [1, 2). The shading tells apart eighths of a step.
template <typename Float, typename Int>
static Float rough_log2(Float x) {
    Int bits;
    std::memcpy(&bits, &x, sizeof bits);
    const Float exponent = as_float(((bits >> 23) & 0xff) - 127);
    bits = (bits & 0x007fffff) | 0x3f800000;
    Float m;
    std::memcpy(&m, &bits, sizeof m);
    return exponent + ((0.15824870f * m - 1.05187502f) * m + 3.04788415f) * m - 2.15428368f;
}

template <typename Float, typename Int>
static Float smooth_escape(Int count, Float radius2, float inverse_log2_bailout) {
    // n + 1 - log2(log|z| / log R): continuous across the bands of equal count.
    const Float smooth =
        as_float(count + 1) -
        rough_log2<Float, Int>(rough_log2<Float, Int>(radius2) * inverse_log2_bailout);
    const Float zero{};
    return zero < smooth ? smooth : zero;
}

static float inverse_log2_bailout(double c_re, double c_im) {
    return 1.0f / std::log2(static_cast<float>(julia_bailout(c_re, c_im)));
}

float julia_smooth(int count, float radius2, double c_re, double c_im) {
    return smooth_escape<float, int32_t>(count, radius2, inverse_log2_bailout(c_re, c_im));
}

namespace {

struct ShadeStop {
    float at;
    uint32_t rgb;
};
// Dark far out, light towards the boundary of K_c, so that the set stands
// out and the trail's colours stay readable over most of it.
const ShadeStop shade_stops[] = {
    {0.00f, 0x050816}, {0.20f, 0x0d2456}, {0.36f, 0x1f5fa8}, {0.50f, 0x5aa8e0},
    {0.64f, 0xc8e4f4}, {0.80f, 0xfff0c0}, {1.00f, 0xffa020},
};

uint32_t mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xff),
                    cb = static_cast<float>((b >> shift) & 0xff);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// The palette by escape time, eight entries a step, and the interior's
// colour after them: a lookup a pixel.
constexpr int shade_per_step = 8;
constexpr int shade_entries = (julia_iterations + 1) * shade_per_step + 1;
constexpr int interior_entry = shade_entries;

struct ShadeTable {
    uint32_t rgb[shade_entries + 1];
    ShadeTable() {
        for (int n = 0; n < shade_entries; ++n) {
            // logarithmic in the escape time: most of the plane escapes in a few steps
            const float smooth = static_cast<float>(n) / shade_per_step;
            const float t = std::log2(1.0f + smooth) / std::log2(2.0f + julia_iterations);
            int s = 0;
            while (shade_stops[s + 1].at < t) ++s;
            const ShadeStop &a = shade_stops[s], &b = shade_stops[s + 1];
            rgb[n] = mix(a.rgb, b.rgb, (t - a.at) / (b.at - a.at));
        }
        rgb[interior_entry] = julia_interior;
    }
};

// Made at the first shade, so that a run without the inspector never makes it.
const ShadeTable& shade_table() {
    static const ShadeTable table;
    return table;
}

template <typename Float, typename Int>
Int palette_entry(Float smooth) {
    // as std::clamp to [0, shade_entries - 1], which vectors have not
    const Float at = smooth * static_cast<float>(shade_per_step), low{},
                high = Float{} + static_cast<float>(shade_entries - 1);
    return as_int(at < low ? low : high < at ? high : at);
}

template <typename Float, typename Int>
Int pixel_entry(Int count, Float radius2, float inverse_log2_bailout) {
    const Int entry =
        palette_entry<Float, Int>(smooth_escape<Float, Int>(count, radius2, inverse_log2_bailout));
    return count == julia_iterations ? Int{} + interior_entry : entry;
}

// The palette entries of count escapes.
void pixel_entries(const uint16_t* counts, const float* radii, size_t count, float inverse,
                   int32_t* entries) {
    size_t k = 0;
#if JULIA_VECTOR
    typedef uint16_t VecCount __attribute__((vector_size(shade_lanes * sizeof(uint16_t))));
    for (; k + shade_lanes <= count; k += shade_lanes) {
        VecCount n;
        VecFloat radius2;
        std::memcpy(&n, &counts[k], sizeof n);
        std::memcpy(&radius2, &radii[k], sizeof radius2);
        const VecInt entry =
            pixel_entry<VecFloat, VecInt>(__builtin_convertvector(n, VecInt), radius2, inverse);
        std::memcpy(&entries[k], &entry, sizeof entry);
    }
#endif
    for (; k < count; ++k) entries[k] = pixel_entry<float, int32_t>(counts[k], radii[k], inverse);
}

} // namespace

uint32_t julia_shade(float smooth) {
    return shade_table().rgb[palette_entry<float, int32_t>(smooth)];
}

namespace {

struct Pass {
    JuliaImage* image;
    int block;      // every block-th pixel of every block-th row
    bool fresh;     // nothing of the grid done yet; else the points of the coarser grid are
    int first_task; // of the pass, the one the pool's task 0 is
};

constexpr int first_block = 8;

int pass_tasks(const JuliaImage& image, int block) {
    return (image.size / block + julia_rows_per_task - 1) / julia_rows_per_task;
}

// The columns a row of the pass computes: all of the grid's on a fresh pass,
// else those between the coarser grid's.
void row_columns(const Pass& pass, int row, int* first, int* stride) {
    *first = 0;
    *stride = pass.block;
    if (!pass.fresh && row % (2 * pass.block) == 0) {
        *first = pass.block;
        *stride = 2 * pass.block;
    }
}

struct TaskPoints {
    std::vector<double> x, y;
    std::vector<uint16_t> counts;
    std::vector<float> radii;
    std::vector<int32_t> entries;
};

// Each thread's scratch points, kept from task to task under a key whose
// destructor frees them as the thread ends. A thread_local with a destructor
// would have glibc register it at its first use on each thread, and abort
// the process when that allocation fails under a memory limit.
TaskPoints& thread_points(void) {
    static pthread_key_t key;
    static const bool made = pthread_key_create(&key, [](void* points) {
                                 delete static_cast<TaskPoints*>(points);
                             }) == 0;
    if (!made) throw std::bad_alloc();
    auto* points = static_cast<TaskPoints*>(pthread_getspecific(key));
    if (points) return *points;
    points = new TaskPoints;
    if (pthread_setspecific(key, points) != 0) {
        delete points;
        throw std::bad_alloc();
    }
    return *points;
}

// The pixels of a point: a block of them from (row, column).
void fill_block(JuliaImage& image, int row, int column, int block, uint16_t count, uint32_t rgb) {
    const size_t size = static_cast<size_t>(image.size);
    const size_t at = static_cast<size_t>(row) * size + static_cast<size_t>(column);
    if (block == 1) { // the last pass, three quarters of the pixels
        image.counts[at] = count;
        image.rgb[at] = rgb;
        return;
    }
    for (int y = 0; y < block; ++y) {
        std::fill_n(&image.counts[at + static_cast<size_t>(y) * size], block, count);
        std::fill_n(&image.rgb[at + static_cast<size_t>(y) * size], block, rgb);
    }
}

void render_rows(void* context, int task) {
    const Pass& pass = *static_cast<const Pass*>(context);
    JuliaImage& image = *pass.image;
    const int size = image.size, block = pass.block, rows = size / block;
    const int first_row = (pass.first_task + task) * julia_rows_per_task,
              last_row = std::min(first_row + julia_rows_per_task, rows);
    TaskPoints& points = thread_points();
    const size_t most = static_cast<size_t>(julia_rows_per_task) * static_cast<size_t>(size);
    points.x.resize(most), points.y.resize(most);
    points.counts.resize(most), points.radii.resize(most), points.entries.resize(most);
    size_t count = 0;
    for (int n = first_row; n < last_row; ++n) {
        const int row = n * block;
        const double y = image.top - (row + 0.5) * image.step;
        int first, stride;
        row_columns(pass, row, &first, &stride);
        for (int column = first; column < size; column += stride, ++count) {
            points.x[count] = image.left + (column + 0.5) * image.step;
            points.y[count] = y;
        }
    }
    if (image.parameter) {
        parameter_escape(points.x.data(), points.y.data(), static_cast<int>(count),
                         points.counts.data(), points.radii.data());
    } else {
        julia_escape(image.c_re, image.c_im, points.x.data(), points.y.data(),
                     static_cast<int>(count), points.counts.data(), points.radii.data());
    }
    const float inverse = image.parameter ? 1.0f / std::log2(static_cast<float>(parameter_bailout))
                                          : inverse_log2_bailout(image.c_re, image.c_im);
    pixel_entries(points.counts.data(), points.radii.data(), count, inverse, points.entries.data());
    const uint32_t* palette = shade_table().rgb;
    size_t k = 0;
    for (int n = first_row; n < last_row; ++n) {
        const int row = n * block;
        int first, stride;
        row_columns(pass, row, &first, &stride);
        for (int column = first; column < size; column += stride, ++k)
            fill_block(image, row, column, block, points.counts[k], palette[points.entries[k]]);
    }
}

void run_pass(JuliaImage& image, int block, bool fresh, WorkerPool& pool) {
    Pass pass{&image, block, fresh, 0};
    pool.run(pass_tasks(image, block), render_rows, &pass);
}

// The points a task of the pass with this block computes, on average: the
// first pass has its whole grid, each later one three quarters of its own.
double points_per_task(const JuliaImage& image, int block) {
    const double side = image.size / block, grid = side * side;
    return (block == first_block ? grid : grid * 3 / 4) / pass_tasks(image, block);
}

// The block of the pass the next task belongs to.
int next_block(const JuliaProgress& progress) {
    if (progress.block == 0) return first_block;
    const bool finished = progress.done == pass_tasks(progress.image, progress.block);
    return finished ? progress.block / 2 : progress.block;
}

// Up to most tasks of the pass under way, of the next pass once that is
// done; the points they computed.
double run_tasks(JuliaProgress& progress, int most, WorkerPool& pool) {
    const int block = next_block(progress);
    if (block != progress.block) {
        progress.block = block;
        progress.done = 0;
    }
    const int count = std::min(most, pass_tasks(progress.image, block) - progress.done);
    Pass pass{&progress.image, block, block == first_block, progress.done};
    pool.run(count, render_rows, &pass);
    progress.done += count;
    return count * points_per_task(progress.image, block);
}

void prepare(JuliaImage& image, double c_re, double c_im, int size) {
    assert(size > 0 && size % 8 == 0 && size <= julia_max_size);
    image.size = size;
    image.parameter = false;
    image.c_re = c_re;
    image.c_im = c_im;
    image.left = -julia_extent;
    image.top = julia_extent;
    image.step = 2 * julia_extent / size;
    image.counts.resize(static_cast<size_t>(size) * size);
    image.rgb.resize(static_cast<size_t>(size) * size);
}

void prepare_parameter(JuliaImage& image, double centre_re, double centre_im, double width,
                       int size) {
    prepare(image, 0, 0, size);
    image.parameter = true;
    image.step = width / size;
    image.left = centre_re - width / 2;
    image.top = centre_im + width / 2;
}

} // namespace

void julia_render(JuliaImage& image, double c_re, double c_im, WorkerPool& pool) {
    prepare(image, c_re, c_im, image.size ? image.size : julia_size);
    run_pass(image, 1, true, pool);
}

void parameter_render(JuliaImage& image, double centre_re, double centre_im, double width,
                      WorkerPool& pool) {
    prepare_parameter(image, centre_re, centre_im, width, image.size ? image.size : julia_size);
    run_pass(image, 1, true, pool);
}

void julia_start(JuliaProgress& progress, double c_re, double c_im, int size) {
    prepare(progress.image, c_re, c_im, size);
    progress.block = 0;
    progress.done = 0;
}

void parameter_start(JuliaProgress& progress, double centre_re, double centre_im, double width,
                     int size) {
    prepare_parameter(progress.image, centre_re, centre_im, width, size);
    progress.block = 0;
    progress.done = 0;
}

bool julia_whole(const JuliaProgress& progress) {
    return progress.block == 1 && progress.done == pass_tasks(progress.image, 1);
}

bool julia_refine(JuliaProgress& progress, WorkerPool& pool) {
    if (julia_whole(progress)) return false;
    run_tasks(progress, std::numeric_limits<int>::max(), pool);
    return true;
}

bool julia_refine(JuliaProgress& progress, WorkerPool& pool, double budget_seconds,
                  uint64_t (*now_ns)()) {
    if (!(budget_seconds > 0)) return julia_refine(progress, pool);
    if (julia_whole(progress)) return false;
    const uint64_t start = now_ns();
    // The first pass, a sixty-fourth of the work, always whole: a new c shows
    // at once. Else at least a task a thread.
    double points = run_tasks(
        progress, progress.block == 0 ? std::numeric_limits<int>::max() : pool.threads(), pool);
    // Then as many tasks at once as the time so far says fit in the rest: a
    // pool's threads are woken a few times a call, not once every few tasks.
    while (!julia_whole(progress)) {
        const double spent = static_cast<double>(now_ns() - start) / 1e9;
        // a clock too coarse to see the tasks so far: one more task a thread
        const double fit = spent > 0 ? (budget_seconds - spent) / (spent / points) /
                                           points_per_task(progress.image, next_block(progress))
                                     : pool.threads();
        if (!(fit >= 1)) break;
        points += run_tasks(progress, static_cast<int>(std::min(fit, 1e9)), pool);
    }
    return true;
}
