// The platform core: options, the key script, the input queue, the frame clock
// and the end of a run, over whichever backend shows the program.
#include "platform.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "backend.h"
#include "clock.h"
#include "driver_files.h"
#include "graphics.h"
#include "input_queue.h"
#include "inspector.h"
#include "keyscript.h"
#include "options.h"
#include "orbit_tap.h"
#include "output_list.h"
#include "pace.h"
#include "sound.h"
#include "sound_feed.h"
#include "streams.h"
#include "title.h"
#include "trace.h"
#include "version.h"
#include "view_list.h"

namespace {

// The clock is read only every this many polls: in automatic mode the
// program polls millions of times a second, and in a browser a reading costs
// about 300 ns.
constexpr int polls_per_clock_read = 48;
// After each frame the next waits 19 times what showing it took, but at least
// 1/60 s and at most 1/10 s: showing takes at most a twentieth of the time
// while a show takes under about 5 ms, and more beyond (a 10 ms show, 1/11).
constexpr double frame_seconds = 1.0 / 60;
constexpr uint64_t work_to_wait_ratio = 19;
constexpr double slowest_frame_seconds = 0.1;

// The pace of automatic mode: one poll for a key, and so one step, every
// 1/rate s. A wait shorter than this is left for the next poll to add to,
// for the shortest sleeps cost more than they wait.
constexpr uint64_t shortest_pace_wait = 1000000; // ns
// A paced run late by more than this, or by more than one step if that is
// longer (after a pause, a slow frame), starts its schedule again from now
// rather than catching up in a burst; a waking sleep is late by less.
constexpr uint64_t pace_slack = 4000000; // ns

struct Run {
    const char* name = "";
    const Backend* backend = &headless_backend;
    bool opened = false; // the backend has opened, and is closed at the finish
    KeyScript script;
    bool closed = false;     // the user closed the display
    bool lost = false;       // the display went away
    uint64_t next_frame = 0; // on the monotonic clock, in nanoseconds
    uint64_t last_frame = 0;
    int polls_left = polls_per_clock_read;
    TitleState state;      // the explorer's, and the pace in its rate
    uint64_t step_due = 0; // on the monotonic clock: when the next paced poll may return
    std::string title;     // the window's title as last set
};

Run run;
// The program's input: the display's keys and pointer actions, and the key
// script's pointer actions (its keys the key calls read from the script).
InputQueue platform_input;
FrameListener frame_listener = nullptr;
const Framebuffer no_screen;

uint64_t seconds_to_ns(double seconds) {
    return static_cast<uint64_t>(seconds * static_cast<double>(nanoseconds_per_second));
}

// From the end of a frame whose showing took took ns to the next frame.
uint64_t wait_after_show(uint64_t took) {
    return frame_wait_ns(took, work_to_wait_ratio, seconds_to_ns(frame_seconds),
                         seconds_to_ns(slowest_frame_seconds));
}

const Framebuffer& screen_to_show(void) {
    const Framebuffer* screen = graph_screen();
    return screen ? *screen : no_screen;
}

// The frame seam: every frame of every backend is shown here, and only here
// (with the last picture, show_final_screen).
void show_frame(void) {
    const Framebuffer& screen = screen_to_show();
    if (!run.backend->live) {
        run.backend->show(screen);
        outputs_frame(screen, frame_seconds, false, 0);
        if (frame_listener) frame_listener(screen, frame_seconds);
        return;
    }
    uint64_t start = clock_now_ns();
    run.backend->show(screen);
    uint64_t end = clock_now_ns();
    run.next_frame = end + wait_after_show(end - start);
    double since =
        run.last_frame ? static_cast<double>(start - run.last_frame) / nanoseconds_per_second : 0;
    run.last_frame = start;
    outputs_frame(screen, since, true, end);
    if (frame_listener) frame_listener(screen, since);
    views_frame(screen, end);
}

// The end of the run: a display that outlives it (the page) keeps the final
// screen, the one --png saves, not the frame before the last key. No frame
// listener sees it: the run is over.
void show_final_screen(void) {
    if (run.opened && run.backend->live) run.backend->show(screen_to_show());
}

void show_title(void) {
    if (!run.backend->set_title) return;
    std::string title = window_title(run.name, run.state);
    if (title == run.title) return;
    run.title = title;
    run.backend->set_title(title.c_str());
}

// For the inspector, which draws the parts of each step a person can follow.
void publish_pace(void) {
    orbit_tap_slow = !run.state.automatic || (run.state.rate && run.state.rate <= 2);
}

// The wheel: each step away from the user goes a rung faster, each step
// towards a rung slower.
void change_pace(int steps) {
    run.state.rate = wheel_pace(run.state.rate, steps);
    publish_pace();
    run.step_due = clock_now_ns();
    show_title();
}

// A pace control: any rate the options take, or 0 for full speed.
void set_pace(int rate) {
    run.state.rate = rate > 0 ? static_cast<uint32_t>(std::min<int64_t>(rate, max_rate)) : 0;
    publish_pace();
    run.step_due = clock_now_ns();
    show_title();
}

// Writes why the run cannot go on, unless a stopping signal cut it short, and
// gives the status to end with.
int refuse(const Failure& failure) {
    if (!cut_short(failure)) platform_report(failure.text);
    return failure_status(failure.kind);
}

void end_if_over(void) {
    if (run.lost) throw RunEnded{refuse({FailureKind::display, "the display went away"})};
    if (run.closed) throw RunEnded{};
}

// Takes what the backend has, then shows the screen.
void frame(void) {
    if (!run.closed && !run.lost) run.backend->poll();
    end_if_over();
    show_frame();
}

void frame_if_due(void) {
    if (clock_now_ns() >= run.next_frame) frame();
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

// A stopping signal ends the run as the end of its input does, from the key
// call that notices it.
void end_if_signalled(void) {
    if (int number = signal_caught()) throw RunEnded{128 + number};
}

// A live backend's wait is cut into spells of this length, so that a signal,
// which does not wake it, is noticed soon.
constexpr int signal_check_ms = 200;

// The wait for input when the program has nothing to do. A view may have
// frames to go (the inspector refines its Julia set a pass a frame): then the
// wait ends at the next frame, which the views get.
void wait_input(int timeout_ms) {
    if (!views_pending()) {
        run.backend->wait(timeout_ms);
        return;
    }
    constexpr int frame_ms = 16;
    if (!run.backend->wait(timeout_ms < 0 ? frame_ms : std::min(timeout_ms, frame_ms)))
        views_idle(screen_to_show());
}

bool program_input_waiting(void) { return platform_input.count > 0; }

// Holds a poll of automatic mode until its step is due, sleeping in the
// backend's wait so that input still comes at once; a key or a pointer action
// ends the wait early, for the program to see it.
void pace(void) {
    const uint64_t interval = nanoseconds_per_second / run.state.rate;
    uint64_t now = clock_now_ns();
    if (now > run.step_due + std::max(interval, pace_slack)) run.step_due = now;
    while (run.step_due > now + shortest_pace_wait && !program_input_waiting()) {
        int ms = static_cast<int>((run.step_due - now) / shortest_pace_wait);
        run.backend->wait(std::min(ms, signal_check_ms));
        end_if_over();
        end_if_signalled();
        if (run.state.rate == 0) return; // the wheel went up to full speed
        now = clock_now_ns();
    }
    run.step_due += nanoseconds_per_second / run.state.rate;
}

uint16_t read_keyboard(void) {
    if (platform_input.keys > 0) frame_if_due();
    else frame();
    uint16_t key;
    while (!input_queue_take_key(platform_input, &key)) {
        wait_input(run.backend->live ? signal_check_ms : -1);
        end_if_over();
        end_if_signalled();
    }
    return key;
}

// A key typed on the display's keyboard ends the rest of the key script: the
// person at the keyboard takes over at once, whatever the script was doing.
void yield_to_keyboard(void) {
    if (platform_input.keys > 0) script_end(&run.script);
}

// A longer key file is no script but a mistake such as /dev/zero, which
// would otherwise be read until memory ran out.
constexpr size_t max_key_file = 16 * 1024 * 1024;

bool read_text_file(const std::string& path, std::string* text, Failure* failure) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *failure = errno_failure(errno, FailureKind::input);
        return false;
    }
    char buffer[4096];
    size_t n;
    while (text->size() <= max_key_file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text->append(buffer, n);
    const bool too_long = text->size() > max_key_file;
    const bool failed = too_long || std::ferror(file);
    if (failed) *failure = errno_failure(too_long ? EFBIG : errno, FailureKind::input);
    std::fclose(file);
    return !failed;
}

int usage_error(const std::string& what) {
    platform_report(what);
    std::fputs(usage_pointer(run.name).c_str(), stderr);
    return 2;
}

bool load_key_script(const Options& options, Failure* failure) {
    std::string text = options.keys;
    if (options.keys_from_file) {
        text.clear();
        if (!read_text_file(options.keys, &text, failure)) {
            failure->text =
                "cannot read key file " + shown_name(options.keys) + ": " + failure->text;
            return false;
        }
    }
    std::string error;
    if (!parse_key_script(text, &run.script, &error)) {
        *failure = {FailureKind::input, "key script: " + error};
        return false;
    }
    // c first, then the zoom about it, as the tokens c:RE,IM zoom:N would
    if (options.inspector_zoom_given) script_zoom_first(&run.script, options.inspector_zoom);
    if (options.c_given) script_set_c_first(&run.script, options.c_re, options.c_im);
    return true;
}

// 0, or the status to end with: 2 when an option does not suit the display.
int open_backend(const Backend& backend, const ProgramInfo& info, const Options& options) {
    assert(backend.open && backend.show && backend.poll && backend.wait && backend.bell &&
           backend.close && "a backend's table leaves out a call every backend makes");
    BackendOptions open;
    run.title = window_title(run.name, run.state);
    open.name = run.name;
    open.title = run.title.c_str();
    if (info.screen_width) open.screen_width = info.screen_width(options.adapter);
    open.scale = options.scale;
    open.view = views_sizes();
    open.fullscreen = options.fullscreen;
    if (options.sound && backend.live) open.sound_rate = sound_rate;
    Failure failure;
    if (!backend.open(open, &failure)) {
        if (failure.kind == FailureKind::display)
            failure.text = "cannot open a window: " + failure.text +
                           "; use --headless to run without a display";
        return refuse(failure);
    }
    run.backend = &backend;
    run.opened = true;
    if (open.sound_rate) sound_feed_start();
    if (backend.live) show_frame(); // the window shows at once, black
    return 0;
}

// A refusal caused by a signal (an open on a FIFO cut short) ends as the
// signal does.
int signalled_or(int status) {
    int number = signal_caught();
    return number ? 128 + number : status;
}

// The files the run reads, which no output may replace.
std::vector<FileUse> run_inputs(const Options& options, const ProgramInfo& info) {
    std::vector<FileUse> inputs;
    if (options.keys_from_file) inputs.push_back({"the key file", options.keys});
    if (info.display_files)
        for (const std::string& path : info.display_files())
            inputs.push_back({"the window module", path});
    if (info.trail_colours && (options.inspector || !options.inspector_png_path.empty()))
        inputs.push_back({"the inspector's font", inspector_font_path});
    if (!info.user_driver) return inputs;
    for (const std::string& path : driver_file_places(std::string(info.user_driver) + ".BGI", ""))
        inputs.push_back({"the driver file", path});
    return inputs;
}

} // namespace

bool platform_pointer_waiting(void) { return platform_input.pointer_actions > 0; }

bool platform_take_pointer(PointerAction* action) {
    Input taken;
    if (!input_queue_take_pointer(platform_input, &taken)) return false;
    action->typed = taken.kind == InputKind::set_c;
    action->x = taken.x;
    action->y = taken.y;
    action->re = taken.re;
    action->im = taken.im;
    return true;
}

uint32_t platform_pace(void) { return run.state.rate; }

bool platform_script_playing(void) { return run.script.at < run.script.steps.size(); }

Waiting platform_waiting(void) { return run.state.waiting; }

void backend_deliver(const Input& input) {
    switch (input.kind) {
    case InputKind::wheel: change_pace(input.steps); break;
    case InputKind::pace: set_pace(input.steps); break;
    case InputKind::view_zoom:
    case InputKind::view_zoom_to:
    case InputKind::view_centre:
    case InputKind::view_pointer_down:
    case InputKind::view_pointer_move:
    case InputKind::view_resize: views_take(input); break;
    case InputKind::closed: run.closed = true; break;
    case InputKind::lost_display: run.lost = true; break;
    default: input_queue_push(platform_input, input); break;
    }
}

void backend_notice(const char* text) { platform_report(text); }

uint64_t backend_clock_ms(void) { return clock_now_ns() / 1000000; }

void platform_report(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", run.name, what.c_str());
}

int platform_start(int argc, char** argv, const ProgramInfo& info) {
    run = Run{};
    platform_input = InputQueue{};
    run.name = info.name;
    Options options;
    std::string error;
    if (!parse_options(argc, argv, info.svga_build, &options, &error)) return usage_error(error);
    if (options.help) {
        std::fputs(full_usage(info.name, info.svga_build, info.display != nullptr).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", info.name, velmiran_version);
        return 0;
    }
    if (!info.display && (options.scale || options.fullscreen))
        return usage_error(std::string(options.scale ? "--scale" : "--fullscreen") +
                           " has no effect in this build, which has no window");
    if (!info.display && options.inspector)
        return usage_error("--inspector has no effect in this build, which has no window;"
                           " --inspector-png FILE saves its picture");
    if (!info.display && options.sound)
        return usage_error("--sound has no effect in this build, which has no window;"
                           " --sound-wav FILE saves it");
    Failure failure;
    if (!load_key_script(options, &failure)) return signalled_or(refuse(failure));
    run.state.rate = options.rate;
    publish_pace();
    driver_files_use(driver_files_default_dirs());
    if (int refused = outputs_open(options, info.trail_colours, run_inputs(options, info)))
        return signalled_or(refused);
    if (!views_open(options, info.trail_colours, &failure)) {
        const int status = refuse(failure);
        outputs_abandon();
        return status;
    }
    if (!info.svga_build) graph_set_adapter(options.adapter);
    const Backend& backend = options.headless || !info.display ? headless_backend : *info.display;
    if (int refused = open_backend(backend, info, options)) {
        views_close();
        outputs_abandon();
        return refused;
    }
    views_attach(backend);
    return -1;
}

int platform_finish(int status) {
    show_final_screen();
    // a signal that came as the run ended anyway still has its say
    if (int number = signal_caught()) status = 128 + number;
    if (!outputs_finish({graph_screen(), clock_now_ns()})) status = 1;
    views_close();
    sound_feed_stop();
    if (run.opened) run.backend->close();
    run = Run{};
    return status;
}

bool platform_key_waiting(void) {
    end_if_signalled();
    // headless, --rate sets the recorded frames' delays only: no one watches the pace
    if (run.state.rate && run.state.automatic && run.state.waiting == Waiting::no &&
        run.backend->live) {
        pace();
        // a paced poll may come seconds after the last: look at the frame clock now
        run.polls_left = 1;
    }
    tick();
    yield_to_keyboard();
    ScriptPoll poll = script_poll(&run.script, platform_input);
    if (poll == ScriptPoll::ended) {
        if (!run.backend->live) throw RunEnded{};
        return platform_input.keys > 0;
    }
    return poll == ScriptPoll::key;
}

uint16_t platform_read_key(void) {
    end_if_signalled();
    yield_to_keyboard();
    uint16_t key;
    if (script_take_key(&run.script, platform_input, &key)) {
        tick();
        return key;
    }
    return read_keyboard();
}

bool platform_await_input(void) {
    end_if_signalled();
    yield_to_keyboard();
    if (platform_input.pointer_actions > 0) return false;
    // headless, platform_read_key then ends the run as it does without a pointer
    if (script_next_input(&run.script, platform_input) || !run.backend->live)
        return platform_input.pointer_actions == 0;
    if (platform_input.keys == 0) {
        frame();
        while (!program_input_waiting()) {
            wait_input(signal_check_ms);
            end_if_over();
            end_if_signalled();
        }
    }
    return platform_input.pointer_actions == 0;
}

void platform_set_state(bool automatic, bool lines, Waiting waiting) {
    if (automatic && !run.state.automatic) run.step_due = clock_now_ns();
    run.state.automatic = automatic;
    run.state.lines = lines;
    run.state.waiting = waiting;
    publish_pace();
    show_title();
}

void platform_set_c(double re, double im) {
    run.state.c_re = re;
    run.state.c_im = im;
    show_title();
}

void platform_bell(int count) { run.backend->bell(count); }

void platform_on_frame(FrameListener listener) { frame_listener = listener; }
