// --inspector-png through the programs' own door: the picture is whole,
// shows the Julia set of the c the keys chose, with the orbit's newest point
// marked where the program's own arithmetic puts it; failures leave nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <png.h>

#include "inspector.h"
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

namespace {

constexpr double pi = 3.14159265358979323846;

struct Polar {
    double r, degrees; // from the origin, counter-clockwise from the real axis, in [0, 360)
};

// The pixels of one exact colour in the magnified panel, above its band of numbers.
std::vector<std::pair<int, int>> pixels_of(const RgbPicture& p, uint32_t rgb) {
    const int top = panel + julia_size + 28, bottom = top + 312 - 60;
    std::vector<std::pair<int, int>> found;
    for (int y = top; y < bottom; ++y)
        for (int x = panel; x < panel + julia_size; ++x)
            if (p.at(x, y) == rgb) found.push_back({x, y});
    return found;
}

Polar polar(std::pair<int, int> pixel, double ox, double oy) {
    const double dx = pixel.first - ox, dy = oy - pixel.second;
    const double a = std::atan2(dy, dx) * 180 / pi;
    return {std::hypot(dx, dy), a < 0 ? a + 360 : a};
}

} // namespace

// c = i after two manual steps: z_1 = -1 + i (|z| = sqrt 2 at 135 degrees), its
// square -2i (|z|^2 = 2 at 270 degrees, the angle doubled), and + i to z_2 = -i.
TEST(InspectorPng, ASlowStepIsDrawnAsItsParts) {
    const std::string dir = scratchdir(), path = dir + "/inspector.png";
    ASSERT_EQ(
        runprogram(VELMIRAN_BIN, {"--headless", "--keys", "PgUp*16 s s", "--inspector-png", path})
            .status,
        0);
    RgbPicture picture;
    ASSERT_TRUE(read_rgb(path, &picture));
    const auto z = pixels_of(picture, 0x5ec8f2), square = pixels_of(picture, 0xf2a93b),
               plus_c = pixels_of(picture, 0x7ad67a);
    ASSERT_GT(z.size(), 40u);
    ASSERT_GT(square.size(), 40u);
    ASSERT_GT(plus_c.size(), 20u);

    // The origin: the centre of z_n's arc, 22 pixels about it.
    double ox = 0, oy = 0;
    size_t best = 0;
    for (int y = panel + julia_size + 28; y < panel + julia_size + 28 + 312; ++y)
        for (int x = panel; x < panel + julia_size; ++x) {
            size_t on = 0;
            for (const auto& p : z) on += std::fabs(polar(p, x, y).r - 22) < 1.5;
            if (on > best) best = on, ox = x, oy = y;
        }
    ASSERT_GT(best, 30u);

    // The arcs from the real axis: z_n's through 135 degrees, z_n^2's through
    // 270, every tenth of the way, and no further.
    auto arc_bins = [&](const std::vector<std::pair<int, int>>& pixels, double radius) {
        std::vector<bool> bins(36);
        for (const auto& p : pixels) {
            const Polar q = polar(p, ox, oy);
            if (std::fabs(q.r - radius) < 1.5) bins[static_cast<int>(q.degrees / 10)] = true;
        }
        return bins;
    };
    auto expect_arc = [&](const std::vector<bool>& bins, int sweep) {
        for (int bin = 0; bin < 36; ++bin)
            EXPECT_EQ(bins[bin], bin * 10 < sweep - 1) << sweep << " degrees: at " << bin * 10;
    };
    expect_arc(arc_bins(z, 22), 135);
    expect_arc(arc_bins(square, 34), 270);

    // The radii: z_n's at 135 degrees; z_n^2's at 270, where the arrow of + c
    // starts at twice z_n's modulus squared over it, and goes towards 0 by |c|.
    double z_far = 0, c_far = 0, c_near = 1e9;
    for (const auto& p : z) {
        const Polar q = polar(p, ox, oy);
        if (q.r > 30) {
            EXPECT_NEAR(q.degrees, 135, 2);
        }
        z_far = std::max(z_far, q.r);
    }
    for (const auto& p : square) {
        const Polar q = polar(p, ox, oy);
        if (q.r > 40) {
            EXPECT_NEAR(q.degrees, 270, 2);
        }
    }
    for (const auto& p : plus_c) {
        const Polar q = polar(p, ox, oy);
        EXPECT_NEAR(q.degrees, 270, 3);
        c_far = std::max(c_far, q.r), c_near = std::min(c_near, q.r);
    }
    const double unit = z_far / std::sqrt(2.0); // pixels per unit of the plane
    EXPECT_NEAR(c_far / unit, 2, 0.03);         // |z_n^2| = |z_n|^2
    EXPECT_NEAR(c_near / unit, 1, 0.1);         // z_2 = -i, its head short of the ring

    // Faster than two steps a second the panel is as it was: no parts.
    ASSERT_EQ(runprogram(VELMIRAN_BIN, {"--headless", "--keys", "PgUp*16 A wait:2", "--rate", "3",
                                        "--inspector-png", path})
                  .status,
              0);
    ASSERT_TRUE(read_rgb(path, &picture));
    EXPECT_TRUE(pixels_of(picture, 0x5ec8f2).empty());
    ASSERT_EQ(runprogram(VELMIRAN_BIN, {"--headless", "--keys", "PgUp*16 A wait:2", "--rate", "2",
                                        "--inspector-png", path})
                  .status,
              0);
    ASSERT_TRUE(read_rgb(path, &picture));
    EXPECT_FALSE(pixels_of(picture, 0x5ec8f2).empty());
}

// --inspector-size: the picture of that size, its Julia panel where the
// inspector's layout of that size puts it, at that panel's resolution.
TEST(InspectorPng, TakesTheSizeAskedForLaidOutForIt) {
    WorkerPool pool;
    for (const auto& [width, height] : {std::pair{600, 1400}, std::pair{726, 768}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string dir = scratchdir(), path = dir + "/inspector.png";
        const RunResult run =
            runprogram(VELMIRAN_BIN, {"--headless", "--keys", "Home*16", "--inspector-png", path,
                                      "--inspector-size", size});
        ASSERT_EQ(run.status, 0) << size << ": " << run.err;
        RgbPicture picture;
        ASSERT_TRUE(read_rgb(path, &picture)) << size;
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
        Inspector in;
        inspector_resize(in, width, height);
        std::string error;
        ASSERT_TRUE(inspector_open(in, &error)) << error;
        const RgbClip panel = in.layout.julia;
        ASSERT_LT(panel.width, julia_size) << size;
        JuliaImage julia;
        julia.size = panel.width;
        julia_render(julia, -1, 0, pool);
        // the orbit at the start, c = -1 and z = -1, lies about its point
        const int ox = panel.x + panel.width / 4, oy = panel.y + panel.width / 2;
        int differ = 0;
        for (int y = 0; y < panel.height; ++y)
            for (int x = 0; x < panel.width; ++x) {
                if (std::abs(panel.x + x - ox) <= 8 && std::abs(panel.y + y - oy) <= 8) continue;
                differ += picture.at(panel.x + x, panel.y + y) !=
                          julia.rgb[static_cast<size_t>(y) * panel.width + x];
            }
        EXPECT_EQ(differ, 0) << size;
    }
}
