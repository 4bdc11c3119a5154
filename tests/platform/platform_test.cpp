/*
 * Runs the platform layer inside the test process, from platform_start through the key calls to
 * platform_finish, and checks exit statuses, captured output and the files left behind. A start
 * that returns -1 means the run goes on: the test then reads keys until RunEnded is thrown or it
 * has seen enough, and platform_finish gives the final status. Other statuses mean the run ended
 * within platform_start. The trace file, the orbit tap's places, the frame listener and the
 * graphics screen outlive a single run, so tests that touch them put them back for the tests that
 * follow.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "graphics.h"
#include "orbit_tap.h"
#include "platform.h"
#include "readpng.h"
#include "trace.h"
#include "version.h"

namespace {

// The flag decides which options exist: with it true, as in svga, --adapter is expected to be
// unknown.
const ProgramInfo standard{"velmiran", false};
const ProgramInfo svga{"velmiran-svga", true};

struct Started {
    int status;
    std::string out, err;
};

// Takes args by value because the program's name goes in front and argv points into these very
// strings, so args must not change once the pointers are collected, and the pointers die when
// start returns. Only platform_start's output is captured; a test that wants what platform_finish
// prints must capture again.
Started start(std::vector<std::string> args, const ProgramInfo& info = standard) {
    args.insert(args.begin(), info.name);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    // The closing null follows the convention for main and is not counted: {"--help"} gives an
    // argc of 2 and an argv of three pointers.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = platform_start(static_cast<int>(args.size()), argv.data(), info);
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out, testing::internal::GetCapturedStderr()};
}

// Removed when the tests end, passed or failed.
struct ScratchDirs {
    std::vector<std::string> dirs;
    ~ScratchDirs() {
        for (const std::string& dir : dirs) std::filesystem::remove_all(dir);
    }
};
// Being static, it is destroyed at normal process exit, after the last test; a crash or abort
// leaves the directories behind.
ScratchDirs scratch_dirs;

std::string scratch_dir() {
    std::string dir = (std::filesystem::temp_directory_path() / "platform_test_XXXXXX").string();
    // mkdtemp replaces the six X's inside dir itself, so the string must be writable and is
    // recorded for removal only after this call.
    EXPECT_NE(mkdtemp(&dir[0]), nullptr);
    scratch_dirs.dirs.push_back(dir);
    return dir;
}

bool exists(const std::string& path) {
    // stat follows links, so a link to a missing target counts as absent, as does a path that
    // cannot be reached.
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Reads in binary so that line endings compare byte for byte; a file that cannot be opened gives
// an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Status 2 stands for a bad command line, key script or key file, status 1 for an output that
// cannot be created. Tokens of a key script count from 1, waits included: in "A wait:2 0x12 B" the
// bad one is token 3.
TEST(PlatformStart, EndsAtOnceWithTheRightStatusAndMessage) {
    // clang-format off
    const struct {
        std::vector<std::string> args;
        const ProgramInfo& info;
        int status;
        const char* err; // the start of what goes to stderr
    } cases[] = {
        {{"--bogus"}, standard, 2, "velmiran: unknown option '--bogus'\nusage: velmiran ["},
        {{"--headless", "--png"}, standard, 2, "velmiran: option '--png' needs a value\nusage: "},
        {{"--adapter", "vga"}, svga, 2, "velmiran-svga: unknown option '--adapter'\nusage: "},
        {{"--headless", "--keys", "A wait:2 0x12 B"}, standard, 2,
         "velmiran: key script: token 3 \"0x12\": a key code is 0x and four hexadecimal digits\n"},
        {{"--headless", "--keys-file", "/nonexistent/keys"}, standard, 2,
         "velmiran: cannot read key file /nonexistent/keys: No such file or directory\n"},
        {{"--headless", "--keys-file", "/"}, standard, 2,
         "velmiran: cannot read key file /: Is a directory\n"},
        {{"--headless", "--png", "/nonexistent/a.png"}, standard, 1,
         "velmiran: cannot write /nonexistent/a.png: No such file or directory\n"},
        {{"--headless", "--trace", "/nonexistent/t"}, svga, 1,
         "velmiran-svga: cannot write /nonexistent/t: No such file or directory\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Started started = start(c.args, c.info);
        EXPECT_EQ(started.status, c.status) << c.err;
        // rfind from position 0 can match only at the very start, so this tests for a prefix; text
        // found later on would give npos, not 0.
        EXPECT_EQ(started.err.rfind(c.err, 0), 0u) << started.err;
        EXPECT_EQ(started.out, "");
    }
}

TEST(PlatformStart, AUsageErrorPointsAtTheHelpInsteadOfPrintingIt) {
    Started started = start({"--headless", "--bogus"}, svga);
    EXPECT_EQ(started.status, 2);
    // Compared whole, not by prefix, so that the full list of options creeping into the error
    // output would fail here.
    EXPECT_EQ(started.err, "velmiran-svga: unknown option '--bogus'\n"
                           "usage: velmiran-svga [OPTION]... (velmiran-svga --help lists them)\n");
}

TEST(PlatformStart, WithoutAWindowTheWindowsOptionsAreUsageErrors) {
    for (const char* option : {"--scale=2", "--fullscreen"}) {
        Started started = start({option});
        EXPECT_EQ(started.status, 2) << option;
        // The message names the option without its value: "--scale=2" gives "--scale". Where there
        // is no '=', find returns npos and substr keeps the whole of "--fullscreen".
        std::string name = std::string(option).substr(0, std::string(option).find('='));
        EXPECT_EQ(started.err.rfind("velmiran: " + name +
                                        " has no effect in this build, which has no window\n"
                                        "usage: velmiran [",
                                    0),
                  0u)
            << started.err;
    }
    Started help = start({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("This build has no window"), std::string::npos) << help.out;
}

// Here the message must also name the option that saves the same thing to a file.
TEST(PlatformStart, WithoutAWindowTheSoundIsAUsageError) {
    Started started = start({"--sound"});
    EXPECT_EQ(started.status, 2);
    EXPECT_EQ(
        started.err.rfind("velmiran: --sound has no effect in this build, which has no window;"
                          " --sound-wav FILE saves it\nusage: velmiran [",
                          0),
        0u)
        << started.err;
}

TEST(PlatformStart, WithoutAWindowTheInspectorsWindowIsAUsageError) {
    Started started = start({"--inspector"});
    EXPECT_EQ(started.status, 2);
    EXPECT_EQ(
        started.err.rfind("velmiran: --inspector has no effect in this build, which has no window;"
                          " --inspector-png FILE saves its picture\nusage: velmiran [",
                          0),
        0u)
        << started.err;
}

TEST(PlatformStart, HelpAndVersionGoToStdout) {
    Started help = start({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: velmiran [", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--keys-file FILE"), std::string::npos);
    EXPECT_EQ(help.err, "");

    Started version = start({"--version"}, svga);
    EXPECT_EQ(version.status, 0);
    // the commit it was built from follows where the build knew it
    EXPECT_EQ(version.out.rfind(std::string("velmiran-svga ") + VELMIRAN_VERSION, 0), 0u);
    // With the prefix check above, this also requires velmiran_version to begin with
    // VELMIRAN_VERSION.
    EXPECT_EQ(version.out, std::string("velmiran-svga ") + velmiran_version + "\n");
    EXPECT_EQ(version.err, "");
}

TEST(PlatformStart, ABadKeyScriptCreatesNoOutputFiles) {
    std::string dir = scratch_dir();
    // clang-format off
    Started started = start({"--headless", "--png", dir + "/a.png", "--trace", dir + "/t",
                             "--keys", "Foo"});
    // clang-format on
    EXPECT_EQ(started.status, 2);
    EXPECT_FALSE(exists(dir + "/a.png"));
    EXPECT_FALSE(exists(dir + "/t"));
}

// The directory "no" does not exist, so opening the trace fails while the PNG beside it could have
// been created. Neither a picture nor a started trace may remain.
TEST(PlatformStart, ATraceThatCannotBeCreatedTakesThePngWithIt) {
    std::string dir = scratch_dir();
    Started started = start({"--headless", "--png", dir + "/a.png", "--trace", dir + "/no/t"});
    EXPECT_EQ(started.status, 1);
    EXPECT_FALSE(exists(dir + "/a.png"));
    EXPECT_EQ(trace_file, nullptr);
}

void ignore_sample(const OrbitSample&, void*) {}

const int16_t trail_colours[16] = {};
ProgramInfo inspecting{"velmiran", false, nullptr, nullptr, trail_colours};

// An output that follows the orbit, refused a place at the tap, fails to open
// with its reason and leaves nothing, rather than recording an empty orbit.
TEST(PlatformStart, AnOutputTheOrbitTapHasNoRoomForIsRefused) {
    // Only the addresses of these elements matter: they make each registration of the same
    // function distinct, and the values are never read. The loop stops at the first refusal, so
    // places ends as the number of registrations held; with eight places, the ninth offer is
    // refused and places is 8.
    int taken[9];
    int places = 0;
    while (places < 9 && orbit_tap_listen(ignore_sample, &taken[places])) ++places;
    ASSERT_LT(places, 9) << "the tap took every listener offered";
    for (const char* option :
         {"--record", "--orbit-csv", "--inspector-png", "--inspector-json", "--sound-wav"}) {
        SCOPED_TRACE(option);
        std::string dir = scratch_dir();
        Started started = start({"--headless", "--keys", "s", option, dir + "/out"}, inspecting);
        EXPECT_EQ(started.status, 1);
        EXPECT_EQ(started.err,
                  "velmiran: cannot write " + dir +
                      "/out: more consumers follow the orbit than it has places for\n");
        EXPECT_FALSE(exists(dir + "/out"));
    }
    // Gives back exactly the pairs registered above, so that later tests find the tap's places
    // free again.
    for (int n = 0; n < places; ++n) orbit_tap_unlisten(ignore_sample, &taken[n]);
}

// Polling does not consume a key: "a" is seen waiting, then read. wait:2 makes the next two polls
// find nothing and the third finds Home, which *2 delivers twice. One poll uses up one of the nine
// waits, and the read passes over the other eight to reach Esc. After that both key calls throw.
TEST(PlatformKeys, HeadlessPlaysTheScriptThenEndsTheRun) {
    ASSERT_EQ(start({"--headless", "--keys", "a wait:2 Home*2 wait:9 Esc"}).status, -1);
    EXPECT_TRUE(platform_key_waiting());
    // The high byte is the scan code and the low byte the character: 0x61 is 'a', while Home has
    // no character and reads as 0x4700.
    EXPECT_EQ(platform_read_key(), 0x1E61);
    EXPECT_FALSE(platform_key_waiting());
    EXPECT_FALSE(platform_key_waiting());
    EXPECT_TRUE(platform_key_waiting());
    EXPECT_EQ(platform_read_key(), 0x4700);
    EXPECT_EQ(platform_read_key(), 0x4700);
    EXPECT_FALSE(platform_key_waiting());
    EXPECT_EQ(platform_read_key(), 0x011B); // the rest of the wait is skipped
    platform_bell(2);                       // headless: silent, and no failure
    EXPECT_THROW(platform_key_waiting(), RunEnded);
    EXPECT_THROW(platform_read_key(), RunEnded);
    // With nothing failing at the finish, the program's own status comes back unchanged.
    EXPECT_EQ(platform_finish(255), 255);
}

// Two runs are needed because the first key call ends each: one tries the read, the other the
// poll.
TEST(PlatformKeys, HeadlessWithoutAScriptEndsAtTheFirstKeyCall) {
    ASSERT_EQ(start({"--headless"}).status, -1);
    EXPECT_THROW(platform_read_key(), RunEnded);
    EXPECT_EQ(platform_finish(0), 0);

    ASSERT_EQ(start({"--headless"}).status, -1);
    EXPECT_THROW(platform_key_waiting(), RunEnded);
    EXPECT_EQ(platform_finish(0), 0);
}

struct Frames {
    int count = 0;
    double seconds = 0;
    // Stays -1 until a frame arrives, which keeps "no frame" apart from the width 0 of a frame
    // shown before any screen is open.
    int width = -1;
    // count is at least 1 when compared, so the default -1 never ends a run.
    int end_at = -1; // the frame that ends the run
};
// Global because the listener is a plain function that is handed no context of its own.
Frames frames;

void count_frame(const Framebuffer& screen, double seconds_since_last_frame) {
    frames.count++;
    frames.seconds += seconds_since_last_frame;
    frames.width = screen.width;
    if (frames.count == frames.end_at) throw RunEnded{};
}

TEST(PlatformFrames, HeadlessEveryKeyCallIsAFrameOfOneSixtiethOfASecond) {
    graph_reset();
    frames = Frames{};
    // The listener stays set across starts; the second run below counts its frames without setting
    // it again.
    platform_on_frame(count_frame);
    ASSERT_EQ(start({"--headless", "--keys", "a wait:2 b"}).status, -1);
    EXPECT_EQ(frames.count, 0); // none before the first key call
    EXPECT_TRUE(platform_key_waiting());
    EXPECT_EQ(frames.width, 0); // no screen yet
    registerbgidriver(EGAVGA_driver);
    int16_t driver = VGA, mode = 2;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(platform_read_key(), 0x1E61);
    EXPECT_EQ(frames.width, 640);
    EXPECT_FALSE(platform_key_waiting());
    EXPECT_FALSE(platform_key_waiting());
    EXPECT_EQ(platform_read_key(), 0x3062);
    EXPECT_THROW(platform_key_waiting(), RunEnded);
    EXPECT_EQ(frames.count, 6); // the call that ends the run shows its frame too
    // Six key calls were made: three before the last wait poll, then that poll, the read of "b"
    // and the call that throws. The comparison allows for rounding in adding up six sixtieths.
    EXPECT_DOUBLE_EQ(frames.seconds, 6.0 / 60);
    EXPECT_EQ(platform_finish(0), 0);

    frames = Frames{};
    frames.end_at = 2; // a listener may end the run
    ASSERT_EQ(start({"--headless", "--keys", "a b c"}).status, -1);
    EXPECT_EQ(platform_read_key(), 0x1E61);
    // The second frame throws out of the read before "b" is delivered, although the script still
    // holds keys.
    EXPECT_THROW(platform_read_key(), RunEnded);
    EXPECT_EQ(platform_finish(0), 0);

    platform_on_frame(nullptr);
    ASSERT_EQ(start({"--headless", "--keys", "a"}).status, -1);
    EXPECT_EQ(platform_read_key(), 0x1E61);
    // Deliberately not reset since the run before: a count still at 2 shows that the removed
    // listener was not called.
    EXPECT_EQ(frames.count, 2);
    EXPECT_EQ(platform_finish(0), 0);
    graph_reset();
}

TEST(PlatformKeys, ReadsTheScriptFromAKeyFile) {
    std::string path = scratch_dir() + "/keys";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // start reads it. Newline, tab, spaces and CR LF must all separate tokens.
    std::ofstream(path) << "A\n\twait:1  0x1F73\r\nCtrl+r*2\n";
    ASSERT_EQ(start({"--headless", "--keys-file=" + path}).status, -1);
    EXPECT_EQ(platform_read_key(), 0x1E41);
    EXPECT_FALSE(platform_key_waiting());
    EXPECT_EQ(platform_read_key(), 0x1F73);
    // Ctrl+r carries the control character 0x12, r being the 18th letter, under the scan code
    // 0x13.
    EXPECT_EQ(platform_read_key(), 0x1312);
    EXPECT_EQ(platform_read_key(), 0x1312);
    EXPECT_THROW(platform_read_key(), RunEnded);
    EXPECT_EQ(platform_finish(0), 0);
}

TEST(PlatformKeys, ANewStartForgetsTheLastScript) {
    ASSERT_EQ(start({"--headless", "--keys", "a b c"}).status, -1);
    EXPECT_EQ(platform_read_key(), 0x1E61);
    // Finishing with "b" and "c" unread is no error, and the next run must begin with its own "x".
    EXPECT_EQ(platform_finish(0), 0);
    ASSERT_EQ(start({"--headless", "--keys", "x"}).status, -1);
    EXPECT_EQ(platform_read_key(), 0x2D78);
    EXPECT_THROW(platform_read_key(), RunEnded);
    EXPECT_EQ(platform_finish(0), 0);
}

TEST(PlatformFinish, WritesAndClosesTheTrace) {
    std::string path = scratch_dir() + "/trace.txt";
    ASSERT_EQ(start({"--headless", "--trace", path}).status, -1);
    ASSERT_NE(trace_file, nullptr);
    EXPECT_FALSE(exists(path)); // written beside it, put in place at the finish
    trace_line("keystruck() -> %d", 0);
    trace_line("pressedkey() -> 0x%04X", 0x011B);
    EXPECT_EQ(platform_finish(255), 255);
    EXPECT_EQ(trace_file, nullptr);
    // trace_line ends each line itself; the formats passed above hold no newline.
    EXPECT_EQ(contents(path), "keystruck() -> 0\npressedkey() -> 0x011B\n");
}

// The fuzz target traces every run into a stream of its own: the run neither
// stops nor closes it, with or without a trace file of its own beside it.
TEST(PlatformFinish, ATraceStartedBeforeTheRunStaysWithItsOwner) {
    for (bool with_file : {false, true}) {
        std::string path = scratch_dir() + "/trace.txt";
        char* text = nullptr;
        size_t size = 0;
        // The stream's text and size are dependable only after a flush or close, and the buffer is
        // the caller's to free, hence the order at the end of the loop.
        FILE* mine = open_memstream(&text, &size);
        trace_start(mine);
        std::vector<std::string> args = {"--headless", "--keys", "a"};
        if (with_file) args.insert(args.end(), {"--trace", path});
        ASSERT_EQ(start(args).status, -1);
        // Without --trace the run leaves this stream as the current trace; with it, the run's own
        // file takes over.
        EXPECT_EQ(trace_file != mine, with_file);
        EXPECT_EQ(platform_read_key(), 0x1E61);
        EXPECT_EQ(platform_finish(0), 0);
        if (with_file) {
            EXPECT_EQ(trace_file, nullptr); // the run stops the trace it started
            trace_start(mine);
        }
        ASSERT_EQ(trace_file, mine);
        trace_line("closegraph()");
        trace_stop();
        ASSERT_EQ(std::fclose(mine), 0); // still open: closed once, here
        // Only the line written after the finish is there, so the run put nothing of its own into
        // this stream.
        EXPECT_EQ(std::string(text, size), "closegraph()\n");
        std::free(text);
    }
}

TEST(PlatformFinish, ATraceThatCannotBeWrittenFailsTheRun) {
    // This device opens normally but refuses every write for lack of space, so the failure shows
    // only when the buffered trace is flushed.
    ASSERT_EQ(start({"--headless", "--trace", "/dev/full"}).status, -1);
    testing::internal::CaptureStderr(); // flushes every stream: before the trace is written
    trace_line("closegraph()");
    int status = platform_finish(255);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "velmiran: cannot write /dev/full: No space left on device\n");
    // The failed write overrides the 255 passed in.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(trace_file, nullptr);
}

TEST(PlatformFinish, SavesTheScreenAsItStoodWhenGraphicsClosed) {
    graph_reset();
    std::string path = scratch_dir() + "/screen.png";
    ASSERT_EQ(start({"--headless", "--png", path}).status, -1);
    registerbgidriver(EGAVGA_driver);
    int16_t driver = EGA, mode = 1;
    initgraph(&driver, &mode, "");
    // initgraph reports failure by storing a negative error code in driver, which grapherrormsg
    // turns into text.
    ASSERT_GE(driver, 0) << grapherrormsg(driver);
    setcolor(14);
    line(3, 5, 40, 9);
    putpixel(630, 2, 9);
    putpixel(1, 340, 15);
    closegraph();
    EXPECT_EQ(platform_finish(255), 255);

    // The screen can still be read after closegraph, which lets the saved picture be compared with
    // it; graph_reset comes only after the comparison.
    const Framebuffer* screen = graph_screen();
    ASSERT_NE(screen, nullptr);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ReadBack png;
    EXPECT_TRUE(read_png(file, &png));
    std::fclose(file);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 350);
    EXPECT_EQ(png.palette, std::vector<uint32_t>(screen->palette, screen->palette + 16));
    EXPECT_EQ(png.pixels, screen->pixels);
    // Pixels lie row by row, so (630, 2) is at 2 * 640 + 630 = 1910. This checks the colour drawn
    // there without relying on the framebuffer.
    EXPECT_EQ(png.pixels[2 * 640 + 630], 9);
    graph_reset();
}

TEST(PlatformFinish, APngWithNoScreenIsReportedAndRemoved) {
    // A screen outlasts closegraph, so one left by an earlier test has to be cleared for this run
    // to have none.
    graph_reset();
    std::string path = scratch_dir() + "/a.png";
    ASSERT_EQ(start({"--headless", "--png", path}).status, -1);
    EXPECT_FALSE(exists(path));
    testing::internal::CaptureStderr();
    // Whether a screen was ever opened is known only now, so the start succeeds and the finish
    // turns 0 into 1.
    int status = platform_finish(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "velmiran: cannot write " + path + ": no screen was opened\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(exists(path));
}

TEST(PlatformFinish, ADeviceNamedForThePngIsNeverRemoved) {
    // through a link of our own, so a fault removes only the link
    std::string link = scratch_dir() + "/null.png";
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    ASSERT_EQ(start({"--headless", "--png", link}).status, -1);
    testing::internal::CaptureStderr();
    // Fails for want of a screen, which is the path that removes an ordinary output.
    EXPECT_EQ(platform_finish(0), 1);
    testing::internal::GetCapturedStderr();
    struct stat status;
    // lstat looks at the link itself rather than at the device behind it.
    EXPECT_EQ(lstat(link.c_str(), &status), 0);
}

} // namespace
