/*
 * Checks wheel_pace, which moves a rate by a signed number of steps along a 1-2-5 ladder from 1 to
 * 10000, with 0 as the rung above 10000.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "pace.h"

namespace {

TEST(WheelPace, WalksTheOneTwoFiveLadder) {
    const uint32_t down[] = {0, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
    for (size_t i = 0; i + 1 < std::size(down); ++i) {
        EXPECT_EQ(wheel_pace(down[i], -1), down[i + 1]) << "down from " << down[i];
        EXPECT_EQ(wheel_pace(down[i + 1], 1), down[i]) << "up from " << down[i + 1];
    }
    // The ladder has 14 rungs, so 13 steps span it from end to end.
    EXPECT_EQ(wheel_pace(0, -13), 1u);
    EXPECT_EQ(wheel_pace(1, 13), 0u);
}

TEST(WheelPace, StopsAtEachEndAndMovesOffTheLadderToTheNextRung) {
    // From off the ladder the first step lands on the neighbouring rung: 3 by 2 goes to 5, then
    // 10.
    const struct {
        uint32_t rate;
        int steps;
        uint32_t pace;
    } cases[] = {
        {1, -1, 1},         {1, -5, 1},           {0, 1, 0},
        {0, 7, 0},          {300, -1, 200},       {300, 1, 500},
        {4000, -1, 2000},   {4000, 1, 5000},      {10001, 1, 0},
        {10001, -1, 10000}, {1000000, -1, 10000}, {1000000, 1, 0},
        {3, -2, 1},         {3, 2, 10},           {100, 0, 100},
        {7, 0, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wheel_pace(c.rate, c.steps), c.pace) << c.rate << " by " << c.steps;
}

} // namespace
