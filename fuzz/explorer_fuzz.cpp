// Runs a whole program headless from arbitrary bytes. The first byte picks the
// screen (VGA, EGA or CGA of the standard build, or the high-resolution build),
// the rest become a key script of key codes, waits, clicks, drags and typed
// c. Every call the program makes is followed through the trace. At each key
// call the switches must hold their allowed values, a pointer action that
// moved c must have come from the plot area, a typed c must read back, and the
// screen must equal a copy drawn by
// replaying the calls onto a canvas with a wide margin all round: clipping at
// the real screen's edges has to leave exactly the pixels inside them, so a
// write that wraps into the next row or lands anywhere else shows up even
// where the sanitizers see a valid address.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "font.h"
#include "graphics.h"
#include "pckeys.h"
#include "platform.h"
#include "raster.h"
#include "trace.h"
#include "velmiran.h"

#if !(_GLIBCXX_SANITIZE_STD_ALLOCATOR && _GLIBCXX_SANITIZE_VECTOR)
#error "the fuzzer needs AddressSanitizer's bounds on std::vector"
#endif

namespace {

struct Screen {
    const char* adapter; // null: the high-resolution build
    int width, height;
};
const Screen screens[] = {
    {"vga", 640, 480}, {"ega", 640, 350}, {"cga", 320, 200}, {nullptr, 1024, 768}};

// The explorer's commands first, then keys outside its table, then the pause
// keys, so that the commands take a large share of the byte values.
// clang-format off
const uint16_t keys[] = {
    pckey::ctrl_break, pckey::R, pckey::r, pckey::star, pckey::kp_star, pckey::slash,
    pckey::left, pckey::right, pckey::up, pckey::down, pckey::home, pckey::end, pckey::pgup,
    pckey::pgdn, pckey::A, pckey::a, pckey::M, pckey::m, pckey::P, pckey::p, pckey::L, pckey::l,
    pckey::S, pckey::s,
    pckey::esc, 0x5C1B, 0xFFFF, pckey::enter, 0x0231, 0x1312, 0x1300, pckey::f1,
    pckey::Q, pckey::q, pckey::W, pckey::w, pckey::E, pckey::e, pckey::T, pckey::t, pckey::Y,
    pckey::y, pckey::U, pckey::u, pckey::I, pckey::i, pckey::O, pckey::o, pckey::D, pckey::d,
    pckey::F, pckey::f, pckey::G, pckey::g, pckey::H, pckey::h, pckey::J, pckey::j, pckey::K,
    pckey::k, pckey::Z, pckey::z, pckey::X, pckey::x, pckey::C, pckey::c, pckey::V, pckey::v,
    pckey::B, pckey::b, pckey::N, pckey::n, pckey::space, pckey::kp_minus, pckey::kp_plus,
    pckey::ins, pckey::del,
};
// clang-format on
constexpr size_t key_count = sizeof keys / sizeof keys[0];

// The counts of a script add up to at most this, which bounds the passes of a run.
constexpr uint32_t pass_budget = 4000;

// Two bytes a token: below 0xC0 a key of the table with a repeat count,
// below 0xF0 a wait, below 0xF8 a raw key code from the next two bytes, below
// 0xFE a click or a drag at the pixel the next two bytes pick, on the screen or
// up to 16 pixels off it, else a typed c that the next two bytes pick, off the
// keys' grid and up to twice the plot area's reach.
std::string keyscript(const Screen& screen, const uint8_t* data, size_t size) {
    std::string script;
    uint32_t left = pass_budget;
    for (size_t i = 0; i + 1 < size && left > 0; i += 2) {
        const uint8_t a = data[i], b = data[i + 1];
        char token[64];
        uint32_t count;
        if (a < 0xC0) {
            count = std::min((1u + (b & 15u)) << (b >> 6), left);
            std::snprintf(token, sizeof token, "0x%04X*%u ", keys[a % key_count], count);
        } else if (a < 0xF0) {
            count = std::min((1u + b) << ((a - 0xC0) >> 3), left);
            std::snprintf(token, sizeof token, "wait:%u ", count);
        } else if (a < 0xF8) {
            if (i + 3 >= size) break;
            count = 1;
            std::snprintf(token, sizeof token, "0x%02X%02X ", b, data[i + 2]);
            i++;
        } else if (a >= 0xFE) {
            if (i + 3 >= size) break;
            count = 1;
            const double re = (b - 128) / 30.0, im = (data[i + 2] - 128) / 45.0;
            std::snprintf(token, sizeof token, "c:%.17g,%.17g ", re, im);
            i++;
        } else {
            if (i + 3 >= size) break;
            count = 1;
            const int x = b * (screen.width + 32) / 256 - 16;
            const int y = data[i + 2] * (screen.height + 32) / 256 - 16;
            std::snprintf(token, sizeof token, "%s:%d,%d ", a < 0xFC ? "click" : "drag", x, y);
            i++;
        }
        left -= count;
        script += token;
    }
    return script;
}

[[noreturn]] __attribute__((format(printf, 1, 2))) void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::abort();
}

void checkswitches(void) {
    int exponent = 0;
    if (std::frexp(STEP, &exponent) != 0.5 || exponent < -24 || exponent > -4)
        fail("STEP %a is not a power of two from 2^-25 to 2^-5", STEP);
    if (ManualShow < -1 || ManualShow > 1) fail("ManualShow is %d", ManualShow);
    if (LINES < -1 || LINES > 1) fail("LINES is %d", LINES);
}

// Far enough for any clipped call of the program to land on the canvas: the
// texts run off the CGA screen by less than this.
constexpr int margin = 256;
// Room around one glyph drawn alone, and more than the rows of any (21 at 2:1).
constexpr int glyph_room = 8, glyph_rows = 48;

struct Pixel {
    int x, y; // from the pen
};

// The graphics state the traced calls set, and the canvas they are replayed on.
struct Replay {
    const Screen* expected = nullptr;
    std::string pending; // trace text not yet ended by a newline
    bool open = false;
    Framebuffer canvas;  // the screen with margin pixels on every side
    Framebuffer scratch; // as wide as the screen, for one glyph at a time
    uint8_t mask = 0, colour = 0, fill = 0;
    int16_t charsize = 0;
    TextScale user;
    TextScale glyphscale; // the scale of the glyphs found so far
    std::array<std::vector<Pixel>, 256> glyphs;
    std::array<bool, 256> known{};
    std::vector<bool> drawnrows; // rows a call drew in since the last look
    unsigned keycalls = 0;
};
Replay replay;

const Framebuffer& framebuffer(void) {
    const Framebuffer* fb = graph_screen();
    if (!fb) fail("no screen");
    return *fb;
}

Framebuffer blank(int width, int height) {
    Framebuffer fb;
    fb.width = width;
    fb.height = height;
    fb.colours = 16;
    fb.pixels.assign(static_cast<size_t>(width) * height, 0);
    return fb;
}

void opened(void) {
    const Framebuffer& fb = framebuffer();
    if (fb.pixels.size() != static_cast<size_t>(fb.width) * fb.height)
        fail("a %dx%d screen of %zu pixels", fb.width, fb.height, fb.pixels.size());
    for (uint8_t p : fb.pixels)
        if (p != 0) fail("a new screen not cleared");
    replay.open = true;
    replay.canvas = blank(fb.width + 2 * margin, fb.height + 2 * margin);
    replay.drawnrows.assign(static_cast<size_t>(fb.height), false);
    replay.scratch = blank(fb.width, 2 * glyph_room + glyph_rows);
    replay.mask = static_cast<uint8_t>(fb.colours - 1);
    replay.colour = replay.fill = replay.mask;
    replay.charsize = 0;
    replay.user = TextScale{};
}

// A plain loop: the sanitizers' memcmp would check both rows' shadow on every
// pass and take a third of the time. The rows are whole vectors' contents.
__attribute__((no_sanitize("address", "undefined"))) bool samerow(const uint8_t* a,
                                                                  const uint8_t* b, size_t size) {
    uint8_t difference = 0;
    for (size_t i = 0; i < size; i++) difference |= a[i] ^ b[i];
    return difference == 0;
}

// The screen must be the canvas without its margin: in the rows drawn since the
// last look, or in all of them.
void compare(bool whole) {
    const Framebuffer& fb = framebuffer();
    const size_t width = static_cast<size_t>(fb.width);
    for (int y = 0; y < fb.height; y++) {
        if (!whole && !replay.drawnrows[y]) continue;
        replay.drawnrows[y] = false;
        const uint8_t* real = fb.pixels.data() + y * width;
        const uint8_t* drawn = replay.canvas.pixels.data() +
                               static_cast<size_t>(y + margin) * replay.canvas.width + margin;
        if (samerow(real, drawn, width)) continue;
        for (size_t x = 0; x < width; x++)
            if (real[x] != drawn[x])
                fail("pixel (%zu, %d) is %d, the calls drew %d there", x, y, real[x], drawn[x]);
    }
}

// Plain loops, not the library's string calls: the fuzzer hooks those and
// would learn from the checks instead of from the program.
bool startswith(const char* line, const char* name) {
    while (*name)
        if (*line++ != *name++) return false;
    return true;
}

// The first count numbers after the '(' of a trace line.
void numbers(const char* line, int* out, int count) {
    const char* p = line;
    while (*p && *p != '(') p++;
    for (int i = 0; i < count; i++) {
        char* end = nullptr;
        out[i] = static_cast<int>(std::strtol(p + 1, &end, 10));
        if (end == p + 1 || (*end != ',' && *end != ')')) fail("cannot read: %s", line);
        p = end + 1;
    }
}

// The text of the quoted argument of a trace line.
std::string unquote(const char* line) {
    const char* p = line;
    while (*p && *p != '"') p++;
    if (!*p) fail("cannot read: %s", line);
    std::string text;
    for (p++; *p && *p != '"'; p++) {
        if (*p != '\\') {
            text += *p;
        } else if (p[1] >= '0' && p[1] <= '7') {
            text += static_cast<char>((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
            p += 3;
        } else {
            p++;
            text += *p == 'a' ? '\a' : *p == 'n' ? '\n' : *p == 't' ? '\t' : *p == 'r' ? '\r' : *p;
        }
    }
    return text;
}

TextScale textscale(void) {
    return replay.charsize == 0 ? replay.user : TextScale{replay.charsize, 1, replay.charsize, 1};
}

bool samescale(TextScale a, TextScale b) {
    return a.multx == b.multx && a.divx == b.divx && a.multy == b.multy && a.divy == b.divy;
}

// The pixels of one glyph, found by drawing it alone and whole on the scratch screen.
const std::vector<Pixel>& glyphpixels(char c, TextScale scale) {
    if (!samescale(scale, replay.glyphscale)) {
        for (auto& glyph : replay.glyphs) glyph.clear();
        replay.known.fill(false);
        replay.glyphscale = scale;
    }
    const size_t index = static_cast<unsigned char>(c);
    if (replay.known[index]) return replay.glyphs[index];
    Framebuffer& scratch = replay.scratch;
    std::fill(scratch.pixels.begin(), scratch.pixels.end(), 0);
    const char one[2] = {c, 0};
    font_draw_text(scratch, glyph_room, glyph_room, one, scale, 1);
    for (int y = 0; y < scratch.height; y++)
        for (int x = 0; x < scratch.width; x++)
            if (scratch.pixels[static_cast<size_t>(y) * scratch.width + x])
                replay.glyphs[index].push_back({x - glyph_room, y - glyph_room});
    replay.known[index] = true;
    return replay.glyphs[index];
}

// The text glyph by glyph, unclipped on the canvas.
void drawtext(int x, int y, const std::string& text) {
    const TextScale scale = textscale();
    for (char c : text) {
        for (const Pixel& p : glyphpixels(c, scale))
            raster_pixel(replay.canvas, x + p.x + margin, y + p.y + margin, replay.colour);
        const char one[2] = {c, 0};
        x += font_text_width(one, scale);
    }
}

// Marks the rows from top to bottom and two more each side, where a write that
// ran off the end of a row or came before its start would land.
void drawnin(int top, int bottom) {
    const int last = static_cast<int>(replay.drawnrows.size()) - 1;
    for (int y = std::max(top - 2, 0); y <= std::min(bottom + 2, last); y++)
        replay.drawnrows[y] = true;
}

// Carries out a traced call on the canvas, or takes note of the state it sets.
void draw(const char* line) {
    int n[6];
    Framebuffer& canvas = replay.canvas;
    if (startswith(line, "setcolor(")) {
        numbers(line, n, 1);
        replay.colour = static_cast<uint8_t>(n[0] & replay.mask);
    } else if (startswith(line, "setfillstyle(")) {
        numbers(line, n, 2);
        if (n[0] >= 0 && n[0] <= 11)
            replay.fill = n[0] == 0 ? 0 : static_cast<uint8_t>(n[1] & replay.mask);
    } else if (startswith(line, "settextstyle(")) {
        numbers(line, n, 3);
        if (n[0] == SMALL_FONT && n[1] == 0 && n[2] >= 0 && n[2] <= 10)
            replay.charsize = static_cast<int16_t>(n[2]);
    } else if (startswith(line, "setusercharsize(")) {
        numbers(line, n, 4);
        if (n[0] > 0 && n[1] > 0 && n[2] > 0 && n[3] > 0) replay.user = {n[0], n[1], n[2], n[3]};
    } else if (startswith(line, "putpixel(")) {
        numbers(line, n, 3);
        raster_pixel(canvas, n[0] + margin, n[1] + margin,
                     static_cast<uint8_t>(n[2] & replay.mask));
        drawnin(n[1], n[1]);
    } else if (startswith(line, "line(")) {
        numbers(line, n, 4);
        raster_line(canvas, n[0] + margin, n[1] + margin, n[2] + margin, n[3] + margin,
                    replay.colour);
        drawnin(std::min(n[1], n[3]), std::max(n[1], n[3]));
    } else if (startswith(line, "bar(")) {
        numbers(line, n, 4);
        raster_bar(canvas, n[0] + margin, n[1] + margin, n[2] + margin, n[3] + margin, replay.fill);
        drawnin(std::min(n[1], n[3]), std::max(n[1], n[3]));
    } else if (startswith(line, "ellipse(")) {
        numbers(line, n, 6);
        raster_ellipse(canvas, n[0] + margin, n[1] + margin, n[2], n[3], n[4], n[5], replay.colour);
        drawnin(n[1] - std::abs(n[5]), n[1] + std::abs(n[5]));
    } else if (startswith(line, "outtextxy(")) {
        numbers(line, n, 2);
        drawtext(n[0], n[1], unquote(line));
        drawnin(n[1] - glyph_room, n[1] + replay.scratch.height - glyph_room);
    }
}

// A pointer action that moved c: it came from the plot area, border included,
// and wrote numbers that read back, at least one of them newly on the step's grid.
void checkpointer(const char* line) {
    int n[2];
    numbers(line, n, 2);
    const int linsize = replay.expected->adapter ? 12 : 22;
    const int maxx = replay.expected->width - 1, maxy = replay.expected->height - 1 - linsize;
    if (n[0] < 0 || n[0] > maxx || n[1] < 0 || n[1] > maxy)
        fail("a pointer action off the plot area moved c: %s", line);
    const char* p = line;
    while (*p && !startswith(p, " -> ")) p++;
    if (!*p) fail("cannot read: %s", line);
    char* end = nullptr;
    const double real = std::strtod(p + 4, &end);
    if (!startswith(end, ", ")) fail("cannot read: %s", line);
    const double imag = std::strtod(end + 2, &end);
    if (*end || !std::isfinite(real) || !std::isfinite(imag)) fail("cannot read: %s", line);
    auto ongrid = [](double v) { return std::nearbyint(v / STEP) * STEP == v; };
    if (!ongrid(real) && !ongrid(imag)) fail("c is off the grid of the step %a: %s", STEP, line);
}

// A typed c: numbers that read back, finite.
void checktypedc(const char* line) {
    char* end = nullptr;
    const double real = std::strtod(line + 6, &end);
    if (!startswith(end, ", ")) fail("cannot read: %s", line);
    const double imag = std::strtod(end + 2, &end);
    if (std::strcmp(end, ")") != 0 || !std::isfinite(real) || !std::isfinite(imag))
        fail("cannot read: %s", line);
}

void follow(const char* line) {
    if (startswith(line, "initgraph(")) {
        const char* result = line;
        while (*result && !startswith(result, " -> ")) result++;
        if (!*result || result[4] == '-') fail("%s", line);
        opened();
    } else if (startswith(line, "closegraph()")) {
        compare(true);
        replay.open = false;
    } else if (startswith(line, "pointer(")) {
        checkpointer(line);
    } else if (startswith(line, "set_c(")) {
        checktypedc(line);
    } else if (startswith(line, "keystruck(") || startswith(line, "pressedkey(")) {
        // the screen the run works on, once the CGA adapter has been reopened
        const Framebuffer& fb = framebuffer();
        if (fb.width != replay.expected->width || fb.height != replay.expected->height)
            fail("running on %dx%d, expected %dx%d", fb.width, fb.height, replay.expected->width,
                 replay.expected->height);
        checkswitches();
        // every row now and then, for a write that went anywhere at all
        compare(++replay.keycalls % 16 == 0);
    } else if (replay.open) {
        draw(line);
    }
}

ssize_t tracewrite(void*, const char* data, size_t size) {
    for (size_t i = 0; i < size; i++) {
        if (data[i] != '\n') {
            replay.pending += data[i];
            continue;
        }
        follow(replay.pending.c_str());
        replay.pending.clear();
    }
    return static_cast<ssize_t>(size);
}

int traceclose(void*) { return 0; }

int run(const Screen& screen, const std::string& script) {
    std::vector<std::string> args = {screen.adapter ? "velmiran" : "velmiran-svga", "--headless",
                                     "--keys", script};
    if (screen.adapter) args.insert(args.end(), {"--adapter", screen.adapter});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());
    return velmiran_run(argc, argv.data(), ProgramInfo{args[0].c_str(), !screen.adapter});
}

// The program never frees its trail ring; a run in a loop gives it back here,
// so the leak checker watches everything else.
void freering(void) {
    if (!trailring) return;
    for (ORBPNT p = trailring->next; p != trailring;) {
        ORBPNT next = p->next;
        std::free(p);
        p = next;
    }
    std::free(trailring);
    trailring = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // the bells would flood the fuzzer's output
    if (!std::freopen("/dev/null", "w", stdout)) fail("cannot silence stdout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Screen& screen = screens[data[0] % 4];
    // what a fresh process starts with
    graph_reset();
    LINES = -1;
    replay = Replay{};
    replay.expected = &screen;

    // Unbuffered, each line arrives right after its call, while the screen
    // shows what that call did.
    FILE* trace =
        fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, tracewrite, nullptr, traceclose});
    if (!trace) fail("cannot open the trace");
    std::setvbuf(trace, nullptr, _IONBF, 0);
    trace_start(trace);
    int status = run(screen, keyscript(screen, data + 1, size - 1));
    if (trace_file != trace) fail("the run stopped a trace it did not start");
    trace_stop();
    std::fclose(trace);
    freering();
    if (status != 0 && status != 255) fail("the run ended with status %d", status);
    checkswitches();
    if (graph_screen()) compare(true);
    return 0;
}
