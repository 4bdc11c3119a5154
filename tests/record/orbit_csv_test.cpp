/*
 * Checks the CSV file of orbit steps against an orbit computed independently. The OrbitFile
 * fixture opens a VGA screen and a temporary file and connects orbit_csv_listener to the orbit
 * tap, so that run, which drives restart, onestep and draworbit, leaves rows in the file. rows
 * parses them back without using the locale, and reference supplies the expected steps, compared
 * bit for bit. Other tests hand samples straight to orbit_csv_row to check number formatting and
 * write failures.
 */
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extended.h"
#include "graphics.h"
#include "orbit_csv.h"
#include "orbit_tap.h"
#include "velmiran.h"

namespace {

// A separator at the very end adds no empty part, so text ending in a newline yields no extra
// line.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

std::string contents(FILE* file) {
    // The stream was being written, so it is flushed and repositioned before reading. Reading
    // leaves the position at the end.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}

// A field read back without any locale.
template <typename T>
T parsed(const std::string& field) {
    T value{};
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field has to be used up, so trailing characters such as a decimal comma count as
    // an error.
    EXPECT_TRUE(error == std::errc() && end == field.data() + field.size()) << "'" << field << "'";
    return value;
}

// Unlike ==, this tells -0.0 from 0.0.
bool samebits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One line of the file, with fields in column order.
struct Row {
    uint64_t restart, n;
    double c_re, c_im, z_re, z_im;
    int column, row, escaped;
};

std::vector<Row> rows(const std::string& text) {
    std::vector<std::string> lines = split(text, '\n');
    EXPECT_EQ(lines.at(0), "restart,n,c_re,c_im,z_re,z_im,column,row,escaped");
    std::vector<Row> out;
    for (size_t i = 1; i < lines.size(); i++) {
        std::vector<std::string> f = split(lines[i], ',');
        EXPECT_EQ(f.size(), 9u) << lines[i];
        // The failure is already recorded; skipping the line avoids reading fields that are not
        // there.
        if (f.size() != 9) continue;
        out.push_back(Row{parsed<uint64_t>(f[0]), parsed<uint64_t>(f[1]), parsed<double>(f[2]),
                          parsed<double>(f[3]), parsed<double>(f[4]), parsed<double>(f[5]),
                          parsed<int>(f[6]), parsed<int>(f[7]), parsed<int>(f[8])});
    }
    return out;
}

// The orbit worked out apart from the program: each side in extended
// precision (the x87's format, which `extended` is on every processor),
// rounded to double once; pixels truncated toward zero, held in
// 16 bits, and clamped to the plot area, whose border is an escape.
struct Step {
    double z_re, z_im;
    int column, row;
    bool escaped;
};

// Written as a negated comparison so that NaN also ends up at -32768. Otherwise 40000 gives 32767
// and -3.7 gives -3.
int pixel(extended v) {
    if (!(v > extended(-32768.0))) return -32768;
    if (v >= extended(32767.0)) return 32767;
    return static_cast<int>(truncated(v));
}

std::vector<Step> reference(double c_re, double c_im, const IMAGE& im, int most) {
    std::vector<Step> steps;
    // z starts at c, so the first entry is already c * c + c. For c = 0.375 + 0.5i that is
    // 0.140625 - 0.25 + 0.375 = 0.265625 and 2 * 0.1875 + 0.5 = 0.875.
    double zr = c_re, zi = c_im;
    for (int n = 0; n < most; n++) {
        extended r = zr, i = zi;
        // Both parts are computed from the old r and i before zr and zi are replaced.
        double ni = static_cast<double>(i * (r * extended(2.0)) + extended(c_im));
        double nr = static_cast<double>(r * r - i * i + extended(c_re));
        zr = nr;
        zi = ni;
        // The horizontal scale is cut to a 16-bit integer before it multiplies z; the vertical one
        // is used as it is.
        int column = pixel(extended(static_cast<int16_t>(im.diff * im.xfact)) * extended(zr) +
                           extended(im.midx));
        // Subtracted because rows grow downward while the imaginary axis points up.
        int row = pixel(extended(im.midy) - extended(im.diff) * extended(zi));
        // Reaching the border already counts as out, so the clamped position of an escaped step
        // lies on the border.
        bool escaped = column >= im.x2 || column <= im.x1 || row >= im.y2 || row <= im.y1;
        column = std::clamp(column, int{im.x1}, int{im.x2});
        row = std::clamp(row, int{im.y1}, int{im.y2});
        steps.push_back({zr, zi, column, row, escaped});
        // The escaping step is kept as the last entry.
        if (escaped) break;
    }
    return steps;
}

class OrbitFile : public ::testing::Test {
protected:
    void SetUp() override {
        registerbgidriver(EGAVGA_driver);
        registerbgifont(small_font);
        int16_t driver = VGA, mode = 2;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(driver, VGA);
        settextstyle(2, 0, 0);
        linsize = 12;
        nowimage = IMAGE{};
        setgeometry(&nowimage);
        ManualShow = 0;
        LINES = -1;
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::string error;
        ASSERT_TRUE(orbit_csv_open(&csv, file, "orbit.csv", &error)) << error;
        // The tap is given a pointer to csv, so csv must be open before listening starts and stay
        // in place until the matching unlisten.
        ASSERT_TRUE(orbit_tap_listen(orbit_csv_listener, &csv));
    }
    void TearDown() override {
        // Unhooked before the file is closed, so no later step can write to it.
        orbit_tap_unlisten(orbit_csv_listener, &csv);
        std::fclose(file);
        closegraph();
        graph_reset();
    }
    // The program's steps from a restart at c until it escapes or has taken most.
    void run(CMPLX c, int most) {
        CMPLX curpoint = c;
        testing::internal::CaptureStdout(); // the bells
        restart(ring, &curpoint, &c);
        for (int n = 0; n < most; n++) {
            int16_t out = onestep(&curpoint, &c, &nowimage, ring);
            // onestep works with the ring as it stands; after the move, draworbit takes the new
            // position as its newest segment.
            ring = ring->next;
            draworbit(&nowimage, ring);
            // Tested after drawing, so the escaping step is drawn too.
            if (out) break;
        }
        testing::internal::GetCapturedStdout();
    }
    FILE* file = nullptr;
    OrbitCsv csv;
    ORBPNT ring = buildring();
};

TEST_F(OrbitFile, HoldsTheProgramsOrbitStepByStep) {
    struct Case {
        double c_re, c_im;
        int most;
        size_t steps; // expected escape step, or most when it stays
        bool escapes;
    };
    // The count is compared just for the orbits that stay, so the escaping cases carry 0 there.
    const Case cases[] = {
        {-0.5, 0.25, 3000, 3000, false},      // converges
        {-1.9921875, 0.0, 3000, 3000, false}, // chaotic, stays on the real axis
        {0.2578125, 0.0, 3000, 0, true},      // slow, through the gap past the cusp
        {0.375, 0.5, 3000, 0, true},          // out in a few steps
        {2.5, 0.0, 3000, 0, true},            // starts beyond the border: no step at all
    };
    uint64_t restart_number = 0;
    std::string text;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "c = " << c.c_re << " + " << c.c_im << "i");
        // Marks where this case's rows will begin, as the cases share one file.
        long before = std::ftell(file);
        run({c.c_re, c.c_im}, c.most);
        restart_number++;
        std::string error;
        // Closing brings the rows into the file, and the next case goes on writing through the
        // same csv.
        ASSERT_TRUE(orbit_csv_close(&csv, &error)) << error;
        std::string all = contents(file);
        // The first case drops the real header up to its newline; later cases start at the marked
        // position. A header is put in front again because rows expects one.
        std::vector<Row> got =
            rows("restart,n,c_re,c_im,z_re,z_im,column,row,escaped\n" +
                 all.substr(before == 0 ? all.find('\n') + 1 : static_cast<size_t>(before)));
        // Moves to the end so that the next case appends and its ftell gives the right start.
        std::fseek(file, 0, SEEK_END);
        ASSERT_FALSE(got.empty());
        const Row& start = got[0];
        EXPECT_EQ(start.restart, restart_number);
        EXPECT_EQ(start.n, 0u);
        EXPECT_TRUE(samebits(start.z_re, c.c_re) && samebits(start.z_im, c.c_im));
        EXPECT_EQ(start.column, planecolumn(&nowimage, c.c_re));
        EXPECT_EQ(start.row, planerow(&nowimage, c.c_im));
        // reference would take one step for 2.5 before noticing the escape, but the program takes
        // none, so an empty list is expected.
        std::vector<Step> want =
            c.c_re == 2.5 ? std::vector<Step>{} : reference(c.c_re, c.c_im, nowimage, c.most);
        EXPECT_EQ(start.escaped, c.c_re == 2.5);
        // The extra row is the restart itself, with n = 0.
        ASSERT_EQ(got.size(), want.size() + 1);
        if (!c.escapes) {
            EXPECT_EQ(want.size(), c.steps);
        } else if (!want.empty()) {
            EXPECT_TRUE(want.back().escaped);
        }
        for (size_t n = 1; n < got.size(); n++) {
            const Row& r = got[n];
            // Row n holds step n, which is entry n - 1 because reference has no entry for the
            // restart.
            const Step& s = want[n - 1];
            ASSERT_EQ(r.n, n);
            ASSERT_EQ(r.restart, restart_number);
            ASSERT_TRUE(samebits(r.c_re, c.c_re) && samebits(r.c_im, c.c_im));
            ASSERT_TRUE(samebits(r.z_re, s.z_re) && samebits(r.z_im, s.z_im))
                << "step " << n << ": " << r.z_re << ", " << r.z_im << " against " << s.z_re << ", "
                << s.z_im;
            ASSERT_EQ(r.column, s.column) << "step " << n;
            ASSERT_EQ(r.row, s.row) << "step " << n;
            ASSERT_EQ(r.escaped, s.escaped ? 1 : 0) << "step " << n;
        }
    }
}

TEST_F(OrbitFile, NumbersReadBackToTheSameBits) {
    std::mt19937_64 random(20261220);
    // Chosen edge cases: both zeros, the smallest subnormal, the smallest normal and largest
    // finite magnitudes, and values that have no exact binary form.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0 / 3.0,
                                  -2.0,
                                  5e-324,
                                  -2.2250738585072014e-308,
                                  1.7976931348623157e308,
                                  0.1,
                                  1e23,
                                  9007199254740993.0};
    while (values.size() < 4000) {
        // Random bit patterns spread over the whole exponent range; infinities and NaNs are left
        // out.
        uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
    }
    // Four values make a row, so 4000 fill 1000 rows. i % 8 == 0 marks rows 0, 2, 4 and so on,
    // which is the k % 2 test below.
    for (size_t i = 0; i + 4 <= values.size(); i += 4)
        orbit_csv_row(&csv, OrbitSample{i, i + 1, values[i], values[i + 1], values[i + 2],
                                        values[i + 3], -32768, 32767, i % 8 == 0});
    std::string error;
    ASSERT_TRUE(orbit_csv_close(&csv, &error)) << error;
    std::vector<Row> got = rows(contents(file));
    ASSERT_EQ(got.size(), values.size() / 4);
    for (size_t k = 0; k < got.size(); k++) {
        const double* v = &values[4 * k];
        const Row& r = got[k];
        EXPECT_TRUE(samebits(r.c_re, v[0]) && samebits(r.c_im, v[1]) && samebits(r.z_re, v[2]) &&
                    samebits(r.z_im, v[3]))
            << "row " << k;
        EXPECT_EQ(r.column, -32768);
        EXPECT_EQ(r.row, 32767);
        EXPECT_EQ(r.escaped, k % 2 == 0 ? 1 : 0);
    }
}

TEST_F(OrbitFile, WritesDecimalPointsUnderALocaleWithADecimalComma) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale here; scripts/install-deps.sh generates it";
    char probe[16];
    // Shows that the comma is really in force, as the check would otherwise prove nothing.
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the locale's decimal separator";
    orbit_csv_row(&csv, OrbitSample{1, 12, -0.5, 0.25, 1.0 / 3.0, -1e-5, 319, 233, false});
    // The row has been handed over under the comma locale; the C locale returns before the checks
    // so later tests do not inherit it.
    std::setlocale(LC_ALL, "C");
    std::string error;
    ASSERT_TRUE(orbit_csv_close(&csv, &error)) << error;
    EXPECT_EQ(contents(file), "restart,n,c_re,c_im,z_re,z_im,column,row,escaped\n"
                              "1,12,-0.5,0.25,0.3333333333333333,-1e-05,319,233,0\n");
}

TEST_F(OrbitFile, NumbersRestartsFromOneAndStartsEachAtC) {
    run({-0.5, 0.25}, 3);
    run({0.125, -0.375}, 2);
    std::string error;
    ASSERT_TRUE(orbit_csv_close(&csv, &error)) << error;
    std::vector<Row> got = rows(contents(file));
    // Each run writes a restart row and its steps: 1 + 3 and 1 + 2 make 7, so row 4 is the second
    // restart.
    ASSERT_EQ(got.size(), 7u);
    const uint64_t restarts[] = {1, 1, 1, 1, 2, 2, 2}, steps[] = {0, 1, 2, 3, 0, 1, 2};
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].restart, restarts[i]) << "row " << i;
        EXPECT_EQ(got[i].n, steps[i]) << "row " << i;
    }
    EXPECT_EQ(got[4].z_re, 0.125);
    EXPECT_EQ(got[4].z_im, -0.375);
}

TEST(OrbitCsv, AFullDiskIsAFailureWithItsReason) {
    FILE* file = std::fopen("/dev/full", "w");
    ASSERT_NE(file, nullptr);
    OrbitCsv csv;
    std::string error;
    ASSERT_TRUE(orbit_csv_open(&csv, file, "/dev/full", &error))
        << "the header waits in the buffer";
    // Enough rows to outgrow the buffer. The write error is reported by orbit_csv_close, not by
    // the single rows.
    for (uint64_t n = 0; n < 5000; n++)
        orbit_csv_row(&csv, OrbitSample{1, n, 0.1, 0.2, 0.3, 0.4, 1, 2, false});
    EXPECT_FALSE(orbit_csv_close(&csv, &error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
    std::fclose(file);
}

} // namespace
