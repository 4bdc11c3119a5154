#include "period.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace {

bool same_point(const CyclePoint& a, const CyclePoint& b) {
    const double scale = std::max({1.0, std::fabs(a.re), std::fabs(a.im)});
    return std::hypot(a.re - b.re, a.im - b.im) <= cycle_blur * scale;
}

// The smallest divisor d of the turn's length at which every point lies on
// the one d steps later.
uint64_t true_period(const std::vector<CyclePoint>& turn) {
    const size_t p = turn.size();
    for (size_t d = 1; d < p; ++d) {
        if (p % d) continue;
        size_t k = 0;
        while (k < p && same_point(turn[k], turn[(k + d) % p])) ++k;
        if (k == p) return d;
    }
    return p;
}

// Multiplies the product by 2 z_k for count points.
void add_points(const CyclePoint* z, size_t count, CycleProduct* product) {
    for (size_t k = 0; k < count; ++k) {
        const double re = 2 * z[k].re, im = 2 * z[k].im;
        const double next_re = product->re * re - product->im * im;
        product->im = product->re * im + product->im * re;
        product->re = next_re;
        int exponent = 0;
        std::frexp(std::max(std::fabs(product->re), std::fabs(product->im)), &exponent);
        product->re = std::ldexp(product->re, -exponent);
        product->im = std::ldexp(product->im, -exponent);
        product->exponent += exponent;
        product->log_modulus += std::log(std::hypot(re, im));
    }
}

// The argument of re + im i in turns, in [0, 1).
double turns_of(double re, double im) {
    const double turns = std::atan2(im, re) / (2 * M_PI);
    return turns < 0 ? std::min(turns + 1, std::nextafter(1.0, 0.0)) : turns;
}

Cycle make_cycle(uint64_t period, const CycleProduct& product, CycleKind kind, bool estimated,
                 double uncertainty) {
    const double re = std::ldexp(product.re, product.exponent),
                 im = std::ldexp(product.im, product.exponent);
    return Cycle{period,
                 std::exp(product.log_modulus),
                 re,
                 im,
                 turns_of(product.re, product.im),
                 kind,
                 estimated,
                 uncertainty,
                 0,
                 0};
}

void confirm(CycleSearch& search) {
    search.confirmed = true;
    if (search.turn.empty()) {
        search.true_period = search.period;
        return;
    }
    // the multiplier over one turn of the true cycle, not of the stored one
    search.true_period = true_period(search.turn);
    search.multiplier = CycleProduct{};
    add_points(search.turn.data(), search.true_period, &search.multiplier);
    search.turn = {};
}

} // namespace

void cycle_step(CycleSearch& search, double z_re, double z_im) {
    if (search.confirmed) return;
    const bool at_reference =
        search.started && z_re == search.reference.re && z_im == search.reference.im;
    if (search.period) {
        // One turn after the repeat: the points between are the cycle.
        if (search.period > cycle_reduce_max) {
            const CyclePoint z{z_re, z_im};
            add_points(&z, 1, &search.multiplier);
        }
        if (search.period <= cycle_reduce_max) search.turn.push_back({z_re, z_im});
        if (++search.measured < search.period) return;
        if (at_reference) {
            confirm(search);
            return;
        }
        // Only a stream that is not one orbit gets here; search again.
        search = CycleSearch{};
    }
    if (!search.started) {
        search.started = true;
        search.reference = {z_re, z_im};
        return;
    }
    ++search.since;
    if (at_reference) {
        search.period = search.since;
        if (search.period <= cycle_reduce_max) search.turn.reserve(search.period);
        return;
    }
    if (search.since == search.power) {
        search.reference = {z_re, z_im};
        search.power *= 2;
        search.since = 0;
    }
}

CycleKind cycle_kind(double multiplier) {
    if (multiplier < 1 - cycle_indifference) return CycleKind::attracting;
    if (multiplier > 1 + cycle_indifference) return CycleKind::repelling;
    return CycleKind::indifferent;
}

const char* cycle_kind_name(CycleKind kind) {
    switch (kind) {
    case CycleKind::attracting: return "attracting";
    case CycleKind::indifferent: return "indifferent";
    case CycleKind::repelling: return "repelling";
    case CycleKind::parabolic: return "parabolic";
    }
    return "";
}

bool cycle_found(const CycleSearch& search, Cycle* cycle) {
    if (!search.confirmed) return false;
    *cycle =
        make_cycle(search.true_period, search.multiplier,
                   cycle_kind(std::exp(search.multiplier.log_modulus)), false, cycle_indifference);
    return true;
}

namespace {

double distance2(const CyclePoint& a, const CyclePoint& b) {
    const double dr = a.re - b.re, di = a.im - b.im;
    return dr * dr + di * di;
}

// The largest squared distance between the newest points and those p steps
// before them, over the estimate's turns; infinity when too few points.
double turn_distance2(const CyclePoint* points, int count, int p) {
    const int compared = std::max(cycle_estimate_turns * p, cycle_estimate_least);
    if (compared + p > count) return INFINITY;
    double most = 0;
    for (int k = count - compared; k < count; ++k)
        most = std::max(most, distance2(points[k], points[k - p]));
    return most;
}

// The sum of the distances between the points of the turn ending at end and
// those of the turn before.
double turn_shift(const CyclePoint* points, int end, int p) {
    double sum = 0;
    for (int k = end - p; k < end; ++k) sum += std::sqrt(distance2(points[k], points[k - p]));
    return sum;
}

} // namespace

bool cycle_estimate(const CyclePoint* points, int count, uint64_t steps, Cycle* cycle) {
    double size2 = 0;
    const int window = std::min(count, cycle_estimate_points);
    for (int k = count - window; k < count; ++k)
        size2 = std::max(size2, distance2(points[k], CyclePoint{0, 0}));
    if (!std::isfinite(size2)) return false;
    const double limit2 =
        cycle_estimate_tolerance * cycle_estimate_tolerance * std::max(size2, 1e-300);
    double distances[cycle_estimate_max_period + 1];
    int best = 0;
    for (int p = 1; p <= cycle_estimate_max_period; ++p) {
        distances[p] = turn_distance2(points, count, p);
        if (distances[p] < (best ? distances[best] : INFINITY)) best = p;
    }
    if (!best || !(distances[best] <= limit2)) return false;
    // a multiple of the period comes back nearly as close: the smallest
    // divisor that comes back within the tolerance is the period
    for (int d = 1; d < best; ++d)
        if (best % d == 0 && distances[d] <= limit2) {
            best = d;
            break;
        }
    const CyclePoint* turn = points + count - best;
    CycleProduct product;
    add_points(turn, static_cast<size_t>(best), &product);
    const double modulus = std::exp(product.log_modulus);
    // The points close in on the cycle by a factor shrink a turn, measured
    // over as many turns as the points hold so that rounding's noise in the
    // steps counts little. From the last turn's step, that leaves them about
    // step * shrink / (1 - shrink) away, which moves log |multiplier| by up
    // to the sum of distance / |z_k|; four times that, for orbits that close
    // in slower than geometrically (towards a parabolic cycle, as 1/n: the
    // estimate has half of it). Steps that no longer shrink, at the level of
    // that noise (grown by the slow contraction), say the points are that
    // close already.
    const int turns_back = count / best - 2;
    const double last = turn_shift(points, count, best),
                 earlier = turn_shift(points, count - turns_back * best, best);
    const double noise = 1e-15 * std::sqrt(size2) * best / std::max(1 - modulus, 1e-6);
    double away = INFINITY;
    if (last < earlier) {
        const double shrink = std::pow(last / earlier, 1.0 / turns_back);
        away = last / best * shrink / (1 - shrink);
    } else if (last <= noise) {
        away = last / best;
    }
    double spread = 0;
    for (int k = 0; k < best; ++k)
        spread += 4 * away / std::max(std::hypot(turn[k].re, turn[k].im), 1e-300);
    // Towards a parabolic cycle the orbit creeps as 1/n and its points show
    // a multiplier about 1 - 2p/n: one within 4p/n of 1 is indifferent as far
    // as steps steps can tell.
    const double creep = 4.0 * best / std::max<double>(static_cast<double>(steps), 1);
    const double margin = std::max({spread, creep, cycle_indifference});
    const CycleKind kind = modulus < std::exp(-margin)  ? CycleKind::attracting
                           : modulus > std::exp(margin) ? CycleKind::repelling
                                                        : CycleKind::indifferent;
    *cycle = make_cycle(static_cast<uint64_t>(best), product, kind, true, margin);
    return true;
}

namespace {

// Rounds of Newton's method: at a parabolic cycle of multiplier 1 the root is
// double and each round only halves the distance, from about 1e-2 down to
// where rounding stops it, 1e-8.
constexpr int newton_rounds = 96;

// f^p(z) and its derivative prod 2 z_k.
std::complex<double> iterate(std::complex<double> z, std::complex<double> c, uint64_t p,
                             std::complex<double>* derivative) {
    *derivative = 1;
    for (uint64_t k = 0; k < p; ++k) {
        *derivative *= 2.0 * z;
        z = z * z + c;
    }
    return z;
}

bool finite(std::complex<double> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

} // namespace

bool cycle_newton(double c_re, double c_im, uint64_t p, CyclePoint* point, double* multiplier_re,
                  double* multiplier_im) {
    const std::complex<double> c(c_re, c_im);
    std::complex<double> z(point->re, point->im), derivative, best = z;
    double best_miss = INFINITY;
    // Rounding ends the walk to a double root in noise: the point that came
    // back nearest is the one kept.
    for (int round = 0; round < newton_rounds; ++round) {
        const std::complex<double> back = iterate(z, c, p, &derivative);
        const double miss = std::abs(back - z);
        if (!std::isfinite(miss)) break;
        if (miss < best_miss) {
            best_miss = miss;
            best = z;
        }
        const std::complex<double> change = (back - z) / (derivative - 1.0);
        if (!finite(change) || std::abs(change) <= 1e-15 * std::max(1.0, std::abs(z))) break;
        z -= change;
    }
    iterate(best, c, p, &derivative);
    if (!finite(derivative) || !(best_miss <= cycle_blur * std::max(1.0, std::abs(best))))
        return false;
    *point = {best.real(), best.imag()};
    *multiplier_re = derivative.real();
    *multiplier_im = derivative.imag();
    return true;
}

void cycle_name(Cycle* cycle, CyclePoint near, double c_re, double c_im) {
    if (cycle->kind != CycleKind::indifferent || cycle->period > cycle_name_max_period) return;
    for (uint64_t p = 1; p <= cycle->period; ++p) {
        if (cycle->period % p) continue;
        const uint64_t q = cycle->period / p;
        CyclePoint z = near;
        double re, im;
        if (!cycle_newton(c_re, c_im, p, &z, &re, &im)) continue;
        // q log of the multiplier against 2 pi i r, the log of 1
        const double turns = turns_of(re, im), arms = std::nearbyint(turns * q);
        const uint64_t r = static_cast<uint64_t>(arms) % q;
        const double off =
            std::hypot(q * std::log(std::hypot(re, im)), 2 * M_PI * (turns * q - arms));
        if (std::gcd(r, q) != 1 || !(off <= cycle->uncertainty)) continue;
        cycle->period = p;
        cycle->multiplier = std::hypot(re, im);
        cycle->multiplier_re = re;
        cycle->multiplier_im = im;
        cycle->angle = turns;
        cycle->kind = CycleKind::parabolic;
        cycle->rotation = r;
        cycle->rotation_of = q;
        return;
    }
}
