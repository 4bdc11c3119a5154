/*
 * Checks how draworbit paints the ring of orbit segments and the running count. The Trail fixture
 * opens the screen, sets the globals nowimage, LINES and orbcount to known values and owns a fresh
 * ring, where head is the newest segment and head->next the oldest. Its tests prepare segments or
 * a count, call draworbit, and compare the traced graphics calls, the pixels on the screen or the
 * formatted text.
 */
#include "fixture.h"
#include "furniture.h"

namespace {

class Trail : public ::testing::Test {
protected:
    void SetUp() override {
        openscreen();
        setgeometry(&nowimage);
        setcolor(15);
        setfillstyle(1, 0);
        // -1 draws the trail as lines, while 0 plots a single point.
        LINES = -1;
        orbcount = 0;
    }
    void TearDown() override {
        closegraph();
        // The point-mode test leaves LINES at 0, so it is put back for later tests.
        LINES = -1;
    }
    // Segment k of the ring counted from the oldest (the one after head).
    ORBPNT age(int k) {
        // With 16 segments, k = 0 gives the oldest and k = 15 has gone round to head, the newest.
        ORBPNT p = ring.head->next;
        while (k-- > 0) p = p->next;
        return p;
    }
    // Makes every segment drawable, segment of age k from (k, 10) to (k, 20).
    void filltrail() {
        // The assignment overwrites the whole segment, so the old next pointer is passed back in
        // to keep the ring closed.
        for (int k = 0; k < TRAIL_LENGTH; k++)
            *age(k) = ORBIT{int16_t(k), 10, int16_t(k), 20, -1, age(k)->next};
    }
    Ring ring;
};

TEST(Ring, HasSixteenSegmentsInOneCycleAllNotDrawable) {
    Ring ring;
    ORBPNT p = ring.head;
    for (int n = 0; n < TRAIL_LENGTH; n++) {
        EXPECT_EQ(p->ok, 0);
        p = p->next;
        // Only the sixteenth step may come back to head.
        EXPECT_EQ(p == ring.head, n == TRAIL_LENGTH - 1);
    }
}

TEST(Ring, NocqueueFromAnySegmentClearsAll) {
    // Starting 0, 5, 10 and 15 segments past head tries both head and the last segment of the
    // cycle.
    for (int start = 0; start < TRAIL_LENGTH; start += 5) {
        Ring ring;
        ORBPNT p = ring.head;
        for (int n = 0; n < TRAIL_LENGTH; n++, p = p->next) p->ok = -1;
        for (int n = 0; n < start; n++) p = p->next;
        nocqueue(p);
        for (int n = 0; n < TRAIL_LENGTH; n++, p = p->next) EXPECT_EQ(p->ok, 0);
    }
}

TEST_F(Trail, DrawsOldestFirstInTheFadeColours) {
    filltrail();
    TraceCapture trace;
    EXPECT_EQ(draworbit(&nowimage, ring.head), ring.head);
    std::vector<std::string> lines = trace.lines();
    std::vector<std::string> expected;
    for (int k = 0; k < TRAIL_LENGTH; k++) {
        expected.push_back("setcolor(" + std::to_string(colors[k]) + ")");
        expected.push_back("line(" + std::to_string(k) + ", 10, " + std::to_string(k) + ", 20)");
    }
    // Cuts off the calls for the count, which follow the segments. A trace that is too short gets
    // padded with empty strings and still fails.
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
    // The newest segment, head itself, is the last one drawn: white.
    EXPECT_EQ(expected.back(), "line(15, 10, 15, 20)");
}

TEST_F(Trail, SkipsNotDrawableSegmentsWithoutShiftingColours) {
    filltrail();
    age(3)->ok = 0;
    age(15)->ok = 0;
    TraceCapture trace;
    draworbit(&nowimage, ring.head);
    std::vector<std::string> lines = trace.lines();
    std::vector<std::string> colours = callsnamed(lines, "setcolor(");
    std::vector<std::string> segs = callsnamed(lines, "line(");
    ASSERT_EQ(colours.size(), 15u); // 14 drawn below the newest, and white for it
    ASSERT_EQ(segs.size(), 14u);
    // Colour goes by age: with age 3 skipped, the fourth colour set belongs to age 4 and is
    // colors[4].
    EXPECT_EQ(colours[3], "setcolor(" + std::to_string(colors[4]) + ")");
    EXPECT_EQ(segs[3], "line(4, 10, 4, 20)");
    EXPECT_EQ(colours.back(), "setcolor(15)"); // set though the newest is not drawn
}

TEST_F(Trail, ASegmentFadesThroughTheTableBackwards) {
    // One segment, then fifteen steps that write nothing drawable.
    ORBPNT seg = ring.head->next;
    *seg = ORBIT{100, 100, 140, 100, -1, seg->next};
    // The segment is first drawn as head, at age 15. Each step moves head on by one, so its age
    // falls by one, until the sixteenth draw paints it at age 0.
    ORBPNT cqhead = seg;
    std::vector<int> seen;
    for (int step = 0; step < TRAIL_LENGTH; step++) {
        draworbit(&nowimage, cqhead);
        seen.push_back(getpixel(120, 100));
        cqhead = cqhead->next;
        cqhead->ok = 0;
    }
    EXPECT_EQ(seen, (std::vector<int>{15, 14, 10, 11, 13, 12, 7, 3, 2, 9, 5, 4, 6, 1, 8, 0}));
}

TEST_F(Trail, ShowsTheCountAtMidx) {
    orbcount = 41;
    TraceCapture trace;
    draworbit(&nowimage, ring.head);
    std::vector<std::string> lines = trace.lines();
    ASSERT_GE(lines.size(), 3u);
    // draworbit adds one before printing. The number is right-aligned in nine places after a
    // space, so 42 has eight blanks before it.
    const std::string text = "\"orbit:        42  \"";
    size_t n = lines.size();
    int w = traceresult(lines[n - 3]);
    EXPECT_EQ(lines[n - 3], "textwidth(" + text + ") -> " + std::to_string(w));
    EXPECT_EQ(lines[n - 2], "bar(319, 467, " + std::to_string(319 + w) + ", 479)");
    EXPECT_EQ(lines[n - 1], "outtextxy(319, 468, " + text + ")");
    EXPECT_EQ(orbcount, 42u);
}

TEST_F(Trail, CountsPastThirtyTwoBitsInAFieldThatGrowsWithTheCount) {
    const struct {
        uint64_t before;
        const char* text;
    } cases[] = {
        {2147483647u, "orbit: 2147483648  "},
        {999999999u, "orbit: 1000000000  "},
        {4294967295u, "orbit: 4294967296  "},
        {4294967296u, "orbit: 4294967297  "},
        {9999999998u, "orbit: 9999999999  "},
        {9999999999u, "orbit: 10000000000  "},
        {999999999999999999u, "orbit: 1000000000000000000  "},
        {18446744073709551614u, "orbit: 18446744073709551615  "},
    };
    for (const auto& c : cases) {
        // Set one below the number expected; the last case reaches the largest uint64_t.
        orbcount = c.before;
        draworbit(&nowimage, ring.head);
        EXPECT_STREQ(string, c.text);
    }
}

TEST_F(Trail, ATenDigitCountWidensItsBar) {
    // The two draws show 999999999 and 1000000000, nine digits and then ten.
    orbcount = 999999998u;
    TraceCapture trace;
    draworbit(&nowimage, ring.head);
    draworbit(&nowimage, ring.head);
    std::vector<std::string> widths = callsnamed(trace.lines(), "textwidth(");
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(traceresult(widths[1]), traceresult(widths[0]));
}

TEST_F(Trail, AnElevenDigitCountWidensItsBarAgain) {
    orbcount = 9999999998u;
    TraceCapture trace;
    draworbit(&nowimage, ring.head);
    draworbit(&nowimage, ring.head);
    std::vector<std::string> lines = trace.lines();
    std::vector<std::string> widths = callsnamed(lines, "textwidth(");
    ASSERT_EQ(widths.size(), 2u);
    int wide = traceresult(widths[1]);
    EXPECT_GT(wide, traceresult(widths[0]));
    EXPECT_EQ(callsnamed(lines, "bar(").back(),
              "bar(319, 467, " + std::to_string(319 + wide) + ", 479)");
    EXPECT_EQ(orbcount, 10000000000u);
}

TEST_F(Trail, PointModePlotsOnlyTheNewestEndPointInWhite) {
    filltrail();
    LINES = 0;
    TraceCapture trace;
    draworbit(&nowimage, ring.head);
    std::vector<std::string> lines = trace.lines();
    EXPECT_EQ(lines.front(), "putpixel(15, 20, 15)");
    EXPECT_TRUE(callsnamed(lines, "setcolor(").empty());
    EXPECT_TRUE(callsnamed(lines, "line(").empty());

    ring.head->ok = 0;
    TraceCapture second;
    draworbit(&nowimage, ring.head);
    EXPECT_TRUE(callsnamed(second.lines(), "putpixel(").empty());
    // Both draws counted, even the one with nothing to plot.
    EXPECT_EQ(orbcount, 2u);
}

} // namespace
