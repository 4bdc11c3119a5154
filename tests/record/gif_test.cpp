/*
 * Records made-up screens with the GIF recorder and checks the result through a separate reader.
 * Most tests build framebuffers that differ in known pixels, hand them with their times to the
 * fixture's record, and compare the frames read back: rectangle, delay, palette size and the whole
 * picture as RGB. Screen times are in microseconds and GIF delays in centiseconds, so 10000 us
 * make one unit of delay. The last two tests drive the recorder directly, because there it has to
 * fail.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gif_recorder.h"
#include "readgif.h"

namespace {

// No symmetry, every colour number used, palettes that differ between modes.
Framebuffer lopsided(int width, int height, int colours) {
    Framebuffer fb;
    fb.width = width;
    fb.height = height;
    fb.colours = colours;
    // The second term depends on the number of colours, so equal colour numbers differ between
    // modes, except colour 0, which is 0x123456 in all of them.
    for (int n = 0; n < colours; ++n)
        fb.palette[n] =
            (0x123456u * static_cast<uint32_t>(n + 1) + 0x0A0B0Cu * n * colours) & 0xFFFFFF;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fb.pixels.push_back(static_cast<uint8_t>((x * x + 3 * y + x * y) % colours));
    return fb;
}

// There is no bounds check: x and y must lie inside fb, or the write lands on another pixel or
// past the end.
void set(Framebuffer* fb, int x, int y, int colour) {
    fb->pixels[static_cast<size_t>(y) * fb->width + x] = static_cast<uint8_t>(colour);
}

// What a viewer of a GIF of width x height shows of fb: its colours, cut or
// padded with colour 0.
std::vector<uint32_t> seen(const Framebuffer& fb, int width, int height) {
    // Starting from colour 0 does the padding: a 30 x 25 screen seen at 40 x 20 keeps it in
    // columns 30 to 39, and rows 20 to 24 are cut.
    std::vector<uint32_t> rgb(static_cast<size_t>(width) * height, fb.palette[0]);
    for (int y = 0; y < std::min(height, fb.height); y++)
        for (int x = 0; x < std::min(width, fb.width); x++)
            rgb[static_cast<size_t>(y) * width + x] =
                fb.palette[fb.pixels[static_cast<size_t>(y) * fb.width + x]];
    return rgb;
}
std::vector<uint32_t> seen(const Framebuffer& fb) { return seen(fb, fb.width, fb.height); }

struct Timed {
    Framebuffer screen;
    int64_t us;
};

class GifRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = (std::filesystem::temp_directory_path() / "velmiran-gif-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable characters.
        ASSERT_NE(mkdtemp(&dir[0]), nullptr);
        path = dir + "/run.gif";
    }
    void TearDown() override {
        // The file goes first, since a directory can be removed only when empty.
        std::remove(path.c_str());
        std::remove(path.substr(0, path.rfind('/')).c_str());
    }
    // Records the frames, closes at end_us and reads the file back.
    GifMovie record(const std::vector<Timed>& frames, int64_t end_us) {
        // The recorder is given an open file and the caller closes it, after gif_close. Reading
        // waits for fclose, which brings the last buffered bytes to the file. Mode "wb" empties
        // the file, so one test may record several times.
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        GifRecording rec;
        EXPECT_TRUE(gif_open(&rec, file, path)) << rec.error;
        for (const Timed& f : frames) EXPECT_TRUE(gif_frame(&rec, f.screen, f.us)) << rec.error;
        EXPECT_TRUE(gif_close(&rec, end_us)) << rec.error;
        EXPECT_EQ(std::fclose(file), 0);
        GifMovie movie;
        std::string error;
        EXPECT_TRUE(read_gif(path, &movie, &error)) << error;
        return movie;
    }
    std::string path;
};

int delaysum(const GifMovie& movie) {
    int sum = 0;
    for (const GifImage& f : movie.frames) sum += f.delay_cs;
    return sum;
}

TEST_F(GifRecorder, StoresEachFrameAsTheRectangleThatChanged) {
    // The three changed pixels span columns 5 to 20 and rows 7 to 15, hence a 16 x 9 rectangle at
    // (5, 7). Only the last pixel differs in c, hence 1 x 1.
    Framebuffer a = lopsided(37, 23, 16), b = a, c;
    set(&b, 5, 7, 0);
    set(&b, 20, 15, 1);
    set(&b, 9, 11, 15);
    c = b;
    set(&c, 36, 22, (c.pixels.back() + 1) % 16);
    GifMovie movie = record({{a, 0}, {b, 50000}, {c, 120000}}, 200000);
    EXPECT_EQ(movie.width, 37);
    EXPECT_EQ(movie.height, 23);
    EXPECT_EQ(movie.global_colours, 16);
    EXPECT_TRUE(movie.loops_forever);
    ASSERT_EQ(movie.frames.size(), 3u);
    const int rects[3][4] = {{0, 0, 37, 23}, {5, 7, 16, 9}, {36, 22, 1, 1}};
    // Each delay is the time until the next frame or the close: 50000, 70000 and 80000 us.
    const int delays[3] = {5, 7, 8};
    const Framebuffer* screens[3] = {&a, &b, &c};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const GifImage& f = movie.frames[i];
        EXPECT_EQ(f.left, rects[i][0]);
        EXPECT_EQ(f.top, rects[i][1]);
        EXPECT_EQ(f.width, rects[i][2]);
        EXPECT_EQ(f.height, rects[i][3]);
        EXPECT_EQ(f.delay_cs, delays[i]);
        EXPECT_EQ(f.disposal, 1); // left in place for the next frame to draw over
        EXPECT_EQ(f.screen, seen(*screens[i]));
    }
}

TEST_F(GifRecorder, UsesTheModesPaletteForEveryColourCount) {
    for (int colours : {16, 4, 2}) {
        SCOPED_TRACE(testing::Message() << colours << " colours");
        Framebuffer a = lopsided(13, 9, colours), b = a;
        // Only part of row 4 changes, so the second image is a small rectangle that must still
        // carry the mode's full palette size.
        for (int x = 2; x < 11; x++) set(&b, x, 4, (x + 1) % colours);
        GifMovie movie = record({{a, 0}, {b, 40000}}, 80000);
        ASSERT_EQ(movie.frames.size(), 2u);
        EXPECT_EQ(movie.global_colours, colours);
        EXPECT_EQ(movie.frames[1].colour_count, colours);
        EXPECT_EQ(movie.frames[0].screen, seen(a));
        EXPECT_EQ(movie.frames[1].screen, seen(b));
    }
}

TEST_F(GifRecorder, FindsTheChangedRectangleAtEveryEdge) {
    Framebuffer a = lopsided(19, 8, 16);
    struct Case {
        std::vector<std::pair<int, int>> pixels;
        ChangedRect expected;
    };
    // Right and bottom are inclusive, so one pixel has equal corners and right = -1 means empty.
    // In the fourth case no changed pixel is a corner of the result: each side comes from a
    // different minimum or maximum.
    const Case cases[] = {
        {{{0, 0}}, {0, 0, 0, 0}},
        {{{18, 7}}, {18, 7, 18, 7}},
        {{{18, 0}, {0, 7}}, {0, 0, 18, 7}},
        {{{4, 3}, {2, 5}, {9, 4}}, {2, 3, 9, 5}},
        {{{7, 2}, {17, 2}, {1, 6}}, {1, 2, 17, 6}},
        {{}, {0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        Framebuffer b = a;
        // Adding 1 modulo 16 is sure to change the pixel, whatever it held.
        for (auto [x, y] : c.pixels)
            set(&b, x, y, (b.pixels[static_cast<size_t>(y) * 19 + x] + 1) % 16);
        ChangedRect r = changed_rect(a, b, ChangedRect{0, 0, 18, 7});
        SCOPED_TRACE(testing::Message() << "expected " << c.expected.left << "," << c.expected.top
                                        << " to " << c.expected.right << "," << c.expected.bottom);
        EXPECT_EQ(r.empty(), c.expected.empty());
        // For an empty result only empty() counts; its exact corners are left open.
        if (r.empty()) continue;
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// A frame per interval, each unlike the one before, closed 30 ms after the last.
TEST_F(GifRecorder, DelaysAddUpToTheElapsedTimeWithoutDrift) {
    struct Case {
        int64_t interval_us;
        int count;
        bool every_frame; // slow enough that no frame gives its place up
    };
    const Case cases[] = {
        {33333, 900, true}, {50000, 60, true}, {16667, 600, false}, {1000, 500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval_us << " us a frame");
        Framebuffer screen = lopsided(24, 10, 16);
        std::vector<Timed> frames;
        for (int i = 0; i < c.count; i++) {
            // One pixel changes per frame, walking through all 240 and starting over, so
            // neighbouring frames are never alike.
            size_t at = static_cast<size_t>(i) % screen.pixels.size();
            screen.pixels[at] = static_cast<uint8_t>((screen.pixels[at] + 1) % 16);
            frames.push_back({screen, c.interval_us * i});
        }
        const int64_t end_us = c.interval_us * (c.count - 1) + 30000;
        GifMovie movie = record(frames, end_us);
        // The sum is the end time rounded to the nearest centisecond. At 33333 us, 900 frames end
        // at 29996367 us, which gives 3000; a fixed delay of 3 would give only 2700.
        EXPECT_EQ(delaysum(movie), (end_us + 5000) / 10000);
        if (c.every_frame) {
            EXPECT_EQ(movie.frames.size(), frames.size());
        }
        // At 1000 us a frame the 53 centiseconds have room for at most 26 frames of 2, so most of
        // the 500 must be dropped.
        for (const GifImage& f : movie.frames) EXPECT_GE(f.delay_cs, 2);
        if (c.interval_us == 33333) {
            // Rounded running times of 0, 3, 7 and 10 give delays 3, 4 and 3. The last frame is
            // left out because its delay depends on the closing time.
            for (size_t i = 0; i + 1 < movie.frames.size(); i++)
                EXPECT_TRUE(movie.frames[i].delay_cs == 3 || movie.frames[i].delay_cs == 4) << i;
        }
        EXPECT_EQ(movie.frames.front().screen, seen(frames.front().screen));
        EXPECT_EQ(movie.frames.back().screen, seen(frames.back().screen));
    }
}

TEST_F(GifRecorder, AFrameLikeTheOneBeforeExtendsIt) {
    Framebuffer a = lopsided(8, 6, 4), b = a;
    set(&b, 3, 3, (b.pixels[27] + 1) % 4);
    // The repeats of a add no images: a stands from 0 to 100000 us and b from 100000 to 150000 us.
    GifMovie movie = record({{a, 0}, {a, 30000}, {a, 60000}, {b, 100000}, {b, 120000}}, 150000);
    ASSERT_EQ(movie.frames.size(), 2u);
    EXPECT_EQ(movie.frames[0].delay_cs, 10);
    EXPECT_EQ(movie.frames[1].delay_cs, 5);
    EXPECT_EQ(movie.frames[1].screen, seen(b));
}

// b would stand half a centisecond: c takes its place; the first frame stays.
TEST_F(GifRecorder, KeepsTheFirstFrameHoweverSoonTheNextComes) {
    Framebuffer a = lopsided(8, 6, 16), b = a, c = a;
    set(&b, 1, 1, 0);
    set(&c, 6, 4, 0);
    // The first frame is held for the minimum of 2 although c comes after 1, and c gets the
    // remaining 8, so the total stays 10.
    GifMovie movie = record({{a, 0}, {b, 5000}, {c, 10000}}, 100000);
    ASSERT_EQ(movie.frames.size(), 2u);
    EXPECT_EQ(movie.frames[0].screen, seen(a));
    EXPECT_EQ(movie.frames[0].delay_cs, 2);
    EXPECT_EQ(movie.frames[1].screen, seen(c));
    EXPECT_EQ(delaysum(movie), 10);
}

// A screen reopened in another mode: another size and palette.
TEST_F(GifRecorder, ASizeOrPaletteChangeRedrawsTheWholeScreen) {
    // The first frame fixes the recording at 40 x 20. Going to b and back to d changes the
    // palette, which forces full-width images; c keeps b's size and palette, so its one visible
    // change is 1 pixel wide.
    Framebuffer a = lopsided(40, 20, 16), b = lopsided(30, 25, 4), c = b, d = a;
    set(&c, 29, 19, (c.pixels[19 * 30 + 29] + 1) % 4);
    set(&c, 29, 24, (c.pixels[24 * 30 + 29] + 1) % 4); // outside the recording: not seen
    set(&d, 0, 0, 9);
    GifMovie movie = record({{a, 0}, {b, 100000}, {c, 200000}, {d, 300000}}, 400000);
    ASSERT_EQ(movie.frames.size(), 4u);
    EXPECT_EQ(movie.width, 40);
    EXPECT_EQ(movie.height, 20);
    const Framebuffer* screens[4] = {&a, &b, &c, &d};
    const int rect_width[4] = {40, 40, 1, 40};
    const int colour_count[4] = {16, 4, 4, 16};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(movie.frames[i].screen, seen(*screens[i], 40, 20));
        EXPECT_EQ(movie.frames[i].width, rect_width[i]);
        EXPECT_EQ(movie.frames[i].colour_count, colour_count[i]);
    }
}

TEST_F(GifRecorder, AFrameStandingLongerThanTheDelayFieldAllowsIsContinued) {
    Framebuffer a = lopsided(8, 6, 16), b = a;
    set(&b, 2, 2, 0);
    // 700000000 us are 70000 centiseconds, but the delay field has 16 bits. A second image showing
    // the same screen carries the other 4465.
    GifMovie movie = record({{a, 0}, {b, 700000000}}, 701000000);
    ASSERT_EQ(movie.frames.size(), 3u);
    EXPECT_EQ(movie.frames[0].delay_cs, 65535);
    EXPECT_EQ(movie.frames[1].delay_cs, 70000 - 65535);
    EXPECT_EQ(movie.frames[1].screen, seen(a));
    EXPECT_EQ(movie.frames[2].delay_cs, 100);
    EXPECT_EQ(movie.frames[2].screen, seen(b));
}

TEST_F(GifRecorder, AFullDiskIsAFailureWithItsReason) {
    // On Linux /dev/full opens normally and fails each write with ENOSPC. Buffering can hide that
    // for a while, so gif_open is expected to succeed and the loop feeds frames until one fails.
    FILE* file = std::fopen("/dev/full", "wb");
    ASSERT_NE(file, nullptr);
    GifRecording rec;
    ASSERT_TRUE(gif_open(&rec, file, "/dev/full"));
    Framebuffer screen = lopsided(640, 480, 16);
    bool failed = false;
    for (int i = 0; i < 50 && !failed; i++) {
        set(&screen, i, i, i % 16);
        failed = !gif_frame(&rec, screen, i * 40000);
    }
    EXPECT_FALSE(gif_frame(&rec, screen, 9000000)) << "calls after a failure fail too";
    EXPECT_FALSE(gif_close(&rec, 10000000));
    // The message must still give the first reason after two more failed calls.
    EXPECT_EQ(rec.error, "cannot write /dev/full: No space left on device");
    std::fclose(file);
}

TEST_F(GifRecorder, ARecordingWithoutFramesIsAFailure) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    GifRecording rec;
    ASSERT_TRUE(gif_open(&rec, file, path));
    // Opening succeeds without a screen, so the missing frames can only be reported on closing.
    EXPECT_FALSE(gif_close(&rec, 0));
    EXPECT_EQ(rec.error, "cannot write " + path + ": no screen was shown");
    std::fclose(file);
}

} // namespace
