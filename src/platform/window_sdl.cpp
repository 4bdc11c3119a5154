#include "window.h"

#include "graphics.h"
#include "keymap.h"
#include "platform.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

namespace {

constexpr int vga_width = 640, vga_height = 480;
// The clock is read only every this many polls: in automatic mode the
// program polls millions of times a second.
constexpr int polls_per_clock_read = 16;
// Where presents wait for the display's refresh, frames are presented this
// long before a refresh is due, so that a present waits no longer.
constexpr double present_margin_seconds = 0.001;
// Frames are spaced so that presenting (slow where rendering is done in
// software) takes at most a twentieth of the time, but come at least ten
// times a second.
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

// How presents are spaced, in performance-counter ticks.
struct Pacing {
    bool waits_for_refresh = false; // a present waits for the display's refresh
    uint64_t period = 0;            // of the refresh, else a sixtieth of a second
    uint64_t fewest_periods = 1;    // between presents: about a sixtieth of a second
    uint64_t margin = 0;
    uint64_t slowest = 0;
};

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_width = 0, texture_height = 0;
    Pacing pacing;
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

int refresh_hertz(void) {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(win.window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

bool make_texture(int width, int height) {
    if (win.texture) SDL_DestroyTexture(win.texture);
    win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, width, height);
    win.texture_width = win.texture ? width : 0;
    win.texture_height = win.texture ? height : 0;
    return win.texture != nullptr;
}

void copy_pixels(const Framebuffer& screen) {
    void* locked;
    int pitch;
    if (SDL_LockTexture(win.texture, nullptr, &locked, &pitch) != 0) return;
    uint32_t argb[16];
    for (int n = 0; n < 16; ++n) argb[n] = 0xFF000000u | screen.palette[n];
    const uint8_t* from = screen.pixels.data();
    for (int y = 0; y < screen.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked) + y * pitch);
        for (int x = 0; x < screen.width; ++x) row[x] = argb[from[x] & 15];
        from += screen.width;
    }
    SDL_UnlockTexture(win.texture);
}

// Every screen mode filled a 4:3 monitor: the largest 4:3 rectangle that fits
// the window, centred.
SDL_Rect letterbox(void) {
    int width, height;
    SDL_GetRendererOutputSize(win.renderer, &width, &height);
    int fit_width = std::min(width, height * 4 / 3);
    int fit_height = std::min(height, fit_width * 3 / 4);
    fit_width = std::min(fit_width, fit_height * 4 / 3);
    return SDL_Rect{(width - fit_width) / 2, (height - fit_height) / 2, fit_width, fit_height};
}

void draw_and_present(void) {
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    const Framebuffer* screen = graph_screen();
    if (screen && screen->width > 0 && screen->height > 0) {
        bool sized = screen->width == win.texture_width && screen->height == win.texture_height;
        if (sized || make_texture(screen->width, screen->height)) {
            copy_pixels(*screen);
            SDL_Rect shown = letterbox();
            SDL_RenderCopy(win.renderer, win.texture, nullptr, &shown);
        }
    }
    SDL_RenderPresent(win.renderer);
}

// From the end of a present that took took ticks to the next present.
uint64_t wait_after_present(uint64_t took) {
    const Pacing& pacing = win.pacing;
    if (!pacing.waits_for_refresh)
        return std::min(std::max(took * work_to_wait_ratio, pacing.period), pacing.slowest);
    uint64_t work = took > pacing.margin ? took - pacing.margin : 0;
    uint64_t periods = (work * work_to_wait_ratio + pacing.period - 1) / pacing.period;
    periods = std::min(std::max(periods, pacing.fewest_periods),
                       std::max<uint64_t>(1, pacing.slowest / pacing.period));
    return periods * pacing.period - pacing.margin;
}

void present(void) {
    // Some drivers block a present to a hidden window until it shows again.
    if (SDL_GetWindowFlags(win.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
        win.next_frame = SDL_GetPerformanceCounter() + win.pacing.period;
        return;
    }
    uint64_t start = SDL_GetPerformanceCounter();
    draw_and_present();
    uint64_t end = SDL_GetPerformanceCounter();
    win.next_frame = end + wait_after_present(end - start);
}

// Presents that wait for the refresh take about a refresh period each when
// made back to back; presents that do not are far quicker.
bool presents_wait_for_refresh(int hertz) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(win.renderer, &info) != 0 || !(info.flags & SDL_RENDERER_PRESENTVSYNC))
        return false;
    constexpr int trials = 3;
    draw_and_present();
    uint64_t start = SDL_GetPerformanceCounter();
    for (int i = 0; i < trials; ++i) draw_and_present();
    uint64_t took = SDL_GetPerformanceCounter() - start;
    return took >= seconds_to_ticks(0.6 * trials / hertz);
}

void choose_pacing(void) {
    int hertz = refresh_hertz();
    Pacing& pacing = win.pacing;
    pacing.waits_for_refresh = presents_wait_for_refresh(hertz);
    pacing.slowest = seconds_to_ticks(slowest_frame_seconds);
    if (pacing.waits_for_refresh) {
        pacing.period = seconds_to_ticks(1.0 / hertz);
        pacing.fewest_periods = static_cast<uint64_t>(std::max(1, hertz / 60));
        pacing.margin = seconds_to_ticks(present_margin_seconds);
    } else {
        pacing.period = seconds_to_ticks(1.0 / 60);
    }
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
    case SDL_RENDER_DEVICE_RESET: win.texture_width = 0; return true; // the texture is lost
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) win.closed = true;
        return event.window.event == SDL_WINDOWEVENT_EXPOSED ||
               event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Ctrl+C in the terminal stops the program as it does headless, rather
    // than passing for a closed window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    if (shows_nothing(SDL_GetCurrentVideoDriver()) && !SDL_getenv("SDL_VIDEODRIVER")) {
        *error = "no display found";
        SDL_Quit();
        return false;
    }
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
    if (win.window) win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (win.window && !win.renderer) win.renderer = SDL_CreateRenderer(win.window, -1, 0);
    if (!win.renderer) {
        *error = SDL_GetError();
        window_close();
        return false;
    }
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    choose_pacing();
    present();
    return true;
}

void window_close(void) {
    if (win.audio) close_audio();
    if (win.texture) SDL_DestroyTexture(win.texture);
    if (win.renderer) SDL_DestroyRenderer(win.renderer);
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
