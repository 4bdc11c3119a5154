// The steps handed to the audio callback: heard in their order, and dropped,
// not queued, when the callback has not come for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backend.h"
#include "orbit_tap.h"
#include "sound_feed.h"

namespace {

void step(uint64_t n, double z_re, double z_im) {
    orbit_tap({0, n, 0, 1, z_re, z_im, 0, 0, false});
}

// From the first and last rising zero crossings of the second half.
double hertz(const std::vector<int16_t>& s) {
    double first = -1, last = -1;
    int cycles = -1;
    for (size_t i = s.size() / 2 + 1; i < s.size(); i++)
        if (s[i - 1] < 0 && s[i] >= 0) {
            double at = static_cast<double>(i - 1) + -s[i - 1] / double(s[i] - s[i - 1]);
            if (first < 0) first = at;
            last = at;
            cycles++;
        }
    return cycles > 0 ? cycles * 22050 / (last - first) : 0;
}

TEST(SoundFeed, AFullRingDropsTheStepsThatFindNoRoom) {
    sound_feed_start();
    std::vector<int16_t> out(4096);
    step(0, 0, 1);
    // The first 64 steps at -1 (A4) fill the ring; the rest, at 1.9i (D4), find no room.
    for (uint64_t n = 1; n <= 1000; n++) step(n, n <= 64 ? -1 : 0, n <= 64 ? 0 : 1.9);
    backend_sound(out.data(), static_cast<int>(out.size()));
    EXPECT_NEAR(hertz(out), 440, 2);
    // Emptied, the ring takes steps again.
    for (uint64_t n = 1001; n <= 1064; n++) step(n, 0, 1.9);
    backend_sound(out.data(), static_cast<int>(out.size()));
    EXPECT_NEAR(hertz(out), 293.66, 2);
    // Stopped, it hears no more steps: the voice fades to silence.
    sound_feed_stop();
    for (uint64_t n = 1065; n <= 1128; n++) step(n, -1, 0);
    backend_sound(out.data(), static_cast<int>(out.size()));
    backend_sound(out.data(), static_cast<int>(out.size()));
    for (int16_t s : out) ASSERT_EQ(s, 0);
}

} // namespace
