// The interface between the platform core and one backend: the guide for
// writing the next one. A backend shows the screen and delivers input; the
// core (platform.cpp) owns everything else: options, key scripts, outputs,
// the input queue, the clock, the frame clock, the pace, and the end of the run.
//
// Adding a backend:
//   1. A folder, backends/<name>/, holding backend_<name>.cpp, which defines
//      one `constexpr Backend <name>_backend`, filled by name (below), and
//      the helpers only it uses (a key map, a display's error handling).
//   2. Its `extern const Backend <name>_backend;` line with the others below.
//   3. A CMakeLists.txt there making it a library of its own (platform_sdl,
//      platform_browser) that links backend, pixels and pckeys, and the core
//      only at link time (INTERFACE $<LINK_ONLY:platform>), and its
//      add_subdirectory line in backends/CMakeLists.txt, under the option or
//      build that has it.
//   4. The program's entry hands it to the core (ProgramInfo::display).
// Nothing outside the folder includes its files, and its state lives there,
// in its own variables. It may include its own libraries (SDL, X11,
// emscripten); the core and the program never do. The headless backend is
// built into the core.
//
// What a backend may assume:
// - The calls come from one thread, in the order open, then any of show,
//   poll, wait, bell, set_title, show_view, then close. close is called once
//   after a successful open, also when the run ends by a signal or an
//   exception.
// - The screen passed to show is the program's framebuffer: indexed pixels
//   and a 16-entry palette. Its size may change between calls (CGA reopens
//   graphics in another mode); the letterbox helpers below lay it out. It is
//   0 x 0 until the program opens graphics: show black then.
// - show is called from the core's frame seam (platform.cpp), which also
//   tells the frame listeners (platform_on_frame), and once more at the end of
//   a live run, with the final screen.
// - poll is called from the core's frame(), once before each frame is shown:
//   about 60 times a second when live.
// - An input delivered from inside poll or wait may come straight back as a
//   call: a wheel's notch changes the pace, and the title with it, so
//   set_title can be called from inside poll or wait.
// - Timing of its own (how long a wait may still sleep) reads the core's
//   clock, backend_clock_ms, not a clock of the display library's.
//
// What a backend must never do:
// - draw into the framebuffer, or call the graphics layer;
// - decide when a frame is due: it shows a frame when show is called, and
//   only then (apart from repainting what it already showed after an expose);
// - keep input of its own: each input goes to backend_deliver as it comes;
// - exit the process, print anything, or throw: failures are returned, and a
//   lost display is delivered as InputKind::lost_display;
// - translate keys into anything but PC key codes (src/keys/pckeys.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "failure.h"

struct Framebuffer;
struct RgbImage;
struct RgbClip;

// The second view's picture (the inspector's): its size as it opens, and the
// sizes it lays itself out for when its view is resized (InputKind::view_resize).
struct ViewSizes {
    int width = 0, height = 0; // 0: no second view
    int least_width = 0, least_height = 0;
    // The least width it opens at beside the screen where the display is
    // short of room: a form still comfortable to read.
    int shared_width = 0;
    int most_width = 0, most_height = 0;
};

struct BackendOptions {
    const char* name = "velmiran"; // the program's: its second view is "NAME inspector"
    const char* title = "velmiran";
    // The width of the screen the program will open. The picture is 4:3, scale
    // times as wide: 1024 x 768 at 1 for 1024 x 768, 320 x 240 for 320 x 200.
    int screen_width = 640;
    int scale = 0; // 0: the largest whole scale that fits the display
    // The second view that will open beside the screen, which the default
    // scale leaves room for.
    ViewSizes view;
    bool fullscreen = false;
    // --sound: the orbit's sound to play at this many samples a second (16-bit
    // mono), pulled through backend_sound; 0: none.
    int sound_rate = 0;
};

enum class InputKind : uint8_t {
    none,         // nothing came
    key,          // a key press or a typed character: code holds the PC key code
    pointer_down, // the left button went down at x, y (screen pixels)
    pointer_move, // the pointer moved to x, y with the left button held
    pointer_up,   // the left button came up at x, y
    wheel,        // the wheel turned: steps > 0 away from the user
    set_c,        // c typed as re + im i (the page's c field): the program moves c there
    pace,         // a pace control: steps holds automatic mode's steps a second, 0 full speed
    view_zoom,    // zoom the view's picture at its pixel x, y (x < 0: anywhere): steps > 0 in,
                  // each by a factor of the square root of 2 (a wheel's notch over the view)
    view_resize,  // the view is now x wide and y high (its window resized, the page's ask)
    view_zoom_to, // zoom it to steps such factors from where it started (a key script's zoom:N)
    view_centre,  // "To the centre": c to the centre of its component, as a typed c
    view_pointer_down, // the left button went down at the view's pixel x, y
    view_pointer_move, // the pointer moved to the view's pixel x, y with the left button held
    closed,            // the user closed the window: the run ends, status 0
    lost_display,      // the display went away: the run ends, status 1
};

struct Input {
    InputKind kind = InputKind::none;
    uint16_t code = 0;     // key
    int x = 0, y = 0;      // pointer: the screen pixel under the pointer, may lie off the screen
    int steps = 0;         // wheel, pace, view_zoom, view_zoom_to; set_c: 1 from a drag
    double re = 0, im = 0; // set_c
};

// Each backend fills its table member by member, by name, in a function
// (see backends/headless), so that two members of one type (poll and close)
// cannot be swapped unseen; the members it leaves out stay null. (C++20's
// designated initialisers would say the same in the declaration, but the
// project stays C++17: emscripten's and the toolchains' C++20 would bring
// volatile compound assignments and other changes into every file for the
// sake of one kind of line.)
struct Backend {
    const char* name = ""; // as --help and messages spell it: "headless", "sdl", ...

    // True where a user watches and types: frames come on the wall clock, and
    // the keyboard takes over when the key script ends. False (headless): a
    // frame per key call, and the run ends with the script.
    bool live = false;

    // Opens the display. False with *error set when it cannot; then no other
    // call follows. Of kind display ("no display found"), the core reports it
    // as no window, with status 1; of kind usage, it blames an option ("--scale
    // 5 ..."), and the core reports it alone, with status 2.
    bool (*open)(const BackendOptions& options, Failure* error) = nullptr;

    // Shows screen now, scaled into a 4:3 picture with nearest-neighbour
    // sampling and letterboxed. Called by the core's frame clock, about 60
    // times a second when live and once a key call headless. The core times
    // this call: the next frame waits 19 times what it took, at least 1/60 s
    // and at most 1/10 s, so a show slower than about 5 ms takes more than a
    // twentieth of the time (a 10 ms show, a frame every 110 ms). Keep other
    // work out.
    void (*show)(const Framebuffer& screen) = nullptr;

    // Delivers every input that is ready, without waiting. Called from the
    // core's frame(), before each frame: about 60 times a second when live,
    // and at once when the program asks for a key none waits for. After
    // closed or lost_display the core asks for no more input.
    void (*poll)(void) = nullptr;

    // Sleeps until it has delivered an input or timeout_ms pass (-1: no
    // limit); true when an input came. A backend without a user (headless)
    // delivers InputKind::closed at once when timeout_ms is -1, as no input
    // will ever come, and returns false at once from a timeout: a headless run
    // never sleeps. While it waits a backend repaints what it last showed when
    // uncovered.
    bool (*wait)(int timeout_ms) = nullptr;

    // count short beeps; silent where there is no sound.
    void (*bell)(int count) = nullptr;

    // The window's title, when the program's state changes, also from inside
    // poll or wait (a wheel's notch); may be null.
    void (*set_title)(const char* title) = nullptr;

    void (*close)(void) = nullptr;

    // Shows a second picture, the inspector's, in a view of its own beside
    // the screen (a second window, a second canvas), opened at the first
    // call; called by the view the core drives (view.h), at the frame seam
    // after show, or while the program waits, when the picture changed.
    // The view shows the picture unscaled. Where the backend gives it another
    // size (the display has less room, the user resized it), within the
    // sizes BackendOptions::view lists, it delivers view_resize, and the
    // pictures that follow have that size. changed lists the parts that
    // differ from the last call (count 0: all of it, as at the first call);
    // the rest is as shown before. False once the user has closed the view
    // or it could not open: the core then calls no more and the run goes on.
    // Closing the view is no input: the screen's own close alone ends the
    // run. May be null: a backend without a second view.
    bool (*show_view)(const RgbImage& view, const RgbClip* changed, int count) = nullptr;
};

// The backends. The core knows only headless; a program that has a display
// backend built in hands it to the core (ProgramInfo::display).
extern const Backend headless_backend; // backends/headless
extern const Backend sdl_backend; // backends/sdl, with VELMIRAN_SDL: the module velmiran-sdl.so
extern const Backend sdl_loader_backend; // backends/sdl: loads that module at its first open
// Where sdl_loader_backend looks for the module, in order: beside the
// program, in an installed tree's library folder wherever it was moved, then
// where it was to be installed.
std::vector<std::string> sdl_module_places(void);
extern const Backend browser_backend; // backends/browser, in the browser build

// The core's door for input, which a backend calls from poll and wait (and
// the page's event handlers, between them) for each input as it comes. Keys
// and pointer actions join the program's input queue (input_queue.h); the
// wheel changes the pace, and a close or a lost display ends the run, at once.
void backend_deliver(const Input& input);

// The core's door for sound, for a backend opened with a sound_rate: the next
// count samples of the orbit's sound. Called from the backend's audio callback
// in its own thread, never blocks; a device that asks late hears fewer steps.
void backend_sound(int16_t* out, int count);

// The core's door for a line the user should read that ends nothing (no audio
// device for --sound): the core writes it to stderr under the program's name.
void backend_notice(const char* text);

// The core's one monotonic clock, in milliseconds, for a backend's own timing
// (how long a wait may still sleep, how long a bell's device stays open), so
// that no backend keeps a second clock beside the frames' and the pace's.
uint64_t backend_clock_ms(void);

// The letterbox every backend uses: the largest 4:3 rectangle that fits a
// surface of width x height, centred.
struct PictureRect {
    int x, y, width, height;
};
PictureRect letterbox(int width, int height);

// Nearest-neighbour stretching: for each of the shown pixels, the screen pixel
// under its centre.
int nearest_source(int screen, int shown, int n);

// The screen pixel under a surface point, for pointer input: the inverse of
// letterbox and nearest_source (may lie off the screen, beyond the picture).
void surface_to_screen(const PictureRect& picture, int screen_width, int screen_height,
                       int surface_x, int surface_y, int* x, int* y);
