// The real programs recording: --record and --orbit-csv from the command line.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readgif.h"
#include "run.h"

namespace {

// The picture a viewer sees of a PNG: its palette applied.
std::vector<uint32_t> seen(const Png& png) {
    std::vector<uint32_t> rgb;
    for (uint8_t p : png.pixels) rgb.push_back(png.palette.at(p));
    return rgb;
}

GifMovie readmovie(const std::string& path) {
    GifMovie movie;
    std::string error;
    EXPECT_TRUE(read_gif(path, &movie, &error)) << path << ": " << error;
    return movie;
}

int delaysum(const GifMovie& movie) {
    int sum = 0;
    for (const GifImage& f : movie.frames) sum += f.delay_cs;
    return sum;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(line.substr(start, comma - start));
    out.push_back(line.substr(start));
    return out;
}

double number(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The last "orbit: N" the trace wrote, as N.
long lastcount(const std::vector<std::string>& trace) {
    for (auto it = trace.rbegin(); it != trace.rend(); ++it) {
        size_t at = it->find("\"orbit: ");
        if (at != std::string::npos) return std::atol(it->c_str() + at + 8);
    }
    return -1;
}

const char script[] = "Home*8 PgUp*4 A wait:40";

// Every screen: VGA, EGA, CGA's four colours (opened after detection's two-colour mode) and SVGA.
TEST(Recording, FirstAndLastFramesAreTheFirstAndFinalScreens) {
    const struct {
        const char* program;
        std::vector<std::string> options;
        int colours;
    } cases[] = {
        {VELMIRAN_BIN, {}, 16},
        {VELMIRAN_BIN, {"--adapter", "ega"}, 16},
        {VELMIRAN_BIN, {"--adapter", "cga"}, 4},
        {VELMIRAN_SVGA_BIN, {}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.program << " " << (c.options.empty() ? "" : c.options[1]));
        std::string dir = scratchdir();
        Outcome first = headless(c.program, "", c.options);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--record", dir + "/run.gif"});
        Outcome run = headless(c.program, script, options);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        GifMovie movie = readmovie(dir + "/run.gif");
        ASSERT_GE(movie.frames.size(), 2u);
        EXPECT_EQ(movie.width, run.png.width);
        EXPECT_EQ(movie.height, run.png.height);
        EXPECT_EQ(movie.global_colours, c.colours);
        EXPECT_TRUE(movie.loops_forever);
        EXPECT_EQ(movie.frames.front().screen, seen(first.png));
        EXPECT_EQ(movie.frames.back().screen, seen(run.png));
    }
}

// The first restart, twelve moves of c (each a restart), a restart for A,
// then 40 steps: each lasts 1/30 s, the final screen as long as one. The
// restart for A draws what the one before drew: its frame extends that one.
TEST(Recording, HeadlessTakesAFramePerStepAndRestart) {
    std::string dir = scratchdir();
    Outcome run = headless(VELMIRAN_BIN, script, {"--record", dir + "/run.gif"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    GifMovie movie = readmovie(dir + "/run.gif");
    const int steps = 1 + 12 + 1 + 40;
    ASSERT_EQ(movie.frames.size(), static_cast<size_t>(steps - 1));
    EXPECT_EQ(delaysum(movie), (steps * 100 + 15) / 30);
    for (size_t i = 0; i < movie.frames.size(); i++) {
        int delay = movie.frames[i].delay_cs;
        EXPECT_TRUE(i == 12 ? delay == 7 : delay == 3 || delay == 4)
            << "frame " << i << ": " << delay;
    }
}

// With --rate a step stands 1/rate s in the recording, as it does on the screen.
TEST(Recording, HeadlessStepsStandOneOverTheRate) {
    std::string dir = scratchdir();
    Outcome run = headless(VELMIRAN_BIN, script, {"--rate", "50", "--record", dir + "/run.gif"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    GifMovie movie = readmovie(dir + "/run.gif");
    const int steps = 1 + 12 + 1 + 40;
    ASSERT_EQ(movie.frames.size(), static_cast<size_t>(steps - 1));
    EXPECT_EQ(delaysum(movie), steps * 2);
    for (size_t i = 0; i < movie.frames.size(); i++)
        EXPECT_EQ(movie.frames[i].delay_cs, i == 12 ? 4 : 2) << "frame " << i;
}

// Headless the pace is the recording's alone: a hundred steps at one a
// second play for 113 s and take next to no time to write.
TEST(Recording, HeadlessAtASlowRateTakesNoLongerToWrite) {
    std::string dir = scratchdir();
    const auto start = std::chrono::steady_clock::now();
    Outcome run = headless(VELMIRAN_BIN, "Home*8 PgUp*4 A wait:99",
                           {"--rate", "1", "--record", dir + "/run.gif"});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_LT(seconds, 5.0);
    GifMovie movie = readmovie(dir + "/run.gif");
    // the first restart, twelve moves, the restart for A and 99 steps, 1 s each
    EXPECT_EQ(delaysum(movie), (1 + 12 + 1 + 99) * 100);
}

// A restart and 60 steps by hand: 61 frames, or one in four of them.
TEST(Recording, EveryKthFrameAtTheSamePace) {
    std::string dir = scratchdir();
    Outcome all = headless(VELMIRAN_BIN, "s*60", {"--record", dir + "/all.gif"});
    Outcome some =
        headless(VELMIRAN_BIN, "s*60", {"--record", dir + "/some.gif", "--record-every", "4"});
    ASSERT_EQ(some.result.status, 0) << some.result.err;
    GifMovie every = readmovie(dir + "/all.gif"), fourth = readmovie(dir + "/some.gif");
    ASSERT_EQ(every.frames.size(), 61u);
    ASSERT_EQ(fourth.frames.size(), 16u);
    EXPECT_EQ(delaysum(fourth), delaysum(every));
    // Frame k comes 4k steps of 33333 us in; the delays are rounded so that they add up.
    auto centiseconds = [](size_t k) { return (static_cast<int>(k) * 4 * 33333 + 5000) / 10000; };
    for (size_t k = 0; k < fourth.frames.size(); k++) {
        EXPECT_EQ(fourth.frames[k].screen, every.frames[4 * k].screen) << "frame " << k;
        int delay = k + 1 < fourth.frames.size() ? centiseconds(k + 1) - centiseconds(k) : 3;
        EXPECT_EQ(fourth.frames[k].delay_cs, delay) << "frame " << k;
    }
    EXPECT_EQ(fourth.frames.back().screen, seen(all.png));
}

TEST(Recording, TheOrbitFileHoldsEveryRestartAndStep) {
    std::string dir = scratchdir();
    Outcome run =
        headless(VELMIRAN_BIN, "Home*8 PgUp*4 A wait:100", {"--orbit-csv", dir + "/orbit.csv"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    std::vector<std::string> lines = readlines(dir + "/orbit.csv");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "restart,n,c_re,c_im,z_re,z_im,column,row,escaped");
    ASSERT_EQ(lines.size(), 1u + 14u + 100u); // fourteen restarts (the last for A), then the steps
    for (size_t i = 1; i <= 14; i++) {
        std::vector<std::string> f = fields(lines[i]);
        ASSERT_EQ(f.size(), 9u);
        EXPECT_EQ(f[0], std::to_string(i));
        EXPECT_EQ(f[1], "0");
        EXPECT_EQ(f[4], f[2]); // z_0 = c
        EXPECT_EQ(f[5], f[3]);
    }
    EXPECT_EQ(lines[2], "2,0,-0.0625,0,-0.0625,0,309,233,0");
    EXPECT_EQ(lines[14], "14,0,-0.5,0.25,-0.5,0.25,241,194,0");
    EXPECT_EQ(lines[15], "14,1,-0.5,0.25,-0.3125,0,270,233,0"); // c^2 + c
    EXPECT_EQ(lines[16], "14,2,-0.5,0.25,-0.40234375,0.25,256,194,0");
    std::vector<std::string> last = fields(lines.back());
    EXPECT_EQ(last[0], "14");
    EXPECT_EQ(last[1], std::to_string(lastcount(run.trace)));
    // It converges to the fixed point z = c + z^2.
    double zr = number(last[4]), zi = number(last[5]);
    EXPECT_NEAR(zr * zr - zi * zi - 0.5, zr, 1e-9);
    EXPECT_NEAR(2 * zr * zi + 0.25, zi, 1e-9);
}

TEST(Recording, OutputsThatCannotBeWrittenStopTheRunBeforeItStarts) {
    for (const char* option : {"--record", "--orbit-csv"}) {
        SCOPED_TRACE(option);
        std::string dir = scratchdir();
        RunResult r = runprogram(VELMIRAN_BIN, {"--headless", "--keys", "A wait:10", option,
                                                "/nonexistent/out", "--png", dir + "/screen.png"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velmiran: cannot write /nonexistent/out: No such file or directory\n");
        EXPECT_FALSE(fileexists(dir + "/screen.png"));
    }
}

// The names of the files in dir.
std::vector<std::string> filenames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* entry = d ? readdir(d) : nullptr)
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, ".."))
            names.push_back(entry->d_name);
    if (d) closedir(d);
    return names;
}

// The orbit file stops at its cap of rows, says so once on stderr, and is
// whole at the end; 0 lifts the cap.
TEST(Recording, TheOrbitFileStopsAtItsCapAndSaysSo) {
    const struct {
        const char* rows; // --orbit-csv-rows
        size_t lines;     // the header and the rows
        bool said;
    } cases[] = {{"1000", 1001, true}, {"3002", 3003, false}, {"0", 3003, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        std::string dir = scratchdir(), out = dir + "/orbit.csv";
        // 3002 rows without a cap: step 0 of two restarts and 3000 steps
        RunResult r = runprogram(VELMIRAN_BIN, {"--headless", "--keys", "R A wait:2999",
                                                "--orbit-csv", out, "--orbit-csv-rows", c.rows});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.said ? "velmiran: " + out +
                                      " has its 1000 rows (--orbit-csv-rows): the orbit's further "
                                      "steps are not written\n"
                                : "");
        std::vector<std::string> lines = readlines(out);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(fields(lines.back()).size(), 9u);
        EXPECT_EQ(readfile(out).back(), '\n');
    }
}

// A file size limit stands for a full disk: writes past it fail. A file the
// run would have replaced stays as it was.
TEST(Recording, AFullDiskEndsTheRunAndRemovesThePartialFile) {
    const struct {
        const char* option;
        std::string old; // there before the run, when not empty
    } cases[] = {
        {"--record", ""},
        {"--orbit-csv", ""},
        {"--record", "GIF89a an old recording"},
        {"--orbit-csv", "an old orbit\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << (c.old.empty() ? "" : " over a file"));
        std::string dir = scratchdir(), out = dir + "/out";
        if (!c.old.empty()) std::ofstream(out, std::ios::binary) << c.old;
        RunResult r = runprogram("/bin/sh", {"-c", "ulimit -f 64; trap '' XFSZ; exec \"$@\"", "sh",
                                             VELMIRAN_BIN, "--headless", "--keys",
                                             "R A wait:200000", c.option, out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velmiran: cannot write " + out + ": File too large\n");
        if (c.old.empty()) EXPECT_FALSE(fileexists(out));
        else EXPECT_EQ(readfile(out), c.old);
        EXPECT_EQ(filenames(dir).size(), c.old.empty() ? 0u : 1u) << "a temporary file is left";
    }
}

// A signal ends the run as the end of the key script does: both files
// complete.
TEST(Recording, ARunEndedByASignalLeavesCompleteFiles) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        std::string dir = scratchdir();
        pid_t pid = fork();
        if (pid == 0) {
            // a signal ignored on entry stays ignored, as under nohup
            for (int number : {SIGINT, SIGTERM}) signal(number, SIG_DFL);
            execl(VELMIRAN_BIN, VELMIRAN_BIN, "--headless", "--keys", "R A wait:1000000000",
                  "--record-every", "100000", "--record", (dir + "/run.gif").c_str(), "--orbit-csv",
                  (dir + "/orbit.csv").c_str(), nullptr);
            _exit(127);
        }
        // Well into the run, however slowly this machine (or its emulator) starts
        // it: a few hundred thousand steps written.
        for (int waited = 0; waited < 600 && bytes_open(pid, dir) < (16 << 20); waited++)
            usleep(50000);
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        GifMovie movie = readmovie(dir + "/run.gif");
        EXPECT_GT(movie.frames.size(), 2u);
        // the file holds millions of rows by now: its end is what matters
        std::string csv = readfile(dir + "/orbit.csv");
        ASSERT_GT(csv.size(), 1000u);
        EXPECT_EQ(csv.back(), '\n');
        size_t last = csv.rfind('\n', csv.size() - 2);
        EXPECT_EQ(fields(csv.substr(last + 1, csv.size() - last - 2)).size(), 9u);
    }
}

} // namespace
