#include "nucleus.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

// Quadratic convergence takes a start inside the component to its centre in
// a handful of rounds; a start that needs more lies too near its edge.
constexpr int newton_rounds = 64;
// How near 0 the critical orbit may come before the period is over: nearer,
// and the centre is one of a divisor of the period.
constexpr double shorter_return = 1e-9;

// f_c^p(0) and its derivative in c, z_{k+1}' = 2 z_k z_k' + 1.
template <typename Real>
std::complex<Real> critical(std::complex<Real> c, uint64_t p, std::complex<Real>* derivative) {
    std::complex<Real> z = 0;
    *derivative = 0;
    for (uint64_t k = 0; k < p; ++k) {
        *derivative = Real(2) * z * *derivative + Real(1);
        z = z * z + c;
    }
    return z;
}

// Two more rounds with the orbit in long double: the centre to the double
// nearest it, where double alone ends a unit or two of the last place off.
std::complex<double> polish(std::complex<double> c, uint64_t period) {
    std::complex<long double> wide(c.real(), c.imag()), derivative;
    for (int round = 0; round < 2; ++round)
        wide -= critical(wide, period, &derivative) / derivative;
    const std::complex<double> polished(static_cast<double>(wide.real()),
                                        static_cast<double>(wide.imag()));
    return std::abs(polished - c) <= 1e-13 * std::max(1.0, std::abs(c)) ? polished : c;
}

bool returns_early(std::complex<double> c, uint64_t period) {
    std::complex<double> z = 0;
    for (uint64_t k = 1; k < period; ++k) {
        z = z * z + c;
        if (std::abs(z) <= shorter_return) return true;
    }
    return false;
}

} // namespace

bool nucleus_find(double c_re, double c_im, uint64_t period, double* centre_re, double* centre_im) {
    if (period == 0 || period > nucleus_max_period) return false;
    std::complex<double> c(c_re, c_im), derivative;
    for (int round = 0; round < newton_rounds; ++round) {
        const std::complex<double> change = critical(c, period, &derivative) / derivative;
        if (!std::isfinite(change.real()) || !std::isfinite(change.imag())) return false;
        c -= change;
        if (std::abs(change) > 1e-14 * std::max(1.0, std::abs(c))) continue;
        if (returns_early(c, period)) return false;
        c = polish(c, period);
        // a part below what double tells about c is 0: on the real axis the
        // centre of a real component (and of the main cardioid has no sign)
        const double noise = 1e-15 * std::abs(c);
        *centre_re = std::fabs(c.real()) <= noise ? 0 : c.real();
        *centre_im = std::fabs(c.imag()) <= noise ? 0 : c.imag();
        return true;
    }
    return false;
}
