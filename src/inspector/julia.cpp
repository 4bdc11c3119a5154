#include "julia.h"

#include <algorithm>
#include <cassert>
#include <cmath>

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
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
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

double julia_bailout(double c_re, double c_im) {
    return std::max(4.0, c_re * c_re + c_im * c_im);
}

// The reference loop: the kernel below does exactly these operations, in
// this order, so both give the same counts bit for bit.
static void escape_scalar(double c_re, double c_im, double x, double y, double bailout,
                          uint16_t* count, float* radius) {
    double zr = x, zi = y;
    for (int n = 0; n < julia_iterations; ++n) {
        const double zr2 = zr * zr, zi2 = zi * zi, r2 = zr2 + zi2;
        if (!(r2 <= bailout)) {
            *count = static_cast<uint16_t>(n);
            *radius = static_cast<float>(r2);
            return;
        }
        zi = (zr + zr) * zi + c_im;
        zr = zr2 - zi2 + c_re;
    }
    *count = julia_iterations;
    *radius = 0;
}

void julia_points_scalar(double c_re, double c_im, double y, int size, int first, int stride,
                         int count, uint16_t* counts, float* radii) {
    const double bailout = julia_bailout(c_re, c_im);
    for (int k = 0; k < count; ++k)
        escape_scalar(c_re, c_im, julia_plane_x(first + k * stride, size), y, bailout,
                      &counts[k], &radii[k]);
}

#if JULIA_VECTOR
// One group of points. A lane that escapes stops counting and keeps the
// |z|^2 it escaped with; it goes on iterating (to infinity or NaN, which
// compare as outside) until the whole group is out or the count is full.
JULIA_CLONES
static void escape_group(double c_re, double c_im, const double* x, double y, double bailout,
                         uint16_t* counts, float* radii) {
    const VecDouble cr = VecDouble{} + c_re, ci = VecDouble{} + c_im, limit = VecDouble{} + bailout;
    VecDouble zr[vectors_in_flight], zi[vectors_in_flight], radius[vectors_in_flight];
    VecMask active[vectors_in_flight], steps[vectors_in_flight];
    for (int v = 0; v < vectors_in_flight; ++v) {
        for (int lane = 0; lane < vector_lanes; ++lane) zr[v][lane] = x[v * vector_lanes + lane];
        zi[v] = VecDouble{} + y;
        radius[v] = VecDouble{};
        active[v] = VecMask{} - 1;
        steps[v] = VecMask{};
    }
    for (int n = 0; n < julia_iterations; n += 8) {
        for (int unrolled = 0; unrolled < 8; ++unrolled) {
            for (int v = 0; v < vectors_in_flight; ++v) {
                const VecDouble zr2 = zr[v] * zr[v], zi2 = zi[v] * zi[v], r2 = zr2 + zi2;
                radius[v] = (VecDouble)(((VecMask)r2 & active[v]) | ((VecMask)radius[v] & ~active[v]));
                active[v] &= (VecMask)(r2 <= limit);
                steps[v] -= active[v];
                zi[v] = (zr[v] + zr[v]) * zi[v] + ci;
                zr[v] = zr2 - zi2 + cr;
            }
        }
        VecMask any = active[0];
        for (int v = 1; v < vectors_in_flight; ++v) any |= active[v];
        if (!(any[0] | any[1] | any[2] | any[3])) break;
    }
    for (int v = 0; v < vectors_in_flight; ++v) {
        for (int lane = 0; lane < vector_lanes; ++lane) {
            const int k = v * vector_lanes + lane;
            counts[k] = static_cast<uint16_t>(steps[v][lane]);
            radii[k] = counts[k] == julia_iterations ? 0.0f : static_cast<float>(radius[v][lane]);
        }
    }
}
#endif

void julia_points(double c_re, double c_im, double y, int size, int first, int stride, int count,
                  uint16_t* counts, float* radii) {
    int k = 0;
#if JULIA_VECTOR
    const double bailout = julia_bailout(c_re, c_im);
    for (; k + group_points <= count; k += group_points) {
        double x[group_points];
        for (int g = 0; g < group_points; ++g) x[g] = julia_plane_x(first + (k + g) * stride, size);
        escape_group(c_re, c_im, x, y, bailout, &counts[k], &radii[k]);
    }
#endif
    julia_points_scalar(c_re, c_im, y, size, first + k * stride, stride, count - k, &counts[k],
                        &radii[k]);
}

float julia_smooth(int count, float radius2, double c_re, double c_im) {
    // n + 1 - log2(log|z| / log R): continuous across the bands of equal count.
    const double ratio = std::log(static_cast<double>(radius2)) / std::log(julia_bailout(c_re, c_im));
    return std::max(0.0f, static_cast<float>(count + 1 - std::log2(ratio)));
}

namespace {

struct ShadeStop {
    float at;
    uint32_t rgb;
};
// Dark far out, light towards the boundary of K_c, so that the set stands
// out and the trail's colours stay readable over most of it.
const ShadeStop shade_stops[] = {
    {0.00f, 0x02030c}, {0.30f, 0x0c1d4a}, {0.50f, 0x1f5590},
    {0.68f, 0x63a6d0}, {0.84f, 0xe4e0c0}, {1.00f, 0xf0a030},
};

uint32_t mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xff), cb = static_cast<float>((b >> shift) & 0xff);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

constexpr int shade_entries = 1024;

struct ShadeTable {
    uint32_t rgb[shade_entries];
    ShadeTable() {
        for (int n = 0; n < shade_entries; ++n) {
            const float t = static_cast<float>(n) / (shade_entries - 1);
            int s = 0;
            while (shade_stops[s + 1].at < t) ++s;
            const ShadeStop &a = shade_stops[s], &b = shade_stops[s + 1];
            rgb[n] = mix(a.rgb, b.rgb, (t - a.at) / (b.at - a.at));
        }
    }
};

} // namespace

uint32_t julia_shade(float smooth) {
    static const ShadeTable table;
    // logarithmic in the escape time: most of the plane escapes in a few steps
    const float t = std::log2(1.0f + smooth) / std::log2(1.0f + julia_iterations);
    const int n = static_cast<int>(std::clamp(t, 0.0f, 1.0f) * (shade_entries - 1));
    return table.rgb[n];
}

namespace {

struct Pass {
    JuliaImage* image;
    int block;  // every block-th pixel of every block-th row
    bool fresh; // nothing of the grid done yet; else the points of the coarser grid are
};

void render_row(void* context, int task) {
    const Pass& pass = *static_cast<const Pass*>(context);
    JuliaImage& image = *pass.image;
    const int size = image.size, block = pass.block, row = task * block;
    int first = 0, stride = block;
    if (!pass.fresh && row % (2 * block) == 0) {
        first = block;
        stride = 2 * block;
    }
    const int count = (size - first + stride - 1) / stride;
    uint16_t counts[julia_max_size];
    float radii[julia_max_size];
    julia_points(image.c_re, image.c_im, julia_plane_y(row, size), size, first, stride, count,
                 counts, radii);
    for (int k = 0; k < count; ++k) {
        const int column = first + k * stride;
        const uint32_t rgb = counts[k] == julia_iterations
                                 ? julia_interior
                                 : julia_shade(julia_smooth(counts[k], radii[k], image.c_re, image.c_im));
        for (int y = row; y < row + block; ++y) {
            const size_t at = static_cast<size_t>(y) * size + column;
            std::fill_n(&image.counts[at], block, counts[k]);
            std::fill_n(&image.rgb[at], block, rgb);
        }
    }
}

void run_pass(JuliaImage& image, int block, bool fresh, WorkerPool& pool) {
    Pass pass{&image, block, fresh};
    pool.run(image.size / block, render_row, &pass);
}

void prepare(JuliaImage& image, double c_re, double c_im, int size) {
    assert(size > 0 && size % 8 == 0 && size <= julia_max_size);
    image.size = size;
    image.c_re = c_re;
    image.c_im = c_im;
    image.counts.resize(static_cast<size_t>(size) * size);
    image.rgb.resize(static_cast<size_t>(size) * size);
}

} // namespace

void julia_render(JuliaImage& image, double c_re, double c_im, WorkerPool& pool) {
    prepare(image, c_re, c_im, image.size ? image.size : julia_size);
    run_pass(image, 1, true, pool);
}

void julia_start(JuliaProgress& progress, double c_re, double c_im, int size) {
    prepare(progress.image, c_re, c_im, size);
    progress.block = 0;
}

bool julia_refine(JuliaProgress& progress, WorkerPool& pool) {
    if (progress.block == 1) return false;
    const bool fresh = progress.block == 0;
    progress.block = fresh ? 8 : progress.block / 2;
    run_pass(progress.image, progress.block, fresh, pool);
    return true;
}
