/*
 * Reads the time through a replaceable function pointer, which starts out as the machine's
 * monotonic clock.
 */
#include "clock.h"

#include <time.h>

#include <algorithm>

namespace {

uint64_t machine_now_ns(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * nanoseconds_per_second +
           static_cast<uint64_t>(now.tv_nsec);
}

uint64_t (*now_source)(void) = machine_now_ns;

} // namespace

uint64_t clock_now_ns(void) { return now_source(); }

void clock_use(uint64_t (*now_ns)(void)) { now_source = now_ns ? now_ns : machine_now_ns; }

uint64_t frame_wait_ns(uint64_t took_ns, uint64_t work_to_wait_ratio, uint64_t fastest_ns,
                       uint64_t slowest_ns) {
    // With a ratio of 3 and limits of 10 and 100, a took_ns of 5 gives 15, 2 gives 10 and 50 gives
    // 100.
    return std::min(std::max(took_ns * work_to_wait_ratio, fastest_ns), slowest_ns);
}
