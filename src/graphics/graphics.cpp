/*
 * Keeps the state of one graphics screen in the single object g and turns the 16-bit drawing calls
 * into raster and font work on its framebuffer. A successful initgraph must come first:
 * open_screen then resets colours, text scale and errors, and later drawing calls pass through
 * closed(), which refuses them while g.open is false. Setters store masked colours and a
 * precomputed text scale, so the drawing calls only pass these on. Failures are not returned by
 * the void calls but left in g for graphresult and grapherrormsg to pick up.
 */
#include "graphics.h"

#include <cassert>
#include <cstring>
#include <string>
#include <utility>

#include "drivers.h"
#include "font.h"
#include "raster.h"
#include "trace.h"

const BgiFont small_font = {SMALL_FONT, "small_font"};

namespace {

// open and has_screen are separate because closegraph and a failed initgraph clear only open,
// while graph_screen goes on handing out the last picture.
struct GraphState {
    bool open = false;
    bool has_screen = false;
    Framebuffer screen;
    uint8_t colour_mask = 0;
    uint8_t colour = 0;
    uint8_t bar_colour = 0; // the fill colour, or 0 for the empty pattern
    int16_t text_charsize = 0;
    TextScale user_scale;
    TextScale text_scale; // what outtextxy and textwidth use
    int16_t result = grOk;
    // Held apart from result, which graphresult resets: a caller can fetch the code first and
    // still get the detailed text for it from grapherrormsg.
    int16_t error_code = grOk; // the latest error with a message of its own
    std::string error_text;
};
GraphState g;

// Calling this without text also wipes the previous text, so a stale cause is never attached to a
// newer error that has the same code.
void fail(int16_t code, const std::string& text = "") {
    g.result = code;
    g.error_code = code;
    g.error_text = text;
}

// Calls that need an open screen start with this.
bool closed(void) {
    // The test has a side effect: when closed it sets result, so call it once per operation and
    // before other checks. It leaves error_code and error_text alone, so the message of a failed
    // initgraph survives the refused calls that follow it.
    if (g.open) return false;
    g.result = grNoInitGraph;
    return true;
}

// The mask is the colour count minus one, which works as a mask because counts are powers of two.
// With 16 colours, 17 becomes 1 and -1 becomes 15.
uint8_t masked(int16_t colour) { return static_cast<uint8_t>(colour & g.colour_mask); }

// Must run after a change to text_charsize or user_scale, since drawing reads only the combined
// result. Charsize 4 gives 4/1 both ways, and the user scale stays stored for a return to charsize
// 0.
void update_text_scale(void) {
    g.text_scale =
        g.text_charsize == 0 ? g.user_scale : TextScale{g.text_charsize, 1, g.text_charsize, 1};
}

// Everything but the screen's memory starts afresh.
void open_screen(const ScreenMode& mode) {
    // Moved out before g is overwritten below, so the pixel vector can reuse its allocation when
    // screens are reopened.
    Framebuffer fb = std::move(g.screen);
    fb.width = mode.width;
    fb.height = mode.height;
    fb.colours = mode.colours;
    // Clears all 16 entries first, as a mode with 4 colours copies only 4 and would otherwise keep
    // the previous mode's remainder.
    std::memset(fb.palette, 0, sizeof fb.palette);
    std::memcpy(fb.palette, mode.palette, sizeof fb.palette[0] * static_cast<size_t>(mode.colours));
    fb.pixels.assign(static_cast<size_t>(mode.width) * mode.height, 0);

    // This also drops any pending result and error text, so graphresult gives grOk after a
    // successful initgraph.
    g = GraphState{};
    g.screen = std::move(fb);
    g.open = true;
    g.has_screen = true;
    g.colour_mask = static_cast<uint8_t>(mode.colours - 1);
    g.colour = g.colour_mask;
    g.bar_colour = g.colour_mask;
    update_text_scale();
}

const char* generic_message(int16_t code) {
    switch (code) {
    case grOk: return "no error";
    case grNoInitGraph: return "graphics not open: initgraph first";
    case grNotDetected: return "no graphics adapter detected";
    case grFileNotFound: return "driver file not found";
    case grInvalidDriver: return "invalid graphics driver";
    case grInvalidMode: return "graphics mode not offered by the driver";
    case grError: return "graphics error";
    case grInvalidFont: return "font not available";
    case grInvalidFontNum: return "invalid font number";
    default: return "unknown graphics error";
    }
}

} // namespace

int16_t registerbgidriver(BgiDriver driver) {
    assert(driver.name);
    int16_t result = drivers_register(driver);
    if (result < 0) fail(result);
    if (trace_file) trace_line("registerbgidriver(%s) -> %d", driver.name, result);
    return result;
}

int16_t registerbgifont(BgiFont font) {
    assert(font.name);
    int16_t result = font.number == SMALL_FONT ? font.number : int16_t{grInvalidFontNum};
    if (result < 0) fail(result);
    if (trace_file) trace_line("registerbgifont(%s) -> %d", font.name, result);
    return result;
}

int16_t installuserdriver(const char* name, int16_t (*detect)(void)) {
    assert(name && !detect);
    std::string error;
    int16_t result = drivers_install(name, &error);
    if (result < 0) fail(result, error);
    if (trace_file)
        trace_line("installuserdriver(%s, %s) -> %d", trace_quote(name).c_str(),
                   detect ? "detect" : "NULL", result);
    return result;
}

void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* pathtodriver) {
    assert(graphdriver && graphmode);
    // Copied now because the search below receives both pointers and the trace line has to show
    // what the caller passed in.
    const int16_t driver_in = *graphdriver, mode_in = *graphmode;
    const char* path = pathtodriver ? pathtodriver : "";
    // Closed before the search, so a failure leaves drawing refused even if a screen was open
    // until now.
    g.open = false;
    ScreenMode mode;
    std::string error;
    int16_t code = drivers_find_mode(graphdriver, graphmode, path, &mode, &error);
    if (code == grOk) {
        open_screen(mode);
    } else {
        *graphdriver = code;
        fail(code, error);
    }
    if (trace_file)
        trace_line("initgraph(%d, %d, %s) -> %d, %d", driver_in, mode_in,
                   pathtodriver ? trace_quote(pathtodriver).c_str() : "NULL", *graphdriver,
                   *graphmode);
}

void closegraph(void) {
    g.open = false;
    if (trace_file) trace_line("closegraph()");
}

int16_t graphresult(void) {
    int16_t result = g.result;
    g.result = grOk;
    if (trace_file) trace_line("graphresult() -> %d", result);
    return result;
}

const char* grapherrormsg(int16_t errorcode) {
    // The stored text is used only for the code it was recorded with. After a failure with -4 and
    // a text, asking for -4 returns that text, while asking for -3 returns the generic one.
    const char* text = errorcode == g.error_code && !g.error_text.empty()
                           ? g.error_text.c_str()
                           : generic_message(errorcode);
    if (trace_file) trace_line("grapherrormsg(%d) -> %s", errorcode, trace_quote(text).c_str());
    return text;
}

int16_t getmaxx(void) {
    int16_t result = closed() ? 0 : static_cast<int16_t>(g.screen.width - 1);
    if (trace_file) trace_line("getmaxx() -> %d", result);
    return result;
}

int16_t getmaxy(void) {
    int16_t result = closed() ? 0 : static_cast<int16_t>(g.screen.height - 1);
    if (trace_file) trace_line("getmaxy() -> %d", result);
    return result;
}

int16_t getmaxcolor(void) {
    int16_t result = closed() ? 0 : g.colour_mask;
    if (trace_file) trace_line("getmaxcolor() -> %d", result);
    return result;
}

void setcolor(int16_t colour) {
    if (!closed()) g.colour = masked(colour);
    if (trace_file) trace_line("setcolor(%d)", colour);
}

void setfillstyle(int16_t pattern, int16_t colour) {
    // Traced before the checks, because the early returns below would otherwise skip the trace
    // line.
    if (trace_file) trace_line("setfillstyle(%d, %d)", pattern, colour);
    if (closed()) return;
    // A rejected pattern leaves the previous fill colour in force.
    if (pattern < 0 || pattern > 11) return fail(grError);
    g.bar_colour = pattern == 0 ? 0 : masked(colour);
}

void setlinestyle(int16_t linestyle, uint16_t upattern, int16_t thickness) {
    if (trace_file) trace_line("setlinestyle(%d, %d, %d)", linestyle, upattern, thickness);
    if (closed()) return;
    // Lines are always drawn solid and one pixel wide, so nothing is kept.
    if (linestyle < 0 || linestyle > 4 || (thickness != 1 && thickness != 3)) fail(grError);
}

void settextstyle(int16_t font, int16_t direction, int16_t charsize) {
    if (trace_file) trace_line("settextstyle(%d, %d, %d)", font, direction, charsize);
    if (closed()) return;
    if (font != SMALL_FONT) return fail(grInvalidFont);
    if (direction != 0 || charsize < 0 || charsize > 10) return fail(grError);
    g.text_charsize = charsize;
    update_text_scale();
}

void setusercharsize(int16_t multx, int16_t divx, int16_t multy, int16_t divy) {
    if (trace_file) trace_line("setusercharsize(%d, %d, %d, %d)", multx, divx, multy, divy);
    if (closed()) return;
    if (multx <= 0 || divx <= 0 || multy <= 0 || divy <= 0) return fail(grError);
    // While charsize is non-zero this is only remembered; it takes effect once settextstyle
    // selects charsize 0.
    g.user_scale = TextScale{multx, divx, multy, divy};
    update_text_scale();
}

void putpixel(int16_t x, int16_t y, int16_t colour) {
    if (!closed()) raster_pixel(g.screen, x, y, masked(colour));
    if (trace_file) trace_line("putpixel(%d, %d, %d)", x, y, colour);
}

int16_t getpixel(int16_t x, int16_t y) {
    int16_t result = 0;
    // The bounds are tested before indexing because pixels is one flat row-by-row array: at width
    // 320, x = 320 in row 0 would read the first pixel of row 1.
    if (!closed() && x >= 0 && x < g.screen.width && y >= 0 && y < g.screen.height)
        result = g.screen.pixels[static_cast<size_t>(y) * g.screen.width + x];
    if (trace_file) trace_line("getpixel(%d, %d) -> %d", x, y, result);
    return result;
}

// Traced first, so the drawing is a tail call: a trail draws sixteen lines a step.
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (trace_file) trace_line("line(%d, %d, %d, %d)", x1, y1, x2, y2);
    if (!closed()) raster_line(g.screen, x1, y1, x2, y2, g.colour);
}

void bar(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!closed()) raster_bar(g.screen, left, top, right, bottom, g.bar_colour);
    if (trace_file) trace_line("bar(%d, %d, %d, %d)", left, top, right, bottom);
}

void ellipse(int16_t x, int16_t y, int16_t stangle, int16_t endangle, int16_t xradius,
             int16_t yradius) {
    if (!closed()) raster_ellipse(g.screen, x, y, stangle, endangle, xradius, yradius, g.colour);
    if (trace_file)
        trace_line("ellipse(%d, %d, %d, %d, %d, %d)", x, y, stangle, endangle, xradius, yradius);
}

void outtextxy(int16_t x, int16_t y, const char* text) {
    assert(text);
    if (!closed()) font_draw_text(g.screen, x, y, text, g.text_scale, g.colour);
    if (trace_file) trace_line("outtextxy(%d, %d, %s)", x, y, trace_quote(text).c_str());
}

int16_t textwidth(const char* text) {
    assert(text);
    // Needs no open screen, so closed() is not consulted and no error is recorded; the scale is
    // the one last set, or 1:1 at program start.
    int16_t result = static_cast<int16_t>(font_text_width(text, g.text_scale));
    if (trace_file) trace_line("textwidth(%s) -> %d", trace_quote(text).c_str(), result);
    return result;
}

// Points into g itself, so the address stays the same across initgraph calls while the size,
// palette and pixels behind it change.
const Framebuffer* graph_screen(void) { return g.has_screen ? &g.screen : nullptr; }

void graph_reset(void) {
    // The driver registrations live outside g, so they need their own reset.
    g = GraphState{};
    drivers_reset();
}
