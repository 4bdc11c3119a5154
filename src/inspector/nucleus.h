// The centre (nucleus) of a hyperbolic component of the Mandelbrot set: the
// c of the component whose critical orbit 0, c, c^2 + c, ... is periodic,
// its cycle superattracting. Every c whose cycle attracts with period p lies
// in such a component, and Newton's method on f_c^p(0) = 0 from c finds its
// centre.
#pragma once

#include <cstdint>

// Components of longer periods are too small for Newton's method in double
// to be worth its cost (p steps a round).
constexpr uint64_t nucleus_max_period = 1024;

// True with *centre_re, *centre_im a c whose critical orbit returns to 0
// after period steps and not before, found by Newton's method from c.
bool nucleus_find(double c_re, double c_im, uint64_t period, double* centre_re, double* centre_im);
