// The platform's one clock, monotonic, in nanoseconds: the frame clock, the
// pace, the inspector's frames and the recordings' frame times read it.
#pragma once

#include <cstdint>

constexpr uint64_t nanoseconds_per_second = 1000000000;

uint64_t clock_now_ns(void);

// Puts a clock the caller turns in the machine's place (null: the machine's
// again), for testing the live mode's frames and pace without waiting.
void clock_use(uint64_t (*now_ns)(void));

// The frame pacing of a view: from the end of a frame whose showing took
// took_ns, the next comes work_to_wait_ratio times as long later, but no
// sooner than fastest_ns and no later than slowest_ns.
uint64_t frame_wait_ns(uint64_t took_ns, uint64_t work_to_wait_ratio, uint64_t fastest_ns,
                       uint64_t slowest_ns);
