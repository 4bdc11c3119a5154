// The browser backend: the screen on the page's canvas, the inspector on a
// second one, the keys and the pointer from the screen's events, the bell
// through WebAudio. The page's half lives in web/backend.js
// (Module.velmiran); its event handlers deliver each input to the core's queue
// as it comes, so a poll never leaves WebAssembly. Waiting and yielding
// suspend the program (ASYNCIFY) and hand the browser its turn.
#include "backend.h"

#include <emscripten.h>

#include <cmath>
#include <string>

#include "browser_keymap.h"
#include "framebuffer.h"
#include "rgb_pixels.h"

namespace {

struct Shown {
    int width = 0, height = 0;
};

Shown shown;
ViewSizes view_sizes; // the page's inspector, as the run opened
bool came = false;    // an input was delivered since the wait began

// The title changes with every mode switch, thousands of times in a long key
// script: each change costs the page a round to the browser's own window, so
// it is set once a frame shows it or the program waits.
std::string title_to_set;
bool title_changed = false;

void deliver(const Input& input) {
    came = true;
    backend_deliver(input);
}

EM_JS(bool, js_open, (const char* title), { return Module.velmiran.open(UTF8ToString(title)); });

EM_JS(void, js_show, (const uint8_t* pixels, int width, int height, const uint32_t* palette),
      { Module.velmiran.show(pixels, width, height, palette); });

// Resolves once the browser has had its turn: events handled, the canvas
// painted.
EM_ASYNC_JS(void, js_yield, (void), { await Module.velmiran.yieldToBrowser(); });

EM_ASYNC_JS(void, js_wait, (int timeout_ms), { await Module.velmiran.waitForInput(timeout_ms); });

EM_JS(void, js_bell, (int count), { Module.velmiran.bell(count); });

EM_JS(void, js_set_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, js_close, (void), { Module.velmiran.close(); });

EM_JS(bool, js_show_view,
      (const uint32_t* pixels, int width, int height, const RgbClip* parts, int count),
      { return Module.velmiran.showView(pixels, width, height, parts, count); });

void set_changed_title(void) {
    if (!title_changed) return;
    title_changed = false;
    js_set_title(title_to_set.c_str());
}

bool browser_open(const BackendOptions& options, Failure* error) {
    shown = Shown{};
    title_changed = false;
    view_sizes = options.view;
    if (js_open(options.title)) return true;
    *error = {FailureKind::display, "the page has no canvas"};
    return false;
}

// The core shows a frame about 60 times a second; each is also the program's
// pause for the browser to paint it and to deliver the keys.
void browser_show(const Framebuffer& screen) {
    shown.width = screen.width;
    shown.height = screen.height;
    js_show(screen.pixels.data(), screen.width, screen.height, screen.palette);
    set_changed_title();
    js_yield();
}

// The page's handlers have delivered everything already.
void browser_poll(void) {}

bool browser_wait(int timeout_ms) {
    set_changed_title();
    came = false;
    js_wait(timeout_ms);
    return came;
}

void browser_bell(int count) { js_bell(count); }

void browser_set_title(const char* title) {
    title_to_set = title;
    title_changed = true;
}

void browser_close(void) {
    set_changed_title();
    js_close();
}

// The inspector on the page's second canvas, which the page shows beside the
// screen; the page converts the parts that changed.
bool browser_show_view(const RgbImage& view, const RgbClip* changed, int count) {
    return js_show_view(view.pixels.data(), view.width, view.height, changed, count);
}

// The pointer's place on the canvas, in CSS pixels of a canvas shown at
// width x height, as a screen pixel. Measured in sixteenths of a CSS pixel:
// a screen shown smaller than its pixels has several to a CSS pixel, and a
// finger on a phone is placed to a third of one.
void pointer_at(double x, double y, double width, double height, Input* input) {
    constexpr double fine = 16;
    PictureRect picture = {0, 0, static_cast<int>(width * fine), static_cast<int>(height * fine)};
    surface_to_screen(picture, shown.width, shown.height, static_cast<int>(std::floor(x * fine)),
                      static_cast<int>(std::floor(y * fine)), &input->x, &input->y);
}

} // namespace

constexpr Backend browser_backend = [] {
    Backend backend;
    backend.name = "browser";
    backend.live = true;
    backend.open = browser_open;
    backend.show = browser_show;
    backend.poll = browser_poll;
    backend.wait = browser_wait;
    backend.bell = browser_bell;
    backend.set_title = browser_set_title;
    backend.close = browser_close;
    backend.show_view = browser_show_view;
    return backend;
}();

// The page's event handlers call these; each returns whether the event was
// the program's (then the page keeps the browser from acting on it too).
extern "C" {

EMSCRIPTEN_KEEPALIVE int velmiran_key(const char* key, const char* code, unsigned modifiers) {
    Input input;
    input.kind = InputKind::key;
    if (!browser_keymap(key, code, modifiers, &input.code)) return 0;
    deliver(input);
    return 1;
}

// kind: 0 down, 1 move, 2 up.
EMSCRIPTEN_KEEPALIVE int velmiran_pointer(int kind, double x, double y, double width,
                                          double height) {
    if (shown.width == 0 || width <= 0 || height <= 0) return 0;
    static const InputKind kinds[] = {InputKind::pointer_down, InputKind::pointer_move,
                                      InputKind::pointer_up};
    if (kind < 0 || kind > 2) return 0;
    Input input;
    input.kind = kinds[kind];
    pointer_at(x, y, width, height, &input);
    deliver(input);
    return 1;
}

// The page's c field: c typed exactly, as the key script's c:RE,IM.
EMSCRIPTEN_KEEPALIVE int velmiran_set_c(double re, double im) {
    Input input;
    input.kind = InputKind::set_c;
    input.re = re + 0.0; // -0 would show on the status line as "-0.00000000"
    input.im = im + 0.0;
    deliver(input);
    return 1;
}

// The page's pace control: steps a second, 0 for full speed.
EMSCRIPTEN_KEEPALIVE int velmiran_pace(int rate) {
    Input input;
    input.kind = InputKind::pace;
    input.steps = rate;
    deliver(input);
    return 1;
}

// The page ends the run to start it again in another way (another adapter,
// the inspector), as a closed window ends it.
EMSCRIPTEN_KEEPALIVE int velmiran_close(void) {
    Input input;
    input.kind = InputKind::closed;
    deliver(input);
    return 1;
}

EMSCRIPTEN_KEEPALIVE int velmiran_wheel(int steps) {
    if (steps == 0) return 0;
    Input input;
    input.kind = InputKind::wheel;
    input.steps = steps;
    deliver(input);
    return 1;
}

// A press (kind 0) or a move with it held (1) at the inspector's picture
// pixel (x, y): on its parameter plane, c to the point under it.
EMSCRIPTEN_KEEPALIVE int velmiran_view_pointer(int kind, int x, int y) {
    Input input;
    input.kind = kind == 0 ? InputKind::view_pointer_down : InputKind::view_pointer_move;
    input.x = x;
    input.y = y;
    deliver(input);
    return 1;
}

// The page's To the centre: c to the centre of its component.
EMSCRIPTEN_KEEPALIVE int velmiran_view_centre(void) {
    Input input;
    input.kind = InputKind::view_centre;
    deliver(input);
    return 1;
}

// The inspector's zoom: steps factors of the square root of 2 (> 0: in) at
// its picture's pixel (x, y); x < 0: anywhere (the page's buttons).
EMSCRIPTEN_KEEPALIVE int velmiran_view_zoom(int steps, int x, int y) {
    if (steps == 0) return 0;
    Input input;
    input.kind = InputKind::view_zoom;
    input.steps = steps;
    input.x = x;
    input.y = y;
    deliver(input);
    return 1;
}

// The page asks for the inspector's picture at width x height, which the
// next frame shows, laid out for that size exactly as --inspector-size lays
// out the PNG. The page calls
//     Module.velmiran.setViewSize(width, height)
// (web/backend.js), which calls Module._velmiran_view_size(width, height),
// the same as Module.ccall('velmiran_view_size', 'number', ['number',
// 'number'], [width, height]). 1 when the size is taken; 0 without an
// inspector, or for a size it does not lay out (below 360 x 720, above
// 4096 x 4096).
EMSCRIPTEN_KEEPALIVE int velmiran_view_size(int width, int height) {
    const ViewSizes& v = view_sizes;
    if (v.width == 0 || width < v.least_width || height < v.least_height || width > v.most_width ||
        height > v.most_height)
        return 0;
    Input input;
    input.kind = InputKind::view_resize;
    input.x = width;
    input.y = height;
    deliver(input);
    return 1;
}

} // extern "C"
