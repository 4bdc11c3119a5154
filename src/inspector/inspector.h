// The inspector: a second picture that follows the program's orbit. The Julia
// set of c with the orbit over it in the trail's colours, the last few
// hundred points magnified, and the numbers: c, the last sixteen steps, the
// escape step, the cycle the orbit settled into and where the same orbit in
// plain double parts from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "double_orbit.h"
#include "julia.h"
#include "layout.h"
#include "orbit_tap.h"
#include "period.h"
#include "rgb_image.h"
#include "text.h"
#include "worker_pool.h"

constexpr int inspector_width = 1120; // the picture's size unless told another
constexpr int inspector_height = 900;
constexpr int inspector_history = 320; // points kept of the current orbit, all magnified
constexpr int inspector_trail = 16;    // segments of the trail, and rows of numbers

struct OrbitPoint {
    double re, im;
};

struct Inspector {
    // one thread per core, for the Julia set and the parameter plane, started
    // by inspector_open: an inspector that only reads the orbit draws nothing
    std::unique_ptr<WorkerPool> pool;
    TextFont font;
    int width = inspector_width, height = inspector_height; // the picture's
    InspectorLayout layout;                                 // for that size, from inspector_open on
    uint32_t trail_rgb[inspector_trail] = {};               // by age, oldest first

    // The orbit since its last restart.
    bool fed = false;
    uint64_t restart = 0;
    double c_re = 0, c_im = 0;
    // z of consecutive steps, the newest at (kept - 1) % inspector_history:
    // small, since a sample comes with every step of the program.
    OrbitPoint history[inspector_history];
    uint64_t kept = 0;     // points written to history
    uint64_t newest_n = 0; // the step of the newest point
    uint64_t step = 0;     // the program's latest step
    bool escaped = false;
    uint64_t escape_step = 0;
    bool slow = true; // the latest step came slowly enough to watch: its parts are drawn
    CycleSearch cycle;
    DoubleOrbit double_orbit;

    JuliaProgress julia;
    // The parameter plane about c: a square of that width about that centre,
    // which is c + offset * width; the width is the frame's at zoom 0, and
    // each zoom step in divides it by the square root of 2. A zoom keeps the
    // offset, so zooming in and out again gives the same view exactly.
    JuliaProgress plane;
    double plane_re = -0.5, plane_im = 0, plane_width = 4.5;
    double plane_frame_width = 4.5, plane_offset_re = -0.5 / 4.5, plane_offset_im = 0;
    int plane_zoom = 0;
    bool plane_framed = false; // on the screen's frame, from the first restart
    double c_step = 0;         // the program's grid for c, from its restarts; 0: none known
    RgbImage picture;
    bool changed = true; // fed since the picture was drawn
    // What the picture's Julia panel holds: the pass and c it was drawn from,
    // and where the trail lies over it.
    int drawn_block = -1, drawn_done = -1;
    double drawn_c_re = 0, drawn_c_im = 0;
    RgbClip trail_box{0, 0, 0, 0};
    // What its parameter plane panel holds.
    int drawn_plane_block = -1, drawn_plane_done = -1;
    double drawn_plane_c_re = 0, drawn_plane_c_im = 0;
    uint64_t drawn_plane_period = 0;
    bool drawn_plane_parabolic = false;
    double drawn_plane_left = 0, drawn_plane_top = 0, drawn_plane_step = 0, drawn_plane_c_step = 0;
    RgbClip centre_control{0, 0, 0, 0}; // "To the centre", where the numbers show it
    // The parts of the picture the last draw changed; a count of 0: all of it.
    RgbClip changed_parts[4] = {};
    int changed_count = 0;
};

// What the inspector shows, as numbers.
struct InspectorReading {
    bool fed; // an orbit came: the rest holds
    double c_re, c_im;
    uint64_t step;
    bool escaped;
    uint64_t escape_step;
    bool cycle_known;  // exact, else estimated from the newest points
    Cycle cycle;       // named as the theory names it (cycle_name)
    bool centre_known; // an attracting cycle: the centre of its component
    double centre_re, centre_im;
    bool double_known; // followed from the restart, on a known mapping
    bool parted;
    uint64_t part_step;
    double part_by; // how far apart the two orbits' points of that step lie
    bool double_escaped;
    uint64_t double_escape_step;
    uint64_t double_step; // the step it has reached
    bool apart_known;     // the two orbits at the same step, how far apart
    double apart;
    double plane_re, plane_im, plane_width; // the parameter plane's view
};

// The font the inspector writes with, found at run time.
extern const char* const inspector_font_path;

// Loads the font and starts on the Julia set of 0. False with *error when
// the font cannot be read.
bool inspector_open(Inspector& inspector, std::string* error,
                    const char* font_path = inspector_font_path);
// The picture's size from now on (inspector_size_fits): an inspector not yet
// open takes it at inspector_open; an open one lays its picture out again at
// once and renders the panels afresh at their new sizes.
void inspector_resize(Inspector& inspector, int width, int height);
// True once inspector_open has loaded it.
bool inspector_is_open(const Inspector& inspector);
// The trail's colour numbers by age, oldest first (the program's colors
// table), and the 0xRRGGBB of the screen's colours (a power of two, up to
// 16), which take the colour numbers modulo their count as the screen does.
void inspector_set_colours(Inspector& inspector, const int16_t* colours_by_age,
                           const uint32_t* palette, int colours);
// One sample of the program's orbit: after each step, and with n = 0 at each
// restart, which brings the screen's mapping. Costs a copy and a comparison,
// and until the double orbit parts from it, a step of that.
void inspector_feed(Inspector& inspector, const OrbitSample& sample);
// The k-th newest point kept (k < the points kept), z at step newest_n - k.
const OrbitPoint& inspector_point(const Inspector& inspector, int k);
// Once a frame: refines the Julia set, then the parameter plane, by what fits
// in a part of the frame on the monotonic clock now_ns (in nanoseconds),
// runs the double orbit on by a fraction of a millisecond's steps, and
// redraws the picture when anything changed. True when it did.
bool inspector_update(Inspector& inspector, uint64_t (*now_ns)());
// Zooms the parameter plane about c by steps factors of the square root of 2
// (steps > 0: in), no further in than the doubles about c tell apart nor
// further out than the whole set.
void inspector_zoom(Inspector& inspector, int steps);
// Zooms the parameter plane to zoom steps of the square root of 2 from the
// screen's frame (zoom > 0: in), within the same bounds; before the frame
// comes, from the frame when it does.
void inspector_set_zoom(Inspector& inspector, int zoom);
// True when picture pixel (x, y) lies on the "To the centre" control, which
// the numbers show beside the centre of c's component while it is known.
bool inspector_on_centre_control(const Inspector& inspector, int x, int y);
// True when picture pixel (x, y) lies on the parameter plane's panel.
bool inspector_on_plane(const Inspector& inspector, int x, int y);
// The point of the program's grid for c (the step of its cursor keys) that is
// nearest the centre of plane pixel (x, y), or the centre itself while no
// grid is known; false when the pixel lies off the plane.
bool inspector_plane_point(const Inspector& inspector, int x, int y, double* re, double* im);
// Refines the Julia set and the parameter plane to full resolution, runs the double orbit as far as
// it goes and redraws: the last picture.
void inspector_settle(Inspector& inspector);
// Runs the double orbit as far as it goes, as inspector_settle does, for an
// inspector that draws nothing (one never opened).
void inspector_run_on(Inspector& inspector);
InspectorReading inspector_read(const Inspector& inspector);
// The lines the picture writes about the cycle ("cycle: period 1
// (estimated), multiplier ≈ -1, parabolic, 1/2"), its multiplier's modulus
// and angle (false: no cycle, no line) and the double orbit.
void inspector_cycle_text(const InspectorReading& reading, char* text, size_t size);
bool inspector_multiplier_text(const InspectorReading& reading, char* text, size_t size);
void inspector_double_text(const InspectorReading& reading, char* text, size_t size);
