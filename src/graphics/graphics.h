// The graphics operations the program draws with: a BGI-shaped API over an
// indexed software framebuffer. Numbers passed and returned are signed 16-bit,
// (0, 0) is the top-left pixel and y grows downwards. Nothing here knows about
// windows: the platform shows graph_screen() when it chooses to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Built-in drivers and fonts, passed by name as the old linkable objects were.
struct BgiDriver {
    int16_t number;
    const char* name;
};
struct BgiFont {
    int16_t number;
    const char* name;
};
extern const BgiDriver CGA_driver;
extern const BgiDriver EGAVGA_driver;
extern const BgiFont small_font;

enum GraphDriverNumber : int16_t { DETECT = 0, CGA = 1, EGA = 3, VGA = 9 };
enum GraphFontNumber : int16_t { SMALL_FONT = 2 };

// graphresult() codes, numbered as the old library numbered them.
enum GraphError : int16_t {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grInvalidMode = -10,
    grError = -11,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
};

int16_t registerbgidriver(BgiDriver driver);
int16_t registerbgifont(BgiFont font);
// detect must be null: user drivers are data files here, not code.
int16_t installuserdriver(const char* name, int16_t (*detect)(void));
// On failure *graphdriver is set to the (negative) error code, as of old.
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* pathtodriver);
void closegraph(void);
int16_t graphresult(void);
// The text of an error code; for the latest error it names the file and line.
const char* grapherrormsg(int16_t errorcode);

int16_t getmaxx(void);
int16_t getmaxy(void);
int16_t getmaxcolor(void);

void setcolor(int16_t colour);
void setfillstyle(int16_t pattern, int16_t colour);
void setlinestyle(int16_t linestyle, uint16_t upattern, int16_t thickness);
void settextstyle(int16_t font, int16_t direction, int16_t charsize);
void setusercharsize(int16_t multx, int16_t divx, int16_t multy, int16_t divy);

void putpixel(int16_t x, int16_t y, int16_t colour);
int16_t getpixel(int16_t x, int16_t y);
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void bar(int16_t left, int16_t top, int16_t right, int16_t bottom);
void ellipse(int16_t x, int16_t y, int16_t stangle, int16_t endangle, int16_t xradius,
             int16_t yradius);
void outtextxy(int16_t x, int16_t y, const char* text);
int16_t textwidth(const char* text);

// The layer's own calls, for the platform; they are not traced.

// An indexed screen: one colour number per pixel, rows top to bottom.
struct Framebuffer {
    int width = 0;
    int height = 0;
    int colours = 0;           // 16, 4 or 2
    uint32_t palette[16] = {}; // 0xRRGGBB of colour number n
    std::vector<uint8_t> pixels;
};

// The screen last opened. It stays readable after closegraph (until the next
// initgraph) so the platform can still show or save the final picture.
// Null before the first successful initgraph.
const Framebuffer* graph_screen(void);

enum class Adapter { vga, ega, cga };
// Which adapter detection (driver 0) finds; VGA unless told otherwise.
void graph_set_adapter(Adapter adapter);
// Where a user driver file is looked for after the path given to initgraph.
void graph_set_driver_dirs(const std::vector<std::string>& dirs);
// Back to the state at program start: closed, no screen, nothing registered
// or installed, VGA detected, no driver directories. For tests.
void graph_reset(void);
