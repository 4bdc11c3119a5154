// The SDL2 window backend. The window shows the screen in its palette,
// stretched to 4:3 as a monitor showed every mode, letterboxed when the window
// has another shape.
#include "backend.h"

#include "framebuffer.h"
#include "keymap.h"
#include "rgb_pixels.h"
#include "x11_errors.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int bell_rate = 22050;
constexpr int bell_hertz = 880;
constexpr double bell_tone_seconds = 0.1, bell_gap_seconds = 0.06;
constexpr int16_t bell_amplitude = 6000;
constexpr double bell_queue_limit_seconds = 1.0;
// The audio device stays open this long after the last bell, then is closed
// so that an idle program wakes no audio thread.
constexpr uint64_t audio_linger_ms = 1000;

// Where the picture goes on the window surface, and which screen column and
// row each of its pixels shows; remade when either size changes.
struct Layout {
    int surface_width = 0, surface_height = 0;
    int screen_width = 0, screen_height = 0;
    SDL_Rect picture{};
    std::vector<int> columns; // screen x of each picture column
    std::vector<int> rows;    // offset in the screen's pixels of each picture row
};

struct Window {
    SDL_Window* window = nullptr;
    Layout layout;
    // The next present paints and shows the whole window, borders too: its
    // surface is new, it was uncovered, or the picture moved.
    bool repaint_all = true;
    Framebuffer shown; // the screen as the window shows it
    KeyTranslator translator;
    bool lost = false; // the display went away: nothing of SDL's video is called again
    SDL_AudioDeviceID audio = 0;
    bool no_audio = false;       // opening the audio device failed: stay silent
    uint64_t audio_idle_at = 0;  // on the core's clock (ms): when the last bell has sounded
    SDL_AudioDeviceID sound = 0; // --sound's device, open for the whole run beside the bell's
    std::string title;
    SDL_Window* view = nullptr; // the inspector's window, opened at its first picture
    bool view_closed = false;   // by the user, or it could not open: never again this run
    ViewSizes view_sizes;       // the sizes its picture takes
};

Window win;

// After a call that talked to the display: once it has gone, nothing of SDL's
// video is called again, and the core hears of it.
bool display_gone(void) {
    if (win.lost || !x11_display_lost()) return win.lost;
    win.lost = true;
    Input lost;
    lost.kind = InputKind::lost_display;
    backend_deliver(lost);
    return true;
}

void deliver(InputKind kind) {
    Input input;
    input.kind = kind;
    backend_deliver(input);
}

void deliver_view_size(int width, int height) {
    Input input;
    input.kind = InputKind::view_resize;
    input.x = width;
    input.y = height;
    backend_deliver(input);
}

void type(uint16_t code) {
    Input key;
    key.kind = InputKind::key;
    key.code = code;
    backend_deliver(key);
}

// Runs call with stderr on /dev/null. The libraries under SDL report there
// that a sound card or a Wayland compositor is missing ("ALSA lib ...",
// "XDG_RUNTIME_DIR is invalid ..."), where only the program's own words
// belong; what matters comes back as SDL's result.
template <typename Call>
auto quietly(Call call) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
    auto result = call();
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    return result;
}

// The picture at the scale asked for; by default at the largest whole scale
// that fits the display, beside the second view where some scale leaves it
// its own width, else the least it shares the display with; shrunk to fit
// where not even the screen's own size does.
void window_size(const BackendOptions& options, int* width, int* height) {
    int picture_width = options.screen_width, picture_height = options.screen_width * 3 / 4;
    int scale = options.scale;
    SDL_Rect usable;
    if (scale == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const int beside_view = options.view.width > 0 ? options.view.width : 0;
        const int beside_least = options.view.width > 0 ? options.view.shared_width : 0;
        const int beside =
            std::min((usable.w - beside_view) / picture_width, usable.h / picture_height);
        const int beside_compact =
            std::min((usable.w - beside_least) / picture_width, usable.h / picture_height);
        scale = beside > 0 ? beside : beside_compact;
        if (scale <= 0) {
            PictureRect fit = letterbox(std::max(usable.w - beside_least, 1), usable.h);
            *width = fit.width, *height = fit.height;
            return;
        }
    }
    scale = std::max(scale, 1);
    *width = picture_width * scale, *height = picture_height * scale;
}

// The largest whole scale whose window fits the display; 0 when the display
// does not tell its size or not even scale 1 fits.
int largest_scale(const BackendOptions& options) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
    int picture_width = options.screen_width, picture_height = options.screen_width * 3 / 4;
    return std::min(usable.w / picture_width, usable.h / picture_height);
}

// For each shown pixel, the screen pixel under its centre.
std::vector<int> nearest(int screen, int shown) {
    std::vector<int> from(static_cast<size_t>(shown));
    for (int n = 0; n < shown; ++n) from[n] = nearest_source(screen, shown, n);
    return from;
}

void lay_out(const SDL_Surface& surface, const Framebuffer& screen) {
    Layout& layout = win.layout;
    if (surface.w == layout.surface_width && surface.h == layout.surface_height &&
        screen.width == layout.screen_width && screen.height == layout.screen_height)
        return;
    PictureRect fit = letterbox(surface.w, surface.h);
    SDL_Rect picture{fit.x, fit.y, fit.width, fit.height};
    std::vector<int> rows = nearest(screen.height, picture.h);
    for (int& row : rows) row *= screen.width;
    layout = Layout{surface.w,      surface.h, screen.width,
                    screen.height,  picture,   nearest(screen.width, picture.w),
                    std::move(rows)};
    win.repaint_all = true;
}

// The smallest part of the screen that holds every pixel differing from what
// the window shows: most frames change only the orbit's trail and the counter.
SDL_Rect changed_part(const Framebuffer& screen) {
    const Framebuffer& shown = win.shown;
    int width = screen.width, height = screen.height;
    if (win.repaint_all || std::memcmp(screen.palette, shown.palette, sizeof screen.palette) != 0)
        return SDL_Rect{0, 0, width, height};
    const uint8_t* now = screen.pixels.data();
    const uint8_t* was = shown.pixels.data();
    int top = height, bottom = 0, left = width, right = 0;
    for (int y = 0; y < height; ++y, now += width, was += width) {
        if (std::memcmp(now, was, static_cast<size_t>(width)) == 0) continue;
        top = std::min(top, y);
        bottom = y + 1;
        int x = 0;
        while (x < left && now[x] == was[x]) ++x;
        left = x;
        x = width;
        while (x > right && now[x - 1] == was[x - 1]) --x;
        right = x;
    }
    return top < bottom ? SDL_Rect{left, top, right - left, bottom - top} : SDL_Rect{};
}

// The picture's pixels that show part of the screen, in picture coordinates.
SDL_Rect shown_part(const SDL_Rect& part) {
    const Layout& layout = win.layout;
    auto first_showing = [](const std::vector<int>& from, int n) {
        return static_cast<int>(std::lower_bound(from.begin(), from.end(), n) - from.begin());
    };
    int left = first_showing(layout.columns, part.x);
    int right = first_showing(layout.columns, part.x + part.w);
    int top = first_showing(layout.rows, part.y * layout.screen_width);
    int bottom = first_showing(layout.rows, (part.y + part.h) * layout.screen_width);
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Draws area (in picture coordinates) in the surface's pixel format. Rows that
// show the same screen row as the one above are copies of it.
template <typename Pixel>
void draw_picture(const Framebuffer& screen, SDL_Surface& surface, const SDL_Rect& area) {
    Pixel colours[16];
    for (int n = 0; n < 16; ++n) {
        uint32_t rgb = screen.palette[n];
        colours[n] = static_cast<Pixel>(
            SDL_MapRGB(surface.format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
    }
    const Layout& layout = win.layout;
    uint8_t* line = static_cast<uint8_t*>(surface.pixels) +
                    (layout.picture.y + area.y) * surface.pitch +
                    (layout.picture.x + area.x) * static_cast<int>(sizeof(Pixel));
    for (int y = area.y; y < area.y + area.h; ++y, line += surface.pitch) {
        Pixel* to = reinterpret_cast<Pixel*>(line);
        if (y > area.y && layout.rows[y] == layout.rows[y - 1]) {
            std::memcpy(to, line - surface.pitch, sizeof(Pixel) * static_cast<size_t>(area.w));
            continue;
        }
        const uint8_t* from = screen.pixels.data() + layout.rows[y];
        for (int x = 0; x < area.w; ++x) to[x] = colours[from[layout.columns[area.x + x]] & 15];
    }
}

// Shows what changed since the last present. The window surface holds 16 or
// 32 bits a pixel; sdl_open checks.
void draw_and_present(const Framebuffer& screen) {
    SDL_Surface* surface = SDL_GetWindowSurface(win.window); // new after a resize
    if (!surface) return;
    if (screen.width <= 0 || screen.height <= 0) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(win.window);
        win.repaint_all = true;
        return;
    }
    lay_out(*surface, screen);
    SDL_Rect area = shown_part(changed_part(screen));
    if (win.repaint_all) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (surface->format->BytesPerPixel == 4) draw_picture<uint32_t>(screen, *surface, area);
    else draw_picture<uint16_t>(screen, *surface, area);
    SDL_Rect changed{win.layout.picture.x + area.x, win.layout.picture.y + area.y, area.w, area.h};
    if (win.repaint_all) SDL_UpdateWindowSurface(win.window);
    else if (area.w > 0 && area.h > 0) SDL_UpdateWindowSurfaceRects(win.window, &changed, 1);
    if (&screen != &win.shown) win.shown = screen;
    win.repaint_all = false;
}

void present(const Framebuffer& screen) {
    // Nothing of a hidden window is seen; it is repainted when uncovered.
    if (SDL_GetWindowFlags(win.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return;
    draw_and_present(screen);
}

void close_audio(void) {
    SDL_CloseAudioDevice(win.audio);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    win.audio = 0;
}

void close_audio_when_idle(void) {
    if (win.audio && backend_clock_ms() >= win.audio_idle_at) close_audio();
}

// The left button at a point of the window: the screen pixel under it, through
// the letterbox and the scale of the last frame shown. Nothing before a frame.
bool pointer(InputKind kind, int window_x, int window_y) {
    const Layout& layout = win.layout;
    if (layout.screen_width <= 0) return false;
    const SDL_Rect& p = layout.picture;
    Input input;
    input.kind = kind;
    surface_to_screen(PictureRect{p.x, p.y, p.w, p.h}, layout.screen_width, layout.screen_height,
                      window_x, window_y, &input.x, &input.y);
    backend_deliver(input);
    return true;
}

bool wheel(const SDL_MouseWheelEvent& event) {
    int steps = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (steps == 0) return false;
    Input input;
    input.kind = InputKind::wheel;
    input.steps = steps;
    backend_deliver(input);
    return true;
}

// The wheel over the inspector's window, which shows its picture unscaled:
// the picture's pixel under the pointer.
bool view_wheel(const SDL_MouseWheelEvent& event) {
    int steps = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (steps == 0) return false;
    Input input;
    input.kind = InputKind::view_zoom;
    SDL_GetMouseState(&input.x, &input.y);
    input.steps = steps;
    backend_deliver(input);
    return true;
}

// The left button over the inspector's window, pressed or held as it moves:
// the picture's pixel under the pointer, for pointing at its parameter plane.
bool view_pointer(InputKind kind, int x, int y) {
    Input input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    backend_deliver(input);
    return true;
}

void close_view(void) {
    SDL_DestroyWindow(win.view);
    win.view = nullptr;
    win.view_closed = true;
}

bool in_view(uint32_t window_id) { return win.view && window_id == SDL_GetWindowID(win.view); }

// The view's own events: closing it is no input, its surface still holds
// what it showed, and a new size is the core's to lay the picture out for.
// True when an input was delivered.
bool handle_view(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: close_view(); break;
    case SDL_WINDOWEVENT_EXPOSED: SDL_UpdateWindowSurface(win.view); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: deliver_view_size(event.data1, event.data2); return true;
    }
    return false;
}

// Handles one event: inputs for the core, or a repaint of what was shown;
// true when an input was delivered. The inspector's window takes keys for the
// program, its wheel zooms its parameter plane and its left button points at it.
bool handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!in_view(event.button.windowID)) break;
        if (event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_LEFT)
            return false;
        return view_pointer(InputKind::view_pointer_down, event.button.x, event.button.y);
    case SDL_MOUSEMOTION:
        if (!in_view(event.motion.windowID)) break;
        if (!(event.motion.state & SDL_BUTTON_LMASK)) return false;
        return view_pointer(InputKind::view_pointer_move, event.motion.x, event.motion.y);
    case SDL_MOUSEWHEEL:
        if (in_view(event.wheel.windowID)) return view_wheel(event.wheel);
        break;
    case SDL_WINDOWEVENT:
        if (!in_view(event.window.windowID)) break;
        return handle_view(event.window);
    }
    switch (event.type) {
    case SDL_QUIT: deliver(InputKind::closed); return true;
    case SDL_SYSWMEVENT:
        if (win.view && x11_view_destroyed(event)) close_view();
        if (!x11_window_destroyed(event)) return false;
        deliver(InputKind::closed);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        return pointer(event.type == SDL_MOUSEBUTTONDOWN ? InputKind::pointer_down
                                                         : InputKind::pointer_up,
                       event.button.x, event.button.y);
    case SDL_MOUSEMOTION:
        if (!(event.motion.state & SDL_BUTTON_LMASK)) return false;
        return pointer(InputKind::pointer_move, event.motion.x, event.motion.y);
    case SDL_MOUSEWHEEL: return wheel(event.wheel);
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: deliver(InputKind::closed); return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            win.repaint_all = true;
            present(win.shown);
            return false;
        }
        return false;
    default: return keymap_feed(win.translator, event, type);
    }
}

// Opened at the first bell, so a run that rings none never touches the sound.
bool open_audio(void) {
    if (quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = bell_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    win.audio = quietly([&] { return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0); });
    if (!win.audio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(win.audio, 0);
    return true;
}

void play_sound(void*, Uint8* stream, int bytes) {
    backend_sound(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

void say_no_sound(void) {
    std::string text = "--sound plays nothing: no audio device (" + std::string(SDL_GetError());
    backend_notice((text + ")").c_str());
}

// A device that will not open leaves the run silent, as the bell does, with
// a word: --sound was asked for.
void open_sound(int rate) {
    if (quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) != 0) return say_no_sound();
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512; // 23 ms at 22,050 a second: a step is heard that soon
    want.callback = play_sound;
    win.sound = quietly([&] { return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0); });
    if (!win.sound) {
        say_no_sound();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(win.sound, 0);
}

void close_sound(void) {
    SDL_CloseAudioDevice(win.sound);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    win.sound = 0;
}

// One PC-speaker beep: a square wave, then silence so beeps stay apart.
std::vector<int16_t> bell_samples(void) {
    int tone = static_cast<int>(bell_tone_seconds * bell_rate);
    int gap = static_cast<int>(bell_gap_seconds * bell_rate);
    int half_period = bell_rate / bell_hertz / 2;
    std::vector<int16_t> samples(tone + gap, 0);
    for (int i = 0; i < tone; ++i)
        samples[i] = (i / half_period) % 2 ? -bell_amplitude : bell_amplitude;
    return samples;
}

// Without a display SDL falls back on drivers that show nothing; only a user
// who asks for one by name gets it.
bool shows_nothing(const char* driver) {
    for (const char* blind : {"offscreen", "dummy", "evdev"})
        if (SDL_strcmp(driver, blind) == 0) return true;
    return false;
}

void sdl_close(void) {
    if (win.view && !win.lost) SDL_DestroyWindow(win.view);
    if (win.audio) close_audio();
    if (win.sound) close_sound();
    // A lost display takes the window with it, and SDL would only try again
    // to talk to it.
    if (!win.lost) {
        if (win.window) SDL_DestroyWindow(win.window);
        SDL_Quit();
    }
    win = Window{};
}

bool sdl_open(const BackendOptions& options, Failure* error) {
    assert(!win.window);
    // Ctrl+C in the terminal stops the program as it does headless, rather
    // than passing for a closed window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    x11_ignore_late_wakeups();
    x11_catch_lost_display();
    if (quietly([] { return SDL_InitSubSystem(SDL_INIT_VIDEO); }) != 0) {
        *error = {FailureKind::display, SDL_GetError()};
        return false;
    }
    if (shows_nothing(SDL_GetCurrentVideoDriver()) && !SDL_getenv("SDL_VIDEODRIVER")) {
        *error = {FailureKind::display, "no display found"};
        SDL_Quit();
        return false;
    }
    // X11 shows the window's pixels through shared memory; left to itself SDL
    // would load a GL driver, tens of megabytes and threads, to show a texture.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A window larger than the display would not open, or cost hundreds of
    // megabytes when it did.
    int largest = largest_scale(options);
    if (largest > 0 && options.scale > largest && !options.fullscreen) {
        *error = {FailureKind::usage,
                  "--scale " + std::to_string(options.scale) +
                      " makes a window larger than the display; the largest that fits is --scale " +
                      std::to_string(largest)};
        SDL_Quit();
        return false;
    }
    int width, height;
    window_size(options, &width, &height);
    uint32_t flags = SDL_WINDOW_RESIZABLE;
    SDL_DisplayMode desktop;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The desktop's size too, for a display that no window manager runs.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) width = desktop.w, height = desktop.h;
    }
    win.window = SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    SDL_Surface* surface = win.window ? SDL_GetWindowSurface(win.window) : nullptr;
    if (!surface || (surface->format->BytesPerPixel != 2 && surface->format->BytesPerPixel != 4)) {
        *error = {FailureKind::display,
                  surface ? "the display has neither 16 nor 32 bits a pixel" : SDL_GetError()};
        sdl_close();
        return false;
    }
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    x11_watch_window(win.window);
    win.title = std::string(options.name) + " inspector";
    win.view_sizes = options.view;
    if (options.sound_rate) open_sound(options.sound_rate);
    return true;
}

// Runs call, which talks to the display, unless the display has gone.
template <typename Call>
void with_display(Call call) {
    if (win.lost) return;
    call();
    display_gone();
}

void sdl_show(const Framebuffer& screen) {
    with_display([&] {
        present(screen);
        close_audio_when_idle();
    });
}

void sdl_poll(void) {
    if (display_gone()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) && !display_gone()) handle(event);
    display_gone();
}

// A wait without a limit, or one that lets the audio device close, is cut
// into spells of this length, so that a lost display is noticed.
constexpr int lost_check_ms = 200;

// How long the next spell of a wait may sleep: to the deadline, and no longer
// than the audio device stays open; -1 once the deadline has passed.
int spell_ms(int timeout_ms, uint64_t deadline) {
    int ms = lost_check_ms;
    if (timeout_ms >= 0) {
        uint64_t now = backend_clock_ms();
        if (now >= deadline) return -1;
        ms = static_cast<int>(deadline - now);
    }
    if (win.audio) {
        uint64_t now = backend_clock_ms();
        int idle = now >= win.audio_idle_at ? 0 : static_cast<int>(win.audio_idle_at - now);
        ms = std::min(ms, idle + 1);
    }
    return ms;
}

bool sdl_wait(int timeout_ms) {
    uint64_t deadline = backend_clock_ms() + static_cast<uint64_t>(std::max(timeout_ms, 0));
    while (!display_gone()) {
        int ms = spell_ms(timeout_ms, deadline);
        if (ms < 0) return false;
        SDL_Event event;
        bool got = SDL_WaitEventTimeout(&event, ms) == 1;
        close_audio_when_idle();
        if (got && !display_gone() && handle(event)) return true;
    }
    return true;
}

void sdl_bell(int count) {
    if (!win.audio && (win.no_audio || !open_audio())) {
        win.no_audio = true;
        return;
    }
    static const std::vector<int16_t> beep = bell_samples();
    uint32_t queued_limit = static_cast<uint32_t>(bell_queue_limit_seconds * bell_rate * 2);
    for (int i = 0; i < count && SDL_GetQueuedAudioSize(win.audio) < queued_limit; ++i)
        SDL_QueueAudio(win.audio, beep.data(), static_cast<uint32_t>(beep.size() * 2));
    uint32_t queued_ms = SDL_GetQueuedAudioSize(win.audio) / 2 * 1000 / bell_rate;
    win.audio_idle_at = backend_clock_ms() + queued_ms + audio_linger_ms;
}

void sdl_set_title(const char* title) {
    with_display([&] { SDL_SetWindowTitle(win.window, title); });
}

// The inspector's window, its picture's size, to the right of the screen's.
// Where the display is too narrow for that, the inspector takes the room
// left beside the screen (the default scale leaves it the least it shares
// the display with), down to the least it lays out, and the height the
// display has: the core lays the picture out again for that size. The
// screen's window moves left as far as the two need to be seen whole side
// by side, but no further than the display's edge. The inspector never
// covers it: where not even its least fits (a --scale that leaves no room),
// it goes on past the display's edge. Where the inspector is taller than
// the room below the screen's top, both move up as far as it needs, tops
// level. False when the window would not open; *resized when it opened at
// another size than the picture's.
bool open_view(const RgbImage& view, bool* resized) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(win.window, &x, &y);
    SDL_GetWindowSize(win.window, &width, &height);
    int left = x + width;
    int view_width = view.width, view_height = view.height;
    SDL_Rect usable;
    const bool fullscreen = SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN;
    if (!fullscreen && SDL_GetDisplayUsableBounds(
                           std::max(SDL_GetWindowDisplayIndex(win.window), 0), &usable) == 0) {
        const ViewSizes& sizes = win.view_sizes;
        view_width =
            std::clamp(usable.w - width, std::min(sizes.least_width, view.width), view.width);
        view_height = std::clamp(usable.h, std::min(sizes.least_height, view.height), view.height);
        const int right = usable.x + usable.w, bottom = usable.y + usable.h;
        const int moved_x =
            left + view_width > right ? std::max(usable.x, right - width - view_width) : x;
        const int moved_y = y + view_height > bottom ? std::max(usable.y, bottom - view_height) : y;
        if (moved_x != x || moved_y != y) {
            x = moved_x;
            y = moved_y;
            SDL_SetWindowPosition(win.window, x, y);
            left = x + width;
        }
    }
    win.view =
        SDL_CreateWindow(win.title.c_str(), left, y, view_width, view_height, SDL_WINDOW_RESIZABLE);
    if (!win.view) return false;
    x11_watch_view(win.view);
    const ViewSizes& sizes = win.view_sizes;
    if (sizes.least_width > 0) {
        SDL_SetWindowMinimumSize(win.view, std::min(sizes.least_width, view_width),
                                 std::min(sizes.least_height, view_height));
        SDL_SetWindowMaximumSize(win.view, sizes.most_width, sizes.most_height);
    }
    *resized = view_width != view.width || view_height != view.height;
    if (*resized) deliver_view_size(view_width, view_height);
    return true;
}

// Copies part of the picture into the view's surface; SDL's RGB888 is
// 0xRRGGBB in 32 bits, the picture's own layout.
void copy_view_part(const RgbImage& view, SDL_Surface& surface, SDL_Rect part) {
    SDL_Rect whole{0, 0, std::min(view.width, surface.w), std::min(view.height, surface.h)};
    if (!SDL_IntersectRect(&part, &whole, &part)) return;
    const int bytes = surface.format->BytesPerPixel;
    SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_RGB888,
                      &view.pixels[static_cast<size_t>(part.y) * view.width + part.x],
                      view.width * 4, surface.format->format,
                      static_cast<uint8_t*>(surface.pixels) + part.y * surface.pitch +
                          part.x * bytes,
                      surface.pitch);
}

// Black where the window is larger than the picture (a window manager that
// sized it past the sizes the picture takes).
void fill_beyond(const RgbImage& view, SDL_Surface& surface) {
    const uint32_t black = SDL_MapRGB(surface.format, 0, 0, 0);
    SDL_Rect right{view.width, 0, surface.w - view.width, surface.h};
    SDL_Rect below{0, view.height, surface.w, surface.h - view.height};
    if (right.w > 0) SDL_FillRect(&surface, &right, black);
    if (below.h > 0) SDL_FillRect(&surface, &below, black);
}

void show_view_parts(const RgbImage& view, const RgbClip* changed, int count) {
    const bool opened = !win.view;
    bool resized = false;
    if (opened && !open_view(view, &resized)) {
        win.view_closed = true;
        return;
    }
    // the next picture is the one laid out for the window
    if (resized) return;
    if (SDL_GetWindowFlags(win.view) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return;
    SDL_Surface* surface = SDL_GetWindowSurface(win.view);
    if (!surface) return;
    if (opened || count == 0) {
        fill_beyond(view, *surface);
        copy_view_part(view, *surface, SDL_Rect{0, 0, view.width, view.height});
        SDL_UpdateWindowSurface(win.view);
        return;
    }
    std::vector<SDL_Rect> parts;
    for (int n = 0; n < count; ++n) {
        const SDL_Rect part{changed[n].x, changed[n].y, changed[n].width, changed[n].height};
        if (part.w <= 0 || part.h <= 0) continue;
        copy_view_part(view, *surface, part);
        parts.push_back(part);
    }
    if (!parts.empty())
        SDL_UpdateWindowSurfaceRects(win.view, parts.data(), static_cast<int>(parts.size()));
}

bool sdl_show_view(const RgbImage& view, const RgbClip* changed, int count) {
    if (win.view_closed) return false;
    with_display([&] { show_view_parts(view, changed, count); });
    return !win.lost && !win.view_closed;
}

} // namespace

constexpr Backend sdl_backend = [] {
    Backend backend;
    backend.name = "sdl";
    backend.live = true;
    backend.open = sdl_open;
    backend.show = sdl_show;
    backend.poll = sdl_poll;
    backend.wait = sdl_wait;
    backend.bell = sdl_bell;
    backend.set_title = sdl_set_title;
    backend.close = sdl_close;
    backend.show_view = sdl_show_view;
    return backend;
}();
