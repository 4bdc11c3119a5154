#include "clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, NeverGoesBack) {
    uint64_t before = clock_now_ns();
    for (int i = 0; i < 1000; ++i) {
        uint64_t now = clock_now_ns();
        ASSERT_GE(now, before);
        before = now;
    }
}

// The screen's pacing (19 to 1, 60 to 10 frames a second) and the inspector's
// (39 to 1, 60 to 4), at each bound and between them.
TEST(Clock, AFrameWaitsItsRatioWithinTheBounds) {
    const struct {
        uint64_t took, ratio, fastest, slowest, wait;
    } cases[] = {
        {0, 19, 16666666, 100000000, 16666666},
        {1000000, 19, 16666666, 100000000, 19000000},
        {5263157, 19, 16666666, 100000000, 99999983},
        {6000000, 19, 16666666, 100000000, 100000000},
        {400000, 39, 16666666, 250000000, 16666666},
        {2000000, 39, 16666666, 250000000, 78000000},
        {90000000, 39, 16666666, 250000000, 250000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame_wait_ns(c.took, c.ratio, c.fastest, c.slowest), c.wait)
            << c.took << " ns at " << c.ratio << " to 1";
}

} // namespace
