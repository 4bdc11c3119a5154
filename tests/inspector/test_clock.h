// The clocks the inspector's tests give its frame budget: the machine's
// monotonic one, and two fakes whose time the test knows.
#pragma once

#include <chrono>
#include <cstdint>

inline uint64_t steady_now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// A second passes between any two reads.
inline uint64_t a_second_a_read_ns() {
    static uint64_t now = 0;
    return now += 1000000000;
}

// Too coarse to see any work.
inline uint64_t stopped_ns() { return 1; }
