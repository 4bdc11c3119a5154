#include "window.h"

#include "graphics.h"
#include "keymap.h"
#include "platform.h"
#include "x11_errors.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int vga_width = 640, vga_height = 480;
// The clock is read only every this many polls: in automatic mode the
// program polls millions of times a second.
constexpr int polls_per_clock_read = 16;
// Frames come 60 times a second, spaced so that presenting takes at most a
// twentieth of the time, but at least ten times a second.
constexpr double frame_seconds = 1.0 / 60;
constexpr uint64_t work_to_wait_ratio = 19;
constexpr double slowest_frame_seconds = 0.1;

constexpr int bell_rate = 22050;
constexpr int bell_hertz = 880;
constexpr double bell_tone_seconds = 0.1, bell_gap_seconds = 0.06;
constexpr int16_t bell_amplitude = 6000;
constexpr double bell_queue_limit_seconds = 1.0;
// The audio device stays open this long after the last bell, then is closed
// so that an idle program wakes no audio thread.
constexpr uint32_t audio_linger_ms = 1000;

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
    uint64_t next_frame = 0;
    int polls_left = polls_per_clock_read;
    bool closed = false;
    KeyTranslator translator;
    KeyRing keys;
    SDL_AudioDeviceID audio = 0;
    bool no_audio = false;      // opening the audio device failed: stay silent
    uint32_t audio_idle_at = 0; // SDL_GetTicks() when the last bell has sounded
};

Window win;

int largest_scale(void) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / vga_width, usable.h / vga_height));
}

uint64_t seconds_to_ticks(double seconds) {
    return static_cast<uint64_t>(seconds * static_cast<double>(SDL_GetPerformanceFrequency()));
}

// Every screen mode filled a 4:3 monitor: the largest 4:3 rectangle that fits
// the window, centred.
SDL_Rect letterbox(int width, int height) {
    int fit_width = std::min(width, height * 4 / 3);
    int fit_height = std::min(height, fit_width * 3 / 4);
    fit_width = std::min(fit_width, fit_height * 4 / 3);
    return SDL_Rect{(width - fit_width) / 2, (height - fit_height) / 2, fit_width, fit_height};
}

// Stretching screen pixels to shown: for each shown pixel, the screen pixel
// under its centre.
std::vector<int> nearest(int screen, int shown) {
    std::vector<int> from(static_cast<size_t>(shown));
    for (int n = 0; n < shown; ++n)
        from[n] = static_cast<int>((2 * int64_t{n} + 1) * screen / (2 * int64_t{shown}));
    return from;
}

void lay_out(const SDL_Surface& surface, const Framebuffer& screen) {
    Layout& layout = win.layout;
    if (surface.w == layout.surface_width && surface.h == layout.surface_height &&
        screen.width == layout.screen_width && screen.height == layout.screen_height)
        return;
    SDL_Rect picture = letterbox(surface.w, surface.h);
    std::vector<int> rows = nearest(screen.height, picture.h);
    for (int& row : rows) row *= screen.width;
    layout = Layout{surface.w, surface.h, screen.width, screen.height, picture,
                    nearest(screen.width, picture.w), std::move(rows)};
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
        colours[n] = static_cast<Pixel>(SDL_MapRGB(surface.format, rgb >> 16 & 0xFF,
                                                   rgb >> 8 & 0xFF, rgb & 0xFF));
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
// 32 bits a pixel; window_open checks.
void draw_and_present(void) {
    SDL_Surface* surface = SDL_GetWindowSurface(win.window); // new after a resize
    if (!surface) return;
    const Framebuffer* screen = graph_screen();
    if (!screen || screen->width <= 0 || screen->height <= 0) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(win.window);
        win.repaint_all = true;
        return;
    }
    lay_out(*surface, *screen);
    SDL_Rect area = shown_part(changed_part(*screen));
    if (win.repaint_all) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (surface->format->BytesPerPixel == 4) draw_picture<uint32_t>(*screen, *surface, area);
    else draw_picture<uint16_t>(*screen, *surface, area);
    SDL_Rect changed{win.layout.picture.x + area.x, win.layout.picture.y + area.y, area.w, area.h};
    if (win.repaint_all) SDL_UpdateWindowSurface(win.window);
    else if (area.w > 0 && area.h > 0) SDL_UpdateWindowSurfaceRects(win.window, &changed, 1);
    win.shown = *screen;
    win.repaint_all = false;
}

// From the end of a present that took took ticks to the next present.
uint64_t wait_after_present(uint64_t took) {
    return std::min(std::max(took * work_to_wait_ratio, seconds_to_ticks(frame_seconds)),
                    seconds_to_ticks(slowest_frame_seconds));
}

void present(void) {
    // Nothing of a hidden window is seen; it is repainted when uncovered.
    if (SDL_GetWindowFlags(win.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
        win.next_frame = SDL_GetPerformanceCounter() + seconds_to_ticks(frame_seconds);
        return;
    }
    uint64_t start = SDL_GetPerformanceCounter();
    draw_and_present();
    uint64_t end = SDL_GetPerformanceCounter();
    win.next_frame = end + wait_after_present(end - start);
}

void close_audio(void) {
    SDL_CloseAudioDevice(win.audio);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    win.audio = 0;
}

void close_audio_when_idle(void) {
    if (win.audio && SDL_TICKS_PASSED(SDL_GetTicks(), win.audio_idle_at)) close_audio();
}

// Handles one event; true when the screen must be shown again.
bool handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: win.closed = true; return false;
    case SDL_WINDOWEVENT: {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) win.closed = true;
        bool again = event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
        win.repaint_all = win.repaint_all || again;
        return again;
    }
    default: keymap_feed(win.translator, event, win.keys); return false;
    }
}

void end_if_closed(void) {
    if (win.closed) throw RunEnded{};
}

void frame(void) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    end_if_closed();
    present();
    close_audio_when_idle();
}

void frame_if_due(void) {
    if (SDL_GetPerformanceCounter() >= win.next_frame) frame();
}

// Sleeps until an event comes, or until the audio device can be closed.
bool wait_event(SDL_Event* event) {
    if (!win.audio) return SDL_WaitEvent(event) == 1;
    uint32_t now = SDL_GetTicks();
    int ms = SDL_TICKS_PASSED(now, win.audio_idle_at) ? 0 : static_cast<int>(win.audio_idle_at - now);
    bool got = SDL_WaitEventTimeout(event, ms + 1) == 1;
    close_audio_when_idle();
    return got;
}

bool open_audio(void) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = bell_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    win.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!win.audio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(win.audio, 0);
    return true;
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

} // namespace

bool window_open(const WindowOptions& options, std::string* error) {
    assert(!win.window);
    // Ctrl+C in the terminal stops the program as it does headless, rather
    // than passing for a closed window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    x11_ignore_late_wakeups();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    if (shows_nothing(SDL_GetCurrentVideoDriver()) && !SDL_getenv("SDL_VIDEODRIVER")) {
        *error = "no display found";
        SDL_Quit();
        return false;
    }
    // X11 shows the window's pixels through shared memory; left to itself SDL
    // would load a GL driver, tens of megabytes and threads, to show a texture.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int scale = options.scale > 0 ? options.scale : largest_scale();
    int width = vga_width * scale, height = vga_height * scale;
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
        *error = surface ? "the display has neither 16 nor 32 bits a pixel" : SDL_GetError();
        window_close();
        return false;
    }
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    present();
    return true;
}

void window_close(void) {
    if (win.audio) close_audio();
    if (win.window) SDL_DestroyWindow(win.window);
    SDL_Quit();
    win = Window{};
}

void window_tick(void) {
    if (--win.polls_left > 0) return;
    win.polls_left = polls_per_clock_read;
    frame_if_due();
}

bool window_key_waiting(void) {
    window_tick();
    return win.keys.count > 0;
}

uint16_t window_read_key(void) {
    if (win.keys.count > 0) frame_if_due();
    else frame();
    while (win.keys.count == 0) {
        SDL_Event event;
        if (wait_event(&event) && handle(event)) present();
        end_if_closed();
    }
    return keyring_pop(win.keys);
}

void window_bell(int count) {
    if (!win.audio && (win.no_audio || !open_audio())) {
        win.no_audio = true;
        return;
    }
    static const std::vector<int16_t> beep = bell_samples();
    uint32_t queued_limit = static_cast<uint32_t>(bell_queue_limit_seconds * bell_rate * 2);
    for (int i = 0; i < count && SDL_GetQueuedAudioSize(win.audio) < queued_limit; ++i)
        SDL_QueueAudio(win.audio, beep.data(), static_cast<uint32_t>(beep.size() * 2));
    uint32_t queued_ms = SDL_GetQueuedAudioSize(win.audio) / 2 * 1000 / bell_rate;
    win.audio_idle_at = SDL_GetTicks() + queued_ms + audio_linger_ms;
}
