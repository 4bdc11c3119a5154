// The filled Julia set K_c of z -> z^2 + c: escape counts over the square
// [-julia_extent, julia_extent]^2, shaded with a smooth palette, rendered on
// a worker pool with the inner loop vectorised. The same renderer draws the
// parameter plane, the Mandelbrot set: there each point is c, and its orbit
// is the critical one, counted from z_1 = c.
#pragma once

#include <cstdint>
#include <vector>

#include "worker_pool.h"

constexpr int julia_size = 512; // the inspector's panel, in pixels a side
constexpr int julia_max_size = 1024;
constexpr int julia_iterations = 256;         // a count of julia_iterations: inside K_c
constexpr double julia_extent = 2.0;          // K_c lies in |z| <= max(2, |c|)
constexpr uint32_t julia_interior = 0x000000; // 0xRRGGBB of K_c itself

constexpr double parameter_bailout = 4; // |z|^2 beyond which a critical orbit never comes back

struct JuliaImage {
    int size = 0;           // pixels a side, a multiple of 8 up to julia_max_size
    bool parameter = false; // the parameter plane: each pixel's c is its point, c_re, c_im unused
    double c_re = 0, c_im = 0;
    // the plane point of the top left pixel's top left corner, and a pixel's side
    double left = 0, top = 0, step = 0;
    std::vector<uint16_t> counts; // row by row, top row at +julia_extent i
    std::vector<uint32_t> rgb;    // 0xRRGGBB, the same layout
};

// The plane point at the centre of a pixel; rows grow downwards.
double julia_plane_x(int column, int size);
double julia_plane_y(int row, int size);
// |z|^2 beyond which an orbit never comes back: max(2, |c|)^2.
double julia_bailout(double c_re, double c_im);

// The escape counts of the points (x[k], y[k]) for k in 0..count-1 into
// counts, and |z|^2 on escape into radii: the vector kernel where the
// compiler has one, the scalar loop for what it leaves.
void julia_escape(double c_re, double c_im, const double* x, const double* y, int count,
                  uint16_t* counts, float* radii);
// The same with the plain scalar loop only: the floor the kernel is measured against.
void julia_escape_scalar(double c_re, double c_im, const double* x, const double* y, int count,
                         uint16_t* counts, float* radii);

// The escape counts of the critical orbits of c = (x[k], y[k]), from z_1 = c.
void parameter_escape(const double* x, const double* y, int count, uint16_t* counts, float* radii);
void parameter_escape_scalar(const double* x, const double* y, int count, uint16_t* counts,
                             float* radii);

// The same for the points (julia_plane_x(first + k * stride), y) for
// k in 0..count-1, one row of the picture.
void julia_points(double c_re, double c_im, double y, int size, int first, int stride, int count,
                  uint16_t* counts, float* radii);
void julia_points_scalar(double c_re, double c_im, double y, int size, int first, int stride,
                         int count, uint16_t* counts, float* radii);

// The continuous escape time of an escape after count steps with |z|^2 = radius2.
float julia_smooth(int count, float radius2, double c_re, double c_im);
uint32_t julia_shade(float smooth); // 0xRRGGBB outside K_c

// Every pixel of image (its size set) for c, in one pass.
void julia_render(JuliaImage& image, double c_re, double c_im, WorkerPool& pool);
// The same for the parameter plane over the square of that width about the centre.
void parameter_render(JuliaImage& image, double centre_re, double centre_im, double width,
                      WorkerPool& pool);

// The same in four passes, one each frame: every 8th pixel, then every 4th,
// 2nd and all, each pass filling the blocks that the next one refines, and
// no pixel computed twice.
// Rows a task of the pool: enough points that the lanes' last stragglers
// cost little, and enough tasks that the last of them, taken when the others
// are done, leave few cores idle (a full picture is 256 tasks: on 15 cores
// the scheduling loses at most 3 % of the time, where 8 rows lost 16 %).
constexpr int julia_rows_per_task = 2;

struct JuliaProgress {
    JuliaImage image;
    int block = 0; // the side of the blocks of the last pass begun: 0 none yet
    int done = 0;  // that pass's tasks (of julia_rows_per_task of its rows) done
};
void julia_start(JuliaProgress& progress, double c_re, double c_im, int size = julia_size);
void parameter_start(JuliaProgress& progress, double centre_re, double centre_im, double width,
                     int size = julia_size);
// Renders the next pass, or the rest of one begun; false when the image was
// already whole. Given a budget in seconds and the monotonic clock to spend it
// by (in nanoseconds), renders instead, from pass to pass, as many tasks as
// the time the call's first ones took says fit in it: all of the first pass,
// else at least a task a thread.
bool julia_refine(JuliaProgress& progress, WorkerPool& pool);
bool julia_refine(JuliaProgress& progress, WorkerPool& pool, double budget_seconds,
                  uint64_t (*now_ns)());
// True once the last pass is done: the image has every pixel.
bool julia_whole(const JuliaProgress& progress);
