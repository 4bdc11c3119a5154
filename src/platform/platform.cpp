// The platform core: options, the key script, the key ring, the frame clock
// and the end of a run, over whichever backend shows the program.
#include "platform.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "backend.h"
#include "driver_files.h"
#include "graphics.h"
#include "keyring.h"
#include "keyscript.h"
#include "options.h"
#include "outputs.h"
#include "recording.h"

namespace {

// The clock is read only every this many polls: in automatic mode the
// program polls millions of times a second.
constexpr int polls_per_clock_read = 16;
// Frames come 60 times a second, spaced so that showing takes at most a
// twentieth of the time, but at least ten times a second.
constexpr double frame_seconds = 1.0 / 60;
constexpr uint64_t work_to_wait_ratio = 19;
constexpr double slowest_frame_seconds = 0.1;
constexpr uint64_t nanoseconds = 1000000000;

struct Run {
    const char* name = "";
    const Backend* backend = &headless_backend;
    bool opened = false; // the backend has opened, and is closed at the finish
    KeyScript script;
    KeyRing keys;       // typed on the backend's keyboard, waiting to be read
    bool closed = false; // the user closed the display
    bool lost = false;   // the display went away
    uint64_t next_frame = 0;  // on the monotonic clock, in nanoseconds
    uint64_t last_frame = 0;
    int polls_left = polls_per_clock_read;
};

Run run;
FrameListener frame_listener = nullptr;
const Framebuffer no_screen;

uint64_t clock_now(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * nanoseconds + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t seconds_to_ns(double seconds) {
    return static_cast<uint64_t>(seconds * static_cast<double>(nanoseconds));
}

// From the end of a frame whose showing took took ns to the next frame.
uint64_t wait_after_show(uint64_t took) {
    return std::min(std::max(took * work_to_wait_ratio, seconds_to_ns(frame_seconds)),
                    seconds_to_ns(slowest_frame_seconds));
}

const Framebuffer& screen_to_show(void) {
    const Framebuffer* screen = graph_screen();
    return screen ? *screen : no_screen;
}

// The frame seam: every frame of every backend is shown here, and only here.
void show_frame(void) {
    const Framebuffer& screen = screen_to_show();
    if (!run.backend->live) {
        run.backend->show(screen);
        if (recording_on) recording_frame(screen, frame_seconds, false);
        if (frame_listener) frame_listener(screen, frame_seconds);
        return;
    }
    uint64_t start = clock_now();
    run.backend->show(screen);
    uint64_t end = clock_now();
    run.next_frame = end + wait_after_show(end - start);
    double since = run.last_frame ? static_cast<double>(start - run.last_frame) / nanoseconds : 0;
    run.last_frame = start;
    if (recording_on) recording_frame(screen, since, true);
    if (frame_listener) frame_listener(screen, since);
}

void take(const Input& input) {
    switch (input.kind) {
    case InputKind::key: keyring_push(run.keys, input.code); break;
    case InputKind::closed: run.closed = true; break;
    case InputKind::lost_display: run.lost = true; break;
    default: break; // the program has no use for the pointer
    }
}

void end_if_over(void) {
    if (run.lost) {
        platform_report("the display went away");
        throw RunEnded{1};
    }
    if (run.closed) throw RunEnded{};
}

// Takes what the backend has, then shows the screen.
void frame(void) {
    Input input;
    while (!run.closed && !run.lost && run.backend->poll(&input)) take(input);
    end_if_over();
    show_frame();
}

void frame_if_due(void) {
    if (clock_now() >= run.next_frame) frame();
}

// Cheap unless a frame is due: headless a frame is a call of an empty show.
void tick(void) {
    if (!run.backend->live) {
        show_frame();
        return;
    }
    if (--run.polls_left > 0) return;
    run.polls_left = polls_per_clock_read;
    frame_if_due();
}

uint16_t read_keyboard(void) {
    if (run.keys.count > 0) frame_if_due();
    else frame();
    while (run.keys.count == 0) {
        Input input;
        if (run.backend->wait(&input, -1)) take(input);
        end_if_over();
    }
    return keyring_pop(run.keys);
}

// A longer key file is no script but a mistake such as /dev/zero, which
// would otherwise be read until memory ran out.
constexpr size_t max_key_file = 16 * 1024 * 1024;

bool read_text_file(const std::string& path, std::string* text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    size_t n;
    while (text->size() <= max_key_file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text->append(buffer, n);
    bool ok = !std::ferror(file) && text->size() <= max_key_file;
    int read_errno = text->size() > max_key_file ? EFBIG : errno;
    std::fclose(file);
    errno = read_errno;
    return ok;
}

int usage_error(const std::string& what, bool svga_build) {
    platform_report(what);
    std::fputs(short_usage(run.name, svga_build).c_str(), stderr);
    return 2;
}

bool load_key_script(const Options& options) {
    std::string text = options.keys;
    if (options.keys_from_file) {
        text.clear();
        if (!read_text_file(options.keys, &text)) {
            platform_report("cannot read key file " + options.keys + ": " + std::strerror(errno));
            return false;
        }
    }
    std::string error;
    if (parse_key_script(text, &run.script, &error)) return true;
    platform_report("key script: " + error);
    return false;
}

// The window opens before the program opens graphics, so its size comes from
// what the program will open: the high-resolution build's 1024 x 768 screen,
// or the adapter's (CGA's four-colour mode is 320 wide).
int screen_width(const ProgramInfo& info, const Options& options) {
    if (info.svga_build) return 1024;
    return options.adapter == Adapter::cga ? 320 : 640;
}

bool open_backend(const Backend& backend, const ProgramInfo& info, const Options& options) {
    BackendOptions open;
    open.title = run.name;
    open.screen_width = screen_width(info, options);
    open.scale = options.scale;
    open.fullscreen = options.fullscreen;
    std::string error;
    if (!backend.open(open, &error)) {
        platform_report("cannot open a window: " + error +
                        "; use --headless to run without a display");
        return false;
    }
    run.backend = &backend;
    run.opened = true;
    if (backend.live) show_frame(); // the window shows at once, black
    return true;
}

} // namespace

void platform_report(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", run.name, what.c_str());
}

int platform_start(int argc, char** argv, const ProgramInfo& info) {
    run = Run{};
    run.name = info.name;
    Options options;
    std::string error;
    if (!parse_options(argc, argv, info.svga_build, &options, &error))
        return usage_error(error, info.svga_build);
    if (options.help) {
        std::fputs(full_usage(info.name, info.svga_build, info.display != nullptr).c_str(),
                   stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", info.name, VELMIRAN_VERSION);
        return 0;
    }
    if (!info.display && (options.scale || options.fullscreen))
        return usage_error(std::string(options.scale ? "--scale" : "--fullscreen") +
                               " has no effect in this build, which has no window",
                           info.svga_build);
    if (!load_key_script(options)) return 2;
    if (!outputs_open(options)) return 1;
    driver_files_use(driver_files_default_dirs());
    if (!info.svga_build) graph_set_adapter(options.adapter);
    const Backend& backend =
        options.headless || !info.display ? headless_backend : *info.display;
    if (!open_backend(backend, info, options)) {
        outputs_abandon();
        return 1;
    }
    return -1;
}

int platform_finish(int status) {
    if (!outputs_finish()) status = 1;
    if (run.opened) run.backend->close();
    run = Run{};
    return status;
}

bool platform_key_waiting(void) {
    tick();
    ScriptPoll poll = script_poll(&run.script);
    if (poll == ScriptPoll::ended) {
        if (!run.backend->live) throw RunEnded{};
        return run.keys.count > 0;
    }
    return poll == ScriptPoll::key;
}

uint16_t platform_read_key(void) {
    uint16_t key;
    if (script_take_key(&run.script, &key)) {
        tick();
        return key;
    }
    return read_keyboard();
}

void platform_bell(int count) {
    run.backend->bell(count);
}

void platform_on_frame(FrameListener listener) {
    frame_listener = listener;
}
