#include "period.h"

#include <algorithm>
#include <cmath>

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

void confirm(CycleSearch& search) {
    search.confirmed = true;
    search.true_period = search.turn.empty() ? search.period : true_period(search.turn);
    search.turn = {};
}

} // namespace

void cycle_step(CycleSearch& search, double z_re, double z_im) {
    if (search.confirmed) return;
    const bool at_reference =
        search.started && z_re == search.reference.re && z_im == search.reference.im;
    if (search.period) {
        // One turn after the repeat: the points between are the cycle.
        search.log_multiplier += std::log(2 * std::hypot(z_re, z_im));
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

bool cycle_found(const CycleSearch& search, Cycle* cycle) {
    if (!search.confirmed) return false;
    // The stored turn goes round the true cycle period / true_period times.
    const double turns =
        static_cast<double>(search.period) / static_cast<double>(search.true_period);
    const double multiplier = std::exp(search.log_multiplier / turns);
    *cycle = Cycle{search.true_period, multiplier, cycle_kind(multiplier)};
    return true;
}
