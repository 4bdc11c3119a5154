// The real programs in hostile surroundings rather than with hostile input:
// closed standard descriptors, signals, a reader that goes away, standard
// output as an output, refused runs beside the user's files. Every output
// ends whole or absent, and a file the run does not finish is left as it was.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "inspector.h"
#include "run.h"

namespace {

// Every "DIR" in text replaced by dir.
std::string indir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
    return text;
}

// Starts program with args in cwd, stdin from /dev/null and stdout and stderr
// into dir/stdout and dir/stderr; setup then runs in the child, just before
// the program, to change its descriptors or environment.
pid_t launch(
    const std::string& program, const std::vector<std::string>& args, const std::string& dir,
    const std::function<void()>& setup = [] {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(number, SIG_DFL);
    int in = open("/dev/null", O_RDONLY);
    int out = open((dir + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in, out, err}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setup();
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// The exit status, 128 + the signal's number when a signal killed it (as a
// shell shows it), or -1 when it was still running after seconds.
int await(pid_t pid, int seconds = 60) {
    int status = 0;
    for (int tenths = 0; waitpid(pid, &status, WNOHANG) == 0; ++tenths) {
        if (tenths == seconds * 10) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run_in(
    const std::string& program, const std::vector<std::string>& args, const std::string& dir,
    const std::function<void()>& setup = [] {}) {
    return await(launch(program, args, dir, setup));
}

const std::string png_signature("\x89PNG\r\n\x1a\n", 8);
const std::string png_end("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

bool whole_png(const std::string& bytes) {
    return bytes.size() > png_signature.size() + png_end.size() &&
           bytes.compare(0, png_signature.size(), png_signature) == 0 &&
           bytes.compare(bytes.size() - png_end.size(), png_end.size(), png_end) == 0;
}

// The header's sizes are the file's, the samples whole 16-bit ones.
bool whole_wav(const std::string& bytes) {
    auto size_at = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    return bytes.size() >= 44 && bytes.size() % 2 == 0 && bytes.compare(0, 4, "RIFF") == 0 &&
           bytes.compare(8, 4, "WAVE") == 0 && size_at(4) == bytes.size() - 8 &&
           size_at(40) == bytes.size() - 44;
}

// The signature first and the trailer last.
bool whole_gif(const std::string& bytes) {
    return bytes.size() > 14 && bytes.compare(0, 6, "GIF89a") == 0 && bytes.back() == ';';
}

// Equal bytes, or where they first differ: outputs are too long to print.
testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, the first difference at byte " << at;
}

// Some line of text begins with start.
bool has_line_starting(const std::string& text, const std::string& start) {
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text.compare(at, start.size(), start) == 0) return true;
        if (text.find('\n', at) == std::string::npos) break;
    }
    return false;
}

// The files in dir with their contents, the program's stdout and stderr aside.
std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> files;
    DIR* d = opendir(dir.c_str());
    while (dirent* entry = d ? readdir(d) : nullptr) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "stdout" || name == "stderr") continue;
        files[name] = readfile(dir + "/" + name);
    }
    if (d) closedir(d);
    return files;
}

void removedir(const std::string& dir) {
    for (const auto& file : files_in(dir)) unlink((dir + "/" + file.first).c_str());
    unlink((dir + "/stdout").c_str());
    unlink((dir + "/stderr").c_str());
    rmdir(dir.c_str());
}

// Keys whose escape rings two bells, and the picture and trace a plain run of
// them leaves.
const std::string escape_keys = "End*16 A wait:5";

struct Reference {
    std::string png, trace;
};

const Reference& reference(void) {
    static const Reference made = [] {
        std::string dir = scratchdir();
        Reference r;
        int status = run_in(VELMIRAN_BIN,
                            {"--headless", "--keys", escape_keys, "--png", dir + "/screen.png",
                             "--trace", dir + "/trace"},
                            dir);
        EXPECT_EQ(status, 0);
        r.png = readfile(dir + "/screen.png");
        r.trace = readfile(dir + "/trace");
        EXPECT_TRUE(whole_png(r.png));
        EXPECT_EQ(readfile(dir + "/stdout"), "\a\a");
        removedir(dir);
        return r;
    }();
    return made;
}

TEST(Hostile, ClosedStandardDescriptorsTakeNoOutput) {
    const struct {
        const char* what;
        std::vector<int> closed;
    } cases[] = {
        {"stdout closed", {1}},          {"stderr closed", {2}},
        {"stdin closed", {0}},           {"stdout and stderr closed", {1, 2}},
        {"all three closed", {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratchdir();
        int status = run_in(VELMIRAN_BIN,
                            {"--headless", "--keys", escape_keys, "--png", dir + "/screen.png",
                             "--trace", dir + "/trace"},
                            dir, [&] {
                                for (int fd : c.closed) close(fd);
                            });
        EXPECT_EQ(status, 0) << readfile(dir + "/stderr");
        EXPECT_TRUE(same_bytes(readfile(dir + "/screen.png"), reference().png));
        EXPECT_TRUE(same_bytes(readfile(dir + "/trace"), reference().trace));
        removedir(dir);
    }
}

// Waits up to 20 s for the files process pid writes in dir to hold at least bytes.
bool output_grows_to(pid_t pid, const std::string& dir, long long bytes) {
    for (int hundredths = 0; hundredths < 2000; ++hundredths) {
        if (bytes_open(pid, dir) >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Hostile, ASignalEndsTheRunWithItsOutputsWhole) {
    const std::string old_png = "an old picture", old_trace = "an old trace\n";
    const std::string old_gif = "GIF89a an old recording", old_csv = "an old orbit\n";
    const std::string old_wav = "RIFF an old sound";
    const struct {
        const char* what;
        std::vector<int> signals; // sent one right after the other
        bool existing;            // outputs there before the run
        bool recording = false;   // with --record, --orbit-csv, --sound-wav, --inspector-json too
    } cases[] = {
        {"SIGINT", {SIGINT}, false},
        {"SIGTERM", {SIGTERM}, true},
        {"SIGHUP", {SIGHUP}, false},
        {"a second signal", {SIGTERM, SIGINT}, false},
        {"a second signal over old outputs", {SIGHUP, SIGHUP}, true},
        {"SIGINT while recording", {SIGINT}, true, true},
        {"a second signal while recording", {SIGTERM, SIGINT}, false, true},
        {"a second signal while recording over old recordings", {SIGINT, SIGINT}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratchdir();
        if (c.existing) {
            std::ofstream(dir + "/screen.png") << old_png;
            std::ofstream(dir + "/trace") << old_trace;
            if (c.recording) std::ofstream(dir + "/run.gif") << old_gif;
            if (c.recording) std::ofstream(dir + "/orbit.csv") << old_csv;
            if (c.recording) std::ofstream(dir + "/orbit.wav") << old_wav;
        }
        // automatic stepping for a long time; the trace shows it has begun
        std::vector<std::string> args = {
            "--headless",        "--keys",  "A wait:1000000000", "--png",
            dir + "/screen.png", "--trace", dir + "/trace"};
        if (c.recording)
            args.insert(args.end(),
                        {"--record", dir + "/run.gif", "--record-every", "100000", "--orbit-csv",
                         dir + "/orbit.csv", "--sound-wav", dir + "/orbit.wav", "--inspector-json",
                         dir + "/inspector.json"});
        pid_t pid = launch(VELMIRAN_BIN, args, dir);
        EXPECT_TRUE(output_grows_to(pid, dir, 1 << 16)) << "the run did not begin";
        for (int number : c.signals) kill(pid, number);
        // pending signals come in the order of their numbers, not as sent
        int status = await(pid);
        EXPECT_TRUE(std::any_of(c.signals.begin(), c.signals.end(),
                                [&](int number) { return status == 128 + number; }))
            << status << " " << readfile(dir + "/stderr");

        std::map<std::string, std::string> files = files_in(dir);
        for (const auto& file : files)
            EXPECT_TRUE(
                file.first == "screen.png" || file.first == "trace" ||
                (c.recording && (file.first == "run.gif" || file.first == "orbit.csv" ||
                                 file.first == "orbit.wav" || file.first == "inspector.json")))
                << "left: " << file.first;
        std::string png = files.count("screen.png") ? files["screen.png"] : "";
        std::string trace = files.count("trace") ? files["trace"] : "";
        std::string gif = files.count("run.gif") ? files["run.gif"] : "";
        std::string csv = files.count("orbit.csv") ? files["orbit.csv"] : "";
        std::string wav = files.count("orbit.wav") ? files["orbit.wav"] : "";
        bool old_recordings = c.existing && c.recording;
        if (c.recording && c.signals.size() == 1) {
            EXPECT_TRUE(whole_gif(gif)) << gif.substr(0, 16);
            ASSERT_FALSE(csv.empty());
            EXPECT_EQ(csv.back(), '\n');
            EXPECT_EQ(csv.compare(0, 8, "restart,"), 0);
            EXPECT_TRUE(whole_wav(wav)) << wav.size() << " bytes";
            EXPECT_GT(wav.size(), 44u);
            const std::string json = files["inspector.json"];
            ASSERT_GE(json.size(), 8u);
            EXPECT_EQ(json.substr(0, 8), "{\n  \"c\":") << json;
            EXPECT_EQ(json.substr(json.size() - 3), "\n}\n") << json;
        } else if (c.recording) {
            EXPECT_TRUE(whole_wav(wav) || wav == (old_recordings ? old_wav : ""));
            EXPECT_TRUE(whole_gif(gif) || gif == (old_recordings ? old_gif : ""))
                << gif.substr(0, 16);
            EXPECT_TRUE(csv == (old_recordings ? old_csv : "") ||
                        (csv.back() == '\n' && csv.compare(0, 8, "restart,") == 0));
        }
        if (c.signals.size() == 1) {
            EXPECT_TRUE(whole_png(png));
            Png picture;
            EXPECT_TRUE(readpng(dir + "/screen.png", &picture));
            EXPECT_EQ(picture.width, 640);
            ASSERT_FALSE(trace.empty());
            EXPECT_EQ(trace.back(), '\n');
            EXPECT_NE(trace.find("\"orbit: "), std::string::npos);
        } else {
            // whole, or as it was before the run
            EXPECT_TRUE(whole_png(png) || png == (c.existing ? old_png : "")) << png.substr(0, 16);
            EXPECT_TRUE(trace == (c.existing ? old_trace : "") ||
                        (trace.back() == '\n' && trace.find("\"orbit: ") != std::string::npos));
        }
        removedir(dir);
    }
}

struct Refusal {
    const char* what;
    bool svga;
    std::vector<std::string> args; // DIR: the run's folder, which is also its current one
    std::vector<std::pair<std::string, std::string>> files; // put into DIR first
    int status;
    std::string message; // how stderr's first line goes on after "<name>: "
    bool no_display = false;
};

// The run is refused with its status and message, and every file in its
// folder is there afterwards byte for byte as before, with nothing added.
void check_refusal(const Refusal& c) {
    // a build without a window runs headless whatever the display
    if (c.no_display && !VELMIRAN_HAS_WINDOW) return;
    std::string dir = scratchdir();
    for (const auto& file : c.files) {
        std::string path = dir + "/" + file.first;
        if (file.second == "->") continue;
        std::ofstream(path, std::ios::binary) << file.second;
    }
    for (const auto& file : c.files)
        if (file.second == "->") symlink("screen.png", (dir + "/" + file.first).c_str());
    std::string program = c.svga ? copyprogram(VELMIRAN_SVGA_BIN, dir) : VELMIRAN_BIN;
    std::map<std::string, std::string> before = files_in(dir);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(indir(arg, dir));
    int status = run_in(program, args, dir, [&] {
        if (c.no_display) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
    });
    std::string err = readfile(dir + "/stderr");
    EXPECT_EQ(status, c.status) << err;
    std::string expected =
        std::string(c.svga ? "velmiran-svga" : "velmiran") + ": " + indir(c.message, dir);
    EXPECT_TRUE(has_line_starting(err, expected)) << err;
    EXPECT_EQ(readfile(dir + "/stdout"), ""); // no bell: nothing ran
    std::map<std::string, std::string> after = files_in(dir);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& file : before) {
        EXPECT_TRUE(after.count(file.first)) << file.first << " is gone";
        EXPECT_TRUE(same_bytes(after[file.first], file.second)) << file.first;
    }
    removedir(dir);
}

// Outputs there before the run, which it must not touch.
const std::vector<std::pair<std::string, std::string>> old_outputs = {
    {"screen.png", std::string("\x89PNG\r\n\x1a\nan old picture", 22)},
    {"trace", "an old trace\n"}};

std::vector<std::pair<std::string, std::string>>
with_old(std::vector<std::pair<std::string, std::string>> files) {
    files.insert(files.end(), old_outputs.begin(), old_outputs.end());
    return files;
}

// The outputs and recordings there before the run.
const std::vector<std::pair<std::string, std::string>> old_recordings =
    with_old({{"run.gif", "GIF89a an old recording"}, {"orbit.csv", "restart,n\n1,0\n"}});

// The arguments that write every output into DIR, the orbit file as named.
std::vector<std::string> recording_args(std::vector<std::string> args,
                                        const std::string& csv = "DIR/orbit.csv") {
    args.insert(args.end(), {"--png", "DIR/screen.png", "--trace", "DIR/trace", "--record",
                             "DIR/run.gif", "--orbit-csv", csv});
    return args;
}

TEST(Hostile, ARefusedRunLeavesTheFilesItFound) {
    const Refusal cases[] = {
        {"a trace in a missing folder",
         false,
         {"--headless", "--keys", escape_keys, "--png", "DIR/screen.png", "--trace",
          "DIR/no/trace"},
         old_outputs,
         1,
         "cannot write DIR/no/trace: No such file or directory"},
        {"a picture in a missing folder",
         false,
         {"--headless", "--keys", escape_keys, "--png", "DIR/no/screen.png", "--trace",
          "DIR/trace"},
         old_outputs,
         1,
         "cannot write DIR/no/screen.png: No such file or directory"},
        {"no display",
         false,
         {"--keys", escape_keys, "--png", "DIR/screen.png", "--trace", "DIR/trace"},
         old_outputs,
         1,
         "cannot open a window: ",
         true},
        {"no driver file",
         true,
         {"--headless", "--png", "DIR/screen.png", "--trace", "DIR/trace"},
         old_outputs,
         1,
         "cannot open graphics: SVGA16.BGI not found"},
        {"an empty driver file",
         true,
         {"--headless", "--png", "DIR/screen.png", "--trace", "DIR/trace"},
         with_old({{"SVGA16.BGI", ""}}),
         1,
         "cannot open graphics: SVGA16.BGI: no modes"},
        {"a bad key script",
         false,
         {"--headless", "--keys", "A Foo", "--png", "DIR/screen.png", "--trace", "DIR/trace"},
         old_outputs,
         2,
         "key script: token 2 \"Foo\": unknown key name"},
        {"an orbit file in a missing folder, after the recording", false,
         recording_args({"--headless", "--keys", escape_keys}, "DIR/no/orbit.csv"), old_recordings,
         1, "cannot write DIR/no/orbit.csv: No such file or directory"},
        {"no display, recording", false, recording_args({"--keys", escape_keys}), old_recordings, 1,
         "cannot open a window: ", true},
        {"no driver file, recording", true, recording_args({"--headless"}), old_recordings, 1,
         "cannot open graphics: SVGA16.BGI not found"},
        {"--record-every without --record",
         false,
         {"--headless", "--keys", escape_keys, "--png", "DIR/screen.png", "--record-every", "3"},
         old_outputs,
         2,
         "--record-every has no effect without --record FILE.gif"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        check_refusal(c);
    }
}

TEST(Hostile, AnOutputOverAnotherOutputOrAnInputIsRefused) {
    const std::string driver = "5 1024 768 16\n";
    const Refusal cases[] = {
        {"two outputs, one name",
         false,
         {"--headless", "--keys", escape_keys, "--png", "DIR/screen.png", "--trace",
          "DIR/screen.png"},
         old_outputs,
         2,
         "--png DIR/screen.png and --trace DIR/screen.png name the same file"},
        {"two outputs, one new file by two spellings",
         false,
         {"--headless", "--keys", escape_keys, "--png", "DIR/new.out", "--trace", "./new.out"},
         old_outputs,
         2,
         "--png DIR/new.out and --trace ./new.out name the same file"},
        {"two outputs, one through a link",
         false,
         {"--headless", "--keys", escape_keys, "--png", "DIR/screen.png", "--trace", "DIR/link"},
         with_old({{"link", "->"}}),
         2,
         "--png DIR/screen.png and --trace DIR/link name the same file"},
        {"two outputs on standard output",
         false,
         {"--headless", "--keys", escape_keys, "--png", "-", "--trace", "/dev/stdout"},
         old_outputs,
         2,
         "--png - and --trace /dev/stdout name the same file"},
        {"a trace over the key file",
         false,
         {"--headless", "--keys-file", "DIR/keys", "--png", "DIR/screen.png", "--trace",
          "DIR/keys"},
         with_old({{"keys", escape_keys}}),
         2,
         "--trace DIR/keys names the key file DIR/keys, which the run reads"},
        {"a picture over the driver file",
         true,
         {"--headless", "--keys", "s", "--png", "SVGA16.BGI", "--trace", "DIR/trace"},
         with_old({{"SVGA16.BGI", driver}}),
         2,
         "--png SVGA16.BGI names the driver file SVGA16.BGI, which the run reads"},
        {"a recording over the picture",
         false,
         {"--headless", "--keys", escape_keys, "--png", "DIR/screen.png", "--record",
          "DIR/screen.png"},
         old_outputs,
         2,
         "--png DIR/screen.png and --record DIR/screen.png name the same file"},
        {"a recording over the picture, a new file",
         false,
         {"--headless", "--keys", escape_keys, "--png", "DIR/new.out", "--record", "./new.out"},
         old_outputs,
         2,
         "--png DIR/new.out and --record ./new.out name the same file"},
        {"an orbit file over the key file",
         false,
         {"--headless", "--keys-file", "DIR/keys", "--record", "DIR/run.gif", "--orbit-csv",
          "DIR/keys"},
         with_old({{"keys", escape_keys}}),
         2,
         "--orbit-csv DIR/keys names the key file DIR/keys, which the run reads"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        check_refusal(c);
    }
}

TEST(Hostile, AReaderThatGoesAwayStopsOnlyTheBells) {
    const struct {
        const char* what;
        std::string keys; // more than one bell, each its own write
    } cases[] = {
        {"escapes", "End*16 s*30 R s*30 R s*30"},
        {"pauses in automatic mode", "A q x q x q x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratchdir(), plain = scratchdir();
        auto args = [&](const std::string& d) {
            return std::vector<std::string>{"--headless",      "--keys",  c.keys,      "--png",
                                            d + "/screen.png", "--trace", d + "/trace"};
        };
        ASSERT_EQ(run_in(VELMIRAN_BIN, args(plain), plain), 0);
        EXPECT_GT(readfile(plain + "/stdout").size(), 2u) << "too few bells to test with";

        // as `| head -c1`: one byte read, then the reading end closed
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        pid_t pid = launch(VELMIRAN_BIN, args(dir), dir, [&] {
            dup2(ends[1], 1);
            close(ends[0]);
            close(ends[1]);
        });
        close(ends[1]);
        char byte;
        EXPECT_EQ(read(ends[0], &byte, 1), 1);
        close(ends[0]);
        EXPECT_EQ(await(pid), 0) << readfile(dir + "/stderr");
        EXPECT_EQ(readfile(dir + "/stderr"), "");
        EXPECT_TRUE(same_bytes(readfile(dir + "/screen.png"), readfile(plain + "/screen.png")));
        EXPECT_TRUE(same_bytes(readfile(dir + "/trace"), readfile(plain + "/trace")));
        removedir(dir);
        removedir(plain);
    }
}

TEST(Hostile, AnOutputOnStandardOutputHasItToItself) {
    const struct {
        const char* what;
        bool png; // the picture on standard output and the trace in a file, or the other way
        const char* name;
        bool pipe; // standard output a pipe, else a file
    } cases[] = {
        {"--png /dev/stdout into a file", true, "/dev/stdout", false},
        {"--png - into a pipe", true, "-", true},
        {"--png /dev/stdout into a pipe", true, "/dev/stdout", true},
        {"--trace - into a file", false, "-", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratchdir();
        std::string png = c.png ? c.name : dir + "/screen.png";
        std::string trace = c.png ? dir + "/trace" : c.name;
        std::vector<std::string> args = {"--headless", "--keys",  escape_keys, "--png",
                                         png,          "--trace", trace};
        std::string out;
        int status;
        if (c.pipe) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            pid_t pid = launch(VELMIRAN_BIN, args, dir, [&] {
                dup2(ends[1], 1);
                close(ends[0]);
                close(ends[1]);
            });
            close(ends[1]);
            char buffer[4096];
            for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
                out.append(buffer, static_cast<size_t>(n));
            close(ends[0]);
            status = await(pid);
        } else {
            status = run_in(VELMIRAN_BIN, args, dir);
            out = readfile(dir + "/stdout");
        }
        EXPECT_EQ(status, 0) << readfile(dir + "/stderr");
        EXPECT_TRUE(same_bytes(out, c.png ? reference().png : reference().trace));
        EXPECT_TRUE(
            same_bytes(readfile(c.png ? trace : png), c.png ? reference().trace : reference().png));
        removedir(dir);
    }
}

// The limit on a file's size (ulimit -f 16) stands for a full disk: the
// write past it fails, the run ends with status 1 naming the file, and the
// folder is as it was.
TEST(Hostile, AFileSizeLimitEndsTheRunAsAFullDiskDoes) {
    const struct {
        const char* option;
        const char* file;
        bool existing; // the file there before the run
    } cases[] = {
        {"--record", "r.gif", false}, {"--orbit-csv", "o.csv", false}, {"--trace", "t.txt", false},
        {"--record", "r.gif", true},  {"--trace", "t.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << (c.existing ? " over a file" : ""));
        std::string dir = scratchdir();
        if (c.existing) std::ofstream(dir + "/" + c.file) << "an old file\n";
        std::map<std::string, std::string> before = files_in(dir);
        int status = run_in(VELMIRAN_BIN,
                            {"--headless", "--keys", "R A wait:200000", c.option, c.file}, dir, [] {
                                struct rlimit limit = {16 * 1024, 16 * 1024};
                                setrlimit(RLIMIT_FSIZE, &limit);
                            });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(readfile(dir + "/stderr"),
                  std::string("velmiran: cannot write ") + c.file + ": File too large\n");
        EXPECT_EQ(files_in(dir), before);
        removedir(dir);
    }
}

// Outputs are unnamed files until the run ends: a run killed outright leaves
// nothing in the folder, and the files it would have replaced as they were.
TEST(Hostile, AKilledRunLeavesNoTemporaryFile) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over old outputs" : "new outputs");
        std::string dir = scratchdir();
        if (existing)
            for (const char* name : {"screen.png", "trace", "run.gif", "orbit.csv"})
                std::ofstream(dir + "/" + name) << "an old " << name << "\n";
        std::map<std::string, std::string> before = files_in(dir);
        std::vector<std::string> args;
        for (const std::string& arg : recording_args({"--headless", "--keys", "A wait:1000000000"}))
            args.push_back(indir(arg, dir));
        pid_t pid = launch(VELMIRAN_BIN, args, dir);
        EXPECT_TRUE(output_grows_to(pid, dir, 1 << 20)) << "the run did not begin";
        kill(pid, SIGKILL);
        EXPECT_EQ(await(pid), 128 + SIGKILL);
        EXPECT_EQ(files_in(dir), before);
        removedir(dir);
    }
}

// Waits up to 10 s for process pid to sleep in the kernel through five looks
// 20 ms apart: a headless run sleeps only where a call blocks.
bool blocks(pid_t pid) {
    int asleep = 0;
    for (int looks = 0; looks < 500 && asleep < 5; ++looks) {
        std::string stat = readfile("/proc/" + std::to_string(pid) + "/stat");
        size_t name_end = stat.rfind(')');
        bool sleeping = name_end != std::string::npos && name_end + 2 < stat.size() &&
                        stat[name_end + 2] == 'S';
        asleep = sleeping ? asleep + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return asleep == 5;
}

// The first signal ends a run blocked in an open or a write on a FIFO: the
// call is not restarted.
TEST(Hostile, ASignalEndsARunBlockedOnAFifo) {
    const struct {
        const char* what;
        std::vector<std::string> args; // the FIFO is DIR/fifo
        bool reader;                   // someone opens the FIFO but never reads
    } cases[] = {
        {"a key file no one writes", {"--headless", "--keys-file", "fifo"}, false},
        {"a recording no one reads",
         {"--headless", "--keys", "A wait:100", "--record", "fifo"},
         false},
        {"an orbit file no one reads on",
         {"--headless", "--keys", "A wait:100000000", "--orbit-csv", "fifo"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratchdir();
        ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
        int reader = c.reader ? open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
        pid_t pid = launch(VELMIRAN_BIN, c.args, dir);
        EXPECT_TRUE(blocks(pid)) << "the run did not block";
        kill(pid, SIGTERM);
        EXPECT_EQ(await(pid, 10), 128 + SIGTERM);
        EXPECT_EQ(readfile(dir + "/stderr"), "");
        if (reader >= 0) close(reader);
        unlink((dir + "/fifo").c_str()); // which files_in would wait to read
        removedir(dir);
    }
}

// The inspector reads its font while the run goes on: an output over it is
// refused as one over the key file is. A hard link stands for the font, so
// that a program that wrongly writes there replaces only the link.
TEST(Hostile, AnOutputOverTheInspectorsFontIsRefused) {
    std::string dir = scratchdir();
    std::string alias = dir + "/font.ttf";
    if (link(inspector_font_path, alias.c_str()) != 0)
        GTEST_SKIP() << "cannot link " << inspector_font_path << " from " << dir;
    struct stat font, before, after;
    ASSERT_EQ(stat(inspector_font_path, &font), 0);
    ASSERT_EQ(stat(alias.c_str(), &before), 0);
    for (const char* option : {"--inspector-png", "--png"}) {
        SCOPED_TRACE(option);
        int status =
            run_in(VELMIRAN_BIN,
                   {"--headless", "--keys", "s", "--inspector-png", "i.png", option, alias}, dir);
        EXPECT_EQ(status, 2);
        EXPECT_TRUE(has_line_starting(readfile(dir + "/stderr"),
                                      std::string("velmiran: ") + option + " " + alias +
                                          " names the inspector's font " + inspector_font_path +
                                          ", which the run reads"))
            << readfile(dir + "/stderr");
        ASSERT_EQ(stat(alias.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, font.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
    removedir(dir);
}

// Under a memory limit that leaves no room for the inspector's threads the
// pool is smaller, down to the program's own thread: the run ends as always.
TEST(Hostile, ThreadsThatCannotStartLeaveTheRunGoing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
    std::string dir = scratchdir();
    int status = run_in(VELMIRAN_BIN,
                        {"--headless", "--keys", "Home*8 A wait:200", "--inspector-png", "i.png",
                         "--png", "screen.png", "--trace", "trace"},
                        dir, [] {
                            struct rlimit limit = {100000 * 1024, 100000 * 1024};
                            setrlimit(RLIMIT_AS, &limit);
                        });
    EXPECT_EQ(status, 0) << readfile(dir + "/stderr");
    EXPECT_EQ(readfile(dir + "/stderr"), "");
    std::map<std::string, std::string> files = files_in(dir);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_TRUE(whole_png(files["i.png"]));
    EXPECT_TRUE(whole_png(files["screen.png"]));
    removedir(dir);
}

// A file name from outside reaches the terminal quoted and escaped as a bad
// key-script token does: a newline or an escape sequence in it stays text.
TEST(Hostile, FileNamesInMessagesAreEscaped) {
    const std::string odd = "a\nb\x1b]0;title\a.png", shown = "\"a\\nb\\033]0;title\\a.png\"";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string message; // after "velmiran: "
    } cases[] = {
        {"an output in a missing folder",
         {"--headless", "--keys", "s", "--png", "no/" + odd},
         "cannot write \"no/" + shown.substr(1) + ": No such file or directory"},
        {"a missing key file",
         {"--headless", "--keys-file", odd},
         "cannot read key file " + shown + ": No such file or directory"},
        {"two outputs, one file",
         {"--headless", "--keys", "s", "--png", odd, "--trace", odd},
         "--png " + shown + " and --trace " + shown + " name the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratchdir();
        run_in(VELMIRAN_BIN, c.args, dir);
        std::string err = readfile(dir + "/stderr");
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), "velmiran: " + c.message + "\n");
        EXPECT_EQ(err.find('\x1b'), std::string::npos);
        removedir(dir);
    }
}

// Runs program with standard output into a pipe read to its end, kept in *out.
int run_into_pipe(const std::string& program, const std::vector<std::string>& args,
                  const std::string& dir, std::string* out) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    pid_t pid = launch(program, args, dir, [&] {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
    });
    close(ends[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        out->append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    return await(pid);
}

// Every output written into a pipe, which cannot seek, is the file it writes
// to disk; a WAV, whose sizes cannot be rewritten there, says "unknown" in
// them as stream writers do.
TEST(Hostile, EveryOutputIntoAPipeIsTheFileItWrites) {
    const std::string keys = "End*12 A wait:60";
    for (const char* option : {"--png", "--trace", "--record", "--orbit-csv", "--inspector-png",
                               "--inspector-json", "--sound-wav"}) {
        SCOPED_TRACE(option);
        std::string dir = scratchdir();
        ASSERT_EQ(run_in(VELMIRAN_BIN, {"--headless", "--keys", keys, option, "file"}, dir), 0);
        std::string expected = readfile(dir + "/file"), piped;
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(
            run_into_pipe(VELMIRAN_BIN, {"--headless", "--keys", keys, option, "-"}, dir, &piped),
            0)
            << readfile(dir + "/stderr");
        if (std::string(option) == "--sound-wav") {
            ASSERT_TRUE(whole_wav(expected));
            expected.replace(4, 4, "\xFF\xFF\xFF\xFF");
            expected.replace(40, 4, "\xFF\xFF\xFF\xFF");
        }
        EXPECT_TRUE(same_bytes(piped, expected));
        removedir(dir);
    }
}

// A WAV on standard output that is a file (> or >>) with text before it: the
// sizes are rewritten where its header began, and appended to it keeps the
// sizes of a stream, as a rewrite would go to the end.
TEST(Hostile, AWavOnStandardOutputKeepsWhatCameBefore) {
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? ">>" : ">");
        std::string dir = scratchdir(), before = "before the sound\n";
        std::string plain = dir + "/plain.wav", out = dir + "/out.wav";
        const std::vector<std::string> keys = {"--headless", "--keys", "End*12 A wait:60"};
        std::vector<std::string> args = keys;
        args.insert(args.end(), {"--sound-wav", plain});
        ASSERT_EQ(run_in(VELMIRAN_BIN, args, dir), 0);
        std::ofstream(out) << before;
        args = keys;
        args.insert(args.end(), {"--sound-wav", "-"});
        int status = run_in(VELMIRAN_BIN, args, dir, [&] {
            int fd = open(out.c_str(), append ? O_WRONLY | O_APPEND : O_WRONLY);
            if (!append) lseek(fd, 0, SEEK_END);
            dup2(fd, 1);
            close(fd);
        });
        EXPECT_EQ(status, 0) << readfile(dir + "/stderr");
        std::string expected = readfile(plain);
        if (append) {
            expected.replace(4, 4, "\xFF\xFF\xFF\xFF");
            expected.replace(40, 4, "\xFF\xFF\xFF\xFF");
        }
        EXPECT_TRUE(same_bytes(readfile(out), before + expected));
        unlink(plain.c_str());
        unlink(out.c_str());
        removedir(dir);
    }
}

// A write that fails says why, whether it failed during the run or in the
// last flush of a short one: the system's reason, never a bare "write error".
TEST(Hostile, AFailedWriteSaysTheSystemsReason) {
    for (const char* option : {"--png", "--trace", "--record", "--orbit-csv", "--inspector-png",
                               "--inspector-json", "--sound-wav"}) {
        for (const char* keys : {"s", "A wait:20000"}) {
            SCOPED_TRACE(testing::Message() << option << " after " << keys);
            std::string dir = scratchdir();
            EXPECT_EQ(
                run_in(VELMIRAN_BIN, {"--headless", "--keys", keys, option, "/dev/full"}, dir), 1);
            EXPECT_EQ(readfile(dir + "/stderr"),
                      "velmiran: cannot write /dev/full: No space left on device\n");
            removedir(dir);
        }
    }
}

// An option's value and an unknown option's name reach the terminal as a file
// name does: plain ones in single quotes, others quoted and escaped.
TEST(Hostile, OptionValuesInMessagesAreEscaped) {
    const std::string odd = "\x1b[31mX\n", shown = "\"\\033[31mX\\n\"";
    const struct {
        std::vector<std::string> args;
        std::string message; // after "velmiran: "
    } cases[] = {
        {{"--rate", odd}, "--rate takes a whole number from 1 to 1000000, not " + shown},
        {{"--rate", "fast"}, "--rate takes a whole number from 1 to 1000000, not 'fast'"},
        {{"--scale=" + odd}, "--scale takes a whole number from 1 to 100, not " + shown},
        {{"--adapter", odd}, "--adapter takes vga, ega or cga, not " + shown},
        {{"--record", "r.gif", "--record-every", odd},
         "--record-every takes a whole number from 1 to 1000000, not " + shown},
        {{"--orbit-csv", "o.csv", "--orbit-csv-rows", odd},
         "--orbit-csv-rows takes a whole number from 0 (no cap) to 1000000000000000000, not " +
             shown},
        {{"--" + odd}, "unknown option \"--\\033[31mX\\n\""},
        {{"--" + odd + "=1"}, "unknown option \"--\\033[31mX\\n\""},
        {{odd}, "unexpected argument " + shown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::string dir = scratchdir();
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run_in(VELMIRAN_BIN, args, dir), 2);
        std::string err = readfile(dir + "/stderr");
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), "velmiran: " + c.message + "\n");
        EXPECT_EQ(err.find('\x1b'), std::string::npos);
        removedir(dir);
    }
}

// Under a memory limit that the inspector's threads run into, the run ends
// with status 1 and its reason, every output whole or absent: no thread's
// exception ends the process.
TEST(Hostile, MemoryThatRunsOutOnAThreadEndsTheRunWithItsReason) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#endif
    if (VELMIRAN_EMULATED) GTEST_SKIP() << "the limit would fall on the emulator, not the program";
    std::string dir = scratchdir();
    int status = run_in(VELMIRAN_SVGA_BIN,
                        {"--headless", "--keys", "Home*8 A wait:200", "--record", "o.gif",
                         "--inspector-png", "i.png"},
                        dir, [] {
                            struct rlimit limit = {25000 * 1024, 25000 * 1024};
                            setrlimit(RLIMIT_AS, &limit);
                        });
    std::string err = readfile(dir + "/stderr");
    EXPECT_EQ(status, 1) << err;
    EXPECT_TRUE(err.find("out of memory\n") != std::string::npos &&
                std::count(err.begin(), err.end(), '\n') == 1 &&
                err.rfind("velmiran-svga: ", 0) == 0)
        << err;
    for (const auto& file : files_in(dir)) {
        SCOPED_TRACE(file.first);
        EXPECT_TRUE(file.first == "o.gif" || file.first == "i.png");
        EXPECT_TRUE(file.first == "o.gif" ? whole_gif(file.second) : whole_png(file.second));
    }
    removedir(dir);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Limits from one that leaves the outputs no room to open to one where the
// run ends well: memory runs out wherever it may, in an output's open, a
// frame, a finish or an abandon, and the run ends with status 0 or with 1 and
// its reason, every output whole or absent.
TEST(Hostile, MemoryThatRunsOutAnywhereEndsTheRunWithItsReason) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#endif
    if (VELMIRAN_EMULATED) GTEST_SKIP() << "the limit would fall on the emulator, not the program";
    for (rlim_t kilobytes = 10000; kilobytes <= 34000; kilobytes += 2000) {
        SCOPED_TRACE(testing::Message() << "ulimit -v " << kilobytes);
        std::string dir = scratchdir();
        int status = run_in(VELMIRAN_SVGA_BIN,
                            {"--headless", "--keys", "Home*8 A wait:200", "--record", "o.gif",
                             "--inspector-png", "i.png", "--inspector-json", "j.json",
                             "--sound-wav", "s.wav", "--png", "p.png"},
                            dir, [&] {
                                struct rlimit limit = {kilobytes * 1024, kilobytes * 1024};
                                setrlimit(RLIMIT_AS, &limit);
                            });
        // the first line says what memory could not hold, later ones what
        // the run then could not write
        std::string err = readfile(dir + "/stderr");
        std::vector<std::string> lines = lines_of(err);
        const std::string memory = "out of memory";
        bool said =
            status == 0
                ? lines.empty()
                : status == 1 && !lines.empty() && lines[0].size() > memory.size() &&
                      lines[0].compare(lines[0].size() - memory.size(), memory.size(), memory) == 0;
        for (const std::string& line : lines) said = said && line.rfind("velmiran-svga: ", 0) == 0;
        EXPECT_TRUE(said) << status << ": " << err;
        std::map<std::string, std::string> files = files_in(dir);
        EXPECT_TRUE(status != 0 || files.size() == 5u) << files.size() << " files";
        for (const auto& file : files) {
            const std::string& name = file.first;
            const std::string& bytes = file.second;
            const bool whole = name == "o.gif"    ? whole_gif(bytes)
                               : name == "s.wav"  ? whole_wav(bytes)
                               : name == "j.json" ? bytes.back() == '\n'
                                                  : whole_png(bytes);
            EXPECT_TRUE(whole) << name;
        }
        removedir(dir);
    }
}

#if VELMIRAN_HAS_WINDOW
// The program itself, not the script that runs it under an emulator.
std::string built_program(void) {
    std::string program = VELMIRAN_BIN;
    return program.substr(0, program.rfind(".emulated"));
}

// The window module the build left beside the programs.
std::string built_module(void) {
    std::string program = VELMIRAN_BIN;
    return program.substr(0, program.rfind('/')) + "/velmiran-sdl.so";
}

// The programs check the window module before loading it: one cut short, not
// an ELF file or built from other sources is refused with a message and
// status 1, never loaded (a cut one would end the run with SIGBUS).
TEST(Hostile, AWindowModuleNotWholeOrNotOursIsRefused) {
    const std::string module = readfile(built_module());
    const std::string mark = "velmiran window module ";
    size_t stamp_at = module.find(mark);
    ASSERT_NE(stamp_at, std::string::npos);
    std::string stale = module;
    stale[stamp_at + mark.size()] ^= 1;
    const struct {
        const char* what;
        std::string bytes;
        std::string message; // after "cannot open a window: DIR/velmiran-sdl.so "
    } cases[] = {
        {"cut at 4 KB", module.substr(0, 4096), "is damaged (cut short at 4096 bytes)"},
        {"cut at 12,000 bytes", module.substr(0, 12000), "is damaged (cut short at 12000 bytes)"},
        {"cut at 20 KB", module.substr(0, 20480), "is damaged (cut short at 20480 bytes)"},
        {"a text", "not a module\n", "is not a module (too short for an ELF header)"},
        {"a program, which has no stamp", readfile(built_program()),
         "was built from other sources than this program (no stamp, not "},
        {"built from other sources", stale, "was built from other sources than this program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratchdir();
        std::string program = copyprogram(VELMIRAN_BIN, dir);
        std::ofstream(dir + "/velmiran-sdl.so", std::ios::binary) << c.bytes;
        int status = run_in(program, {"--keys", "s"}, dir, [] {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        });
        std::string err = readfile(dir + "/stderr");
        EXPECT_EQ(status, 1) << err;
        EXPECT_TRUE(has_line_starting(err, "velmiran: cannot open a window: " + dir +
                                               "/velmiran-sdl.so " + c.message))
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// The window module is among the files a run reads: an output over it is
// refused as one over the driver file is, headless or not.
TEST(Hostile, AnOutputOverTheWindowModuleIsRefused) {
    std::string dir = scratchdir();
    std::string program = copyprogram(VELMIRAN_BIN, dir);
    const std::string module = readfile(built_module());
    std::ofstream(dir + "/velmiran-sdl.so", std::ios::binary) << module;
    for (const char* option : {"--sound-wav", "--png", "--record"}) {
        SCOPED_TRACE(option);
        int status = run_in(program, {"--headless", "--keys", "s", option, "velmiran-sdl.so"}, dir);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(readfile(dir + "/stderr"), std::string("velmiran: ") + option +
                                                 " velmiran-sdl.so names the window module " + dir +
                                                 "/velmiran-sdl.so, which the run reads\n");
        EXPECT_TRUE(readfile(dir + "/velmiran-sdl.so") == module);
    }
}
#endif

// Waits up to 10 s for the run's outputs to open: then it has taken
// standard output for its own and left /dev/null in its place.
bool outputs_opened(pid_t pid) {
    std::string fd1 = "/proc/" + std::to_string(pid) + "/fd/1";
    for (int looks = 0; looks < 500; ++looks) {
        char target[64] = {};
        if (readlink(fd1.c_str(), target, sizeof target - 1) > 0 &&
            std::string(target) == "/dev/null")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// After the first signal a run has a second to finish its outputs: one that
// blocks writing into a reader that stalls is then abandoned, and the run
// ends as the signal says instead of waiting for a second signal.
TEST(Hostile, AnOutputThatCannotFinishAfterASignalIsAbandoned) {
    for (const char* option : {"--inspector-png", "--record"}) {
        SCOPED_TRACE(option);
        std::string dir = scratchdir();
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // a pipe of one page, which the output overflows; no one reads it
        ASSERT_GT(fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
        pid_t pid =
            launch(VELMIRAN_BIN,
                   {"--headless", "--keys", "A wait:100000000", option, "-", "--trace", "trace"},
                   dir, [&] {
                       dup2(ends[1], 1);
                       close(ends[0]);
                       close(ends[1]);
                   });
        close(ends[1]);
        EXPECT_TRUE(outputs_opened(pid)) << "the run did not begin";
        kill(pid, SIGTERM);
        EXPECT_EQ(await(pid, 10), 128 + SIGTERM);
        close(ends[0]);
        EXPECT_EQ(readfile(dir + "/stderr"), "");
        std::map<std::string, std::string> files = files_in(dir);
        EXPECT_EQ(files.size(), 1u);
        EXPECT_NE(files["trace"], "");
        removedir(dir);
    }
}

} // namespace
