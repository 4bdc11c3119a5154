// One step of z -> z^2 + c drawn as its parts, for an orbit slow enough to
// watch: z_n as a radius and an arc from the real axis, z_n^2 with the
// modulus squared and the arc doubled, and the arrow of + c to z_{n+1}.
#pragma once

#include "projection.h"
#include "rgb_image.h"
#include "text.h"

struct StepParts {
    double z_re, z_im;           // z_n
    double square_re, square_im; // z_n^2, in double
    double next_re, next_im;     // z_{n+1}, as the program stored it
    double c_re, c_im;
};

constexpr uint32_t step_z_colour = 0x5ec8f2;
constexpr uint32_t step_square_colour = 0xf2a93b;
constexpr uint32_t step_c_colour = 0x7ad67a;
constexpr int step_z_arc = 22, step_square_arc = 34; // the arcs' radii in pixels

StepParts step_parts(double z_re, double z_im, double next_re, double next_im, double c_re,
                     double c_im);

// The step's points and 0, which its view must hold.
void step_points(const StepParts& step, double re[4], double im[4]);

// The height of the band below the view that step_draw writes the numbers in,
// in a panel width pixels wide.
int step_legend_height(const TextFont& font, int width);

// The parts inside clip, and a line of numbers for each in the band at its
// bottom: two lines each where the panel is too narrow for one.
void step_draw(RgbImage& picture, const TextFont& font, const Projection& view, const RgbClip& clip,
               const StepParts& step);
