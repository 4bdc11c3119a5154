// --inspector-png through the programs' own door: the picture is whole,
// shows the Julia set of the c the keys chose, with the orbit's newest point
// marked where the program's own arithmetic puts it; failures leave nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <png.h>

#include "julia.h"
#include "run.h"

namespace {

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool read_rgb(const std::string& path, RgbPicture* picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    if ((image.format & PNG_FORMAT_FLAG_COLOR) == 0 || (image.format & PNG_FORMAT_FLAG_COLORMAP)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->pixels.resize(rgb.size() / 3);
    for (size_t n = 0; n < picture->pixels.size(); ++n)
        picture->pixels[n] =
            static_cast<uint32_t>(rgb[3 * n] << 16 | rgb[3 * n + 1] << 8 | rgb[3 * n + 2]);
    return true;
}

constexpr double step = 0.001953125; // the step the cursor keys move c by at the start
constexpr int panel = 8;             // the Julia panel's corner in the picture

struct Script {
    const char* what;
    bool svga;
    const char* keys;
    int left, up; // the steps c moved from 0
    int steps;    // orbit steps taken
};

const Script scripts[] = {
    {"the start: c = 0, no step", false, "", 0, 0, 0},
    {"a spiral into a fixed point", false, "Home*3 PgUp Up*16 s*40", -96, 48, 40},
    {"the basilica's 2-cycle", false, "Home*16 s*25", -512, 0, 25},
    {"the rabbit, high resolution", true, "Home*2 Left*2 PgUp*11 Up*29 s*30", -66, 381, 30},
};

// Where the Julia panel shows plane point (re, im).
int column_of(double re) { return panel + static_cast<int>((re + 2) / 4 * julia_size); }
int row_of(double im) { return panel + static_cast<int>((2 - im) / 4 * julia_size); }

TEST(InspectorPng, ShowsTheJuliaSetOfTheKeysCWithTheOrbitOverIt) {
    WorkerPool pool;
    for (const Script& s : scripts) {
        const std::string dir = scratchdir(), path = dir + "/inspector.png";
        const RunResult run = runprogram(s.svga ? VELMIRAN_SVGA_BIN : VELMIRAN_BIN,
                                         {"--headless", "--keys", s.keys, "--inspector-png", path});
        ASSERT_EQ(run.status, 0) << s.what << ": " << run.err;
        EXPECT_EQ(run.err, "") << s.what;
        RgbPicture picture;
        ASSERT_TRUE(read_rgb(path, &picture)) << s.what;
        EXPECT_EQ(picture.width, 1120);
        EXPECT_EQ(picture.height, 900);

        const double cr = s.left * step, ci = s.up * step;
        double zr = cr, zi = ci, low_re = zr, high_re = zr, low_im = zi, high_im = zi;
        for (int n = 1; n <= s.steps; ++n) {
            const long double r = zr, i = zi;
            const double imag = static_cast<double>(i * (r * 2.0L) + ci);
            zr = static_cast<double>(r * r - i * i + cr);
            zi = imag;
            if (n > s.steps - 16) {
                low_re = std::min(low_re, zr), high_re = std::max(high_re, zr);
                low_im = std::min(low_im, zi), high_im = std::max(high_im, zi);
            }
        }
        // The newest point, ringed in the trail's white.
        EXPECT_EQ(picture.at(column_of(zr) + 3, row_of(zi) - 1), 0xFFFFFFu) << s.what;
        EXPECT_EQ(picture.at(column_of(zr) - 3, row_of(zi) - 1), 0xFFFFFFu) << s.what;
        // Everywhere else the Julia set of exactly that c, at full resolution.
        JuliaImage julia;
        julia.size = julia_size;
        julia_render(julia, cr, ci, pool);
        const int left = column_of(low_re) - 6, right = column_of(high_re) + 6;
        const int top = row_of(high_im) - 6, bottom = row_of(low_im) + 6;
        int differ = 0;
        for (int y = 0; y < julia_size; ++y)
            for (int x = 0; x < julia_size; ++x) {
                if (x + panel >= left && x + panel <= right && y + panel >= top &&
                    y + panel <= bottom)
                    continue;
                differ += picture.at(x + panel, y + panel) !=
                          julia.rgb[static_cast<size_t>(y) * julia_size + x];
            }
        EXPECT_EQ(differ, 0) << s.what;
    }
}

TEST(InspectorPng, AFileThatCannotBeWrittenEndsTheRunAtOnceAndLeavesNothing) {
    const std::string dir = scratchdir();
    struct Bad {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Bad cases[] = {
        {{"--inspector-png", dir + "/no/inspector.png"},
         1,
         "velmiran: cannot write " + dir + "/no/inspector.png: No such file or directory\n"},
        {{"--inspector-png", dir}, 1, "velmiran: cannot write " + dir + ": Is a directory\n"},
        {{"--inspector-png", ""}, 2, "velmiran: option '--inspector-png' needs a file name\n"},
        // Refused at the end, when the picture does not fit on the device.
        {{"--inspector-png", "/dev/full"},
         1,
         "velmiran: cannot write /dev/full: No space left on device\n"},
    };
    for (const Bad& bad : cases) {
        std::vector<std::string> args = {"--headless", "--keys", "s s", "--png",
                                         dir + "/screen.png"};
        args.insert(args.end(), bad.args.begin(), bad.args.end());
        const RunResult run = runprogram(VELMIRAN_BIN, args);
        EXPECT_EQ(run.status, bad.status) << bad.args[1];
        EXPECT_EQ(run.err.substr(0, bad.message.size()), bad.message) << bad.args[1];
        // The screen's own PNG is whole or absent as always: saved before the
        // inspector's failed at the end, removed with a run that never began.
        EXPECT_EQ(fileexists(dir + "/screen.png"), bad.args[1] == "/dev/full") << bad.args[1];
    }
}

TEST(InspectorPng, TheWindowsInspectorIsRefusedHeadlessAndTheOptionsChangeNothingElse) {
    const std::string dir = scratchdir();
    const RunResult refused =
        runprogram(VELMIRAN_BIN, {"--headless", "--inspector", "--png", dir + "/no.png"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("velmiran: --inspector has no effect with --headless", 0), 0u)
        << refused.err;
    EXPECT_FALSE(fileexists(dir + "/no.png"));

    const RunResult with = runprogram(
        VELMIRAN_BIN, {"--headless", "--inspector-png", dir + "/i.png", "--keys", "End*3 s*20",
                       "--png", dir + "/with.png", "--trace", dir + "/with"});
    const RunResult without =
        runprogram(VELMIRAN_BIN, {"--headless", "--keys", "End*3 s*20", "--png",
                                  dir + "/without.png", "--trace", dir + "/without"});
    EXPECT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, "");
    EXPECT_EQ(readfile(dir + "/with.png"), readfile(dir + "/without.png"));
    EXPECT_EQ(readfile(dir + "/with"), readfile(dir + "/without"));
}

TEST(InspectorPng, OneFileCannotTakeTwoOutputs) {
    const std::string dir = scratchdir();
    const RunResult run = runprogram(
        VELMIRAN_BIN, {"--headless", "--png", dir + "/x.png", "--inspector-png", dir + "/x.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--inspector-png"), std::string::npos) << run.err;
    EXPECT_FALSE(fileexists(dir + "/x.png"));
}

} // namespace
