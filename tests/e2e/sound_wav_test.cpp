// --sound-wav against the mapping it promises: each step a tone whose pitch
// is the scale's note for the angle of z and whose loudness follows |z|,
// found again from the samples with the orbit's own numbers (--orbit-csv).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

constexpr double rate = 22050;
constexpr double pi = 3.14159265358979323846;
constexpr size_t step_30 = 735; // samples a step at 30 steps a second

struct Wav {
    bool whole = false; // the header's sizes are the file's
    int channels = 0, bits = 0;
    uint32_t sample_rate = 0;
    std::vector<int16_t> samples;
};

uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

Wav readwav(const std::string& bytes) {
    Wav wav;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 8, "WAVEfmt ") ||
        bytes.compare(36, 4, "data"))
        return wav;
    wav.channels = static_cast<int>(le(bytes, 22, 2));
    wav.sample_rate = le(bytes, 24, 4);
    wav.bits = static_cast<int>(le(bytes, 34, 2));
    uint32_t data = le(bytes, 40, 4);
    wav.whole = le(bytes, 4, 4) == bytes.size() - 8 && data == bytes.size() - 44;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        wav.samples.push_back(static_cast<int16_t>(le(bytes, at, 2)));
    return wav;
}

struct Step {
    double z_re, z_im;
    bool escaped;
};

// The steps of the orbit file (n > 0), in order.
std::vector<Step> steps_of(const std::string& csv_path) {
    std::vector<Step> steps;
    std::vector<std::string> lines = readlines(csv_path);
    for (size_t i = 1; i < lines.size(); i++) {
        std::vector<std::string> f;
        std::stringstream line(lines[i]);
        for (std::string field; std::getline(line, field, ',');) f.push_back(field);
        if (f.size() == 9 && f[1] != "0")
            steps.push_back({std::stod(f[4]), std::stod(f[5]), f[8] == "1"});
    }
    return steps;
}

struct SoundRun {
    Wav wav;
    std::vector<Step> steps;
    int status;
};

SoundRun soundrun(const std::string& keys, std::vector<std::string> extra = {}) {
    std::string dir = scratchdir();
    extra.insert(extra.end(),
                 {"--sound-wav", dir + "/orbit.wav", "--orbit-csv", dir + "/orbit.csv"});
    Outcome out = headless(VELMIRAN_BIN, keys, extra);
    return {readwav(readfile(dir + "/orbit.wav")), steps_of(dir + "/orbit.csv"), out.result.status};
}

// The note the mapping gives z: two octaves of the major scale from 220 Hz,
// one note for each fifteenth of a turn from the real axis.
constexpr int notes_a_turn = 15;
double scale_hertz(int sector) {
    const int semitones[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};
    return 220 * std::pow(2.0, semitones[sector] / 12.0);
}

double turns(const Step& s) {
    double a = std::atan2(s.z_im, s.z_re) / (2 * pi);
    return a < 0 ? a + 1 : a;
}

double loudness(const Step& s) {
    double m = std::hypot(s.z_re, s.z_im);
    return m == 0 ? 0 : 12000 * (0.2 + 0.8 * std::min(m / 2, 1.0));
}

int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to && i < s.size(); i++) p = std::max(p, std::abs(int{s[i]}));
    return p;
}

// The frequency of samples [from, to) from their first and last rising zero
// crossings, placed between samples: 0 with fewer than two.
double hertz(const std::vector<int16_t>& s, size_t from, size_t to) {
    double first = -1, last = -1;
    int cycles = -1;
    for (size_t i = from + 1; i < to && i < s.size(); i++)
        if (s[i - 1] < 0 && s[i] >= 0) {
            double at = static_cast<double>(i - 1) + -s[i - 1] / double(s[i] - s[i - 1]);
            if (first < 0) first = at;
            last = at;
            cycles++;
        }
    return cycles > 0 ? cycles * rate / (last - first) : 0;
}

// The tone of each step: its level part (after the rise, before the fall)
// against the note and loudness of its z.
void expect_tones(const SoundRun& run, size_t step_samples) {
    for (size_t k = 0; k < run.steps.size(); k++) {
        const Step& s = run.steps[k];
        if (s.escaped) continue;
        SCOPED_TRACE("step " + std::to_string(k + 1));
        size_t begin = k * step_samples, end = begin + step_samples;
        size_t from = begin + 70, to = begin + step_samples * 3 / 5;
        if (loudness(s) == 0) {
            EXPECT_EQ(peak(run.wav.samples, begin, end), 0);
            continue;
        }
        EXPECT_NEAR(peak(run.wav.samples, from, to), loudness(s), loudness(s) * 0.02);
        EXPECT_EQ(peak(run.wav.samples, begin + step_samples * 4 / 5, end), 0)
            << "no gap after the tone";
        double measured = hertz(run.wav.samples, from, to);
        double t = turns(s) * notes_a_turn;
        int sector = static_cast<int>(t);
        double off = t - sector; // near a sector's edge either neighbour will do
        bool fits = std::fabs(measured / scale_hertz(sector % notes_a_turn) - 1) < 0.01 ||
                    (off < 0.02 &&
                     std::fabs(measured / scale_hertz((sector + notes_a_turn - 1) % notes_a_turn) -
                               1) < 0.01) ||
                    (off > 0.98 &&
                     std::fabs(measured / scale_hertz((sector + 1) % notes_a_turn) - 1) < 0.01);
        EXPECT_TRUE(fits) << measured << " Hz at " << turns(s) << " turns";
    }
}

// The distinct notes of the steps from first on.
std::vector<double> notes(const SoundRun& run, size_t first) {
    std::vector<double> found;
    for (size_t k = first; k < run.steps.size(); k++) {
        double f = hertz(run.wav.samples, k * step_30 + 70, k * step_30 + 441);
        bool known = f == 0;
        for (double g : found) known = known || std::fabs(f / g - 1) < 0.01;
        if (!known) found.push_back(f);
    }
    return found;
}

TEST(SoundWav, TonesFollowTheMapping) {
    const struct {
        const char* what;
        const char* keys;
        size_t steps;
        size_t notes; // distinct once settled, from step 40 on
    } cases[] = {
        {"c = 0: silent, z stays 0", "A wait:20", 20, 0},
        {"c = -1: a note and a silence in turn", "Home*16 A wait:60", 60, 1},
        {"the rabbit: a melody of three notes", "Left*63 PgUp*11 Up*29 A wait:90", 90, 3},
        {"its mirror image below the real axis", "Left*63 PgDn*11 Down*29 A wait:90", 90, 3},
        {"a spiral towards its fixed point", "Left*96 Up*48 A wait:60", 60, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoundRun run = soundrun(c.keys);
        EXPECT_EQ(run.status, 0);
        ASSERT_TRUE(run.wav.whole);
        EXPECT_EQ(run.wav.channels, 1);
        EXPECT_EQ(run.wav.bits, 16);
        EXPECT_EQ(run.wav.sample_rate, 22050u);
        ASSERT_EQ(run.steps.size(), c.steps);
        EXPECT_EQ(run.wav.samples.size(), c.steps * step_30);
        expect_tones(run, step_30);
        EXPECT_EQ(notes(run, 40).size(), c.notes);
    }
}

TEST(SoundWav, MinusOneAlternatesSilenceAndItsNote) {
    SoundRun run = soundrun("Home*16 A wait:6");
    ASSERT_EQ(run.steps.size(), 6u);
    for (size_t k = 0; k < 6; k++) {
        int p = peak(run.wav.samples, k * step_30, (k + 1) * step_30);
        if (k % 2 == 0) {
            EXPECT_EQ(p, 0) << "z_" << k + 1 << " = 0";
        } else {
            EXPECT_NEAR(hertz(run.wav.samples, k * step_30 + 70, k * step_30 + 441), 440, 2);
        }
    }
}

TEST(SoundWav, AnEscapeFallsAtItsStep) {
    SoundRun run = soundrun("Right*256 A wait:50"); // c = 0.5
    ASSERT_FALSE(run.steps.empty());
    ASSERT_TRUE(run.steps.back().escaped);
    size_t escape = run.steps.size() - 1; // the step that left, counted from 0
    size_t fall = 8820;                   // 0.4 s
    EXPECT_EQ(run.wav.samples.size(), escape * step_30 + fall);
    expect_tones(run, step_30);
    size_t at = escape * step_30;
    double early = hertz(run.wav.samples, at + 100, at + 1500);
    double late = hertz(run.wav.samples, at + fall / 2, at + fall * 3 / 4);
    EXPECT_GT(early, 700);
    EXPECT_LT(late, 400);
    EXPECT_GT(peak(run.wav.samples, at + 100, at + 1500), 10000);
}

TEST(SoundWav, ItsLengthFollowsThePace) {
    const struct {
        const char* rate;
        size_t steps;
        size_t samples; // round(steps * 22050 / rate)
    } cases[] = {{"10", 12, 26460}, {"7", 10, 31500}, {"60", 20, 7350}, {"1000", 300, 6615}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--rate ") + c.rate);
        SoundRun run = soundrun("Home*16 A wait:" + std::to_string(c.steps), {"--rate", c.rate});
        ASSERT_TRUE(run.wav.whole);
        EXPECT_EQ(run.steps.size(), c.steps);
        EXPECT_EQ(run.wav.samples.size(), c.samples);
    }
    SoundRun slow = soundrun("Home*16 A wait:6", {"--rate", "10"});
    expect_tones(slow, 2205);
}

// Faster than 30 steps a second the tones merge: a settled orbit is one
// steady note with no gaps.
TEST(SoundWav, FastStepsAreOneVoice) {
    SoundRun run = soundrun("Left*96 Up*48 A wait:2000", {"--rate", "1000"});
    ASSERT_EQ(run.steps.size(), 2000u);
    const std::vector<int16_t>& s = run.wav.samples;
    ASSERT_EQ(s.size(), 44100u);
    size_t silent_run = 0, longest = 0;
    for (size_t i = 22050; i < s.size(); i++) {
        silent_run = s[i] == 0 ? silent_run + 1 : 0;
        longest = std::max(longest, silent_run);
    }
    EXPECT_LT(longest, 3u);
    const Step& settled = run.steps.back();
    double measured = hertz(s, 30000, 44100);
    EXPECT_NEAR(measured, scale_hertz(static_cast<int>(turns(settled) * notes_a_turn)), 2);
    EXPECT_NEAR(peak(s, 30000, 44100), loudness(settled), loudness(settled) * 0.02);
}

// Every output that follows the orbit at once: each hears every step.
TEST(SoundWav, HearsTheOrbitBesideEveryOtherOutput) {
    std::string dir = scratchdir();
    SoundRun run =
        soundrun("Home*16 s s s s", {"--record", dir + "/run.gif", "--inspector-png",
                                     dir + "/i.png", "--inspector-json", dir + "/i.json"});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.steps.size(), 4u);
    EXPECT_EQ(run.wav.samples.size(), 4 * step_30);
    expect_tones(run, step_30);
    EXPECT_GT(peak(run.wav.samples, step_30, 2 * step_30), 0);
}

} // namespace
