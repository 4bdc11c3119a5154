// The graphics operations the program draws with: a BGI-shaped API over an
// indexed software framebuffer. Numbers passed and returned are signed 16-bit,
// (0, 0) is the top-left pixel and y grows downwards. Nothing here knows about
// windows: the platform shows graph_screen() when it chooses to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framebuffer.h"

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

// Each call below writes one line to the trace when it is on. A call that
// needs an open screen does nothing while graphics is closed (getpixel and
// getmax* return 0) and leaves grNoInitGraph for graphresult.

// Makes CGA (driver 1) or EGA and VGA (3 and 9) available; returns the
// driver's number: 1 for CGA_driver, 9 for EGAVGA_driver.
int16_t registerbgidriver(BgiDriver driver);
int16_t registerbgifont(BgiFont font); // 2 for small_font
// A driver number from 11 on for the driver file NAME.BGI, the same for the
// same name in any case; grInvalidDriver unless the name is 1 to 8 letters or
// digits. detect must be null: user drivers are data files here, not code.
int16_t installuserdriver(const char* name, int16_t (*detect)(void));
// Driver 0 detects the adapter (graph_set_adapter). A user driver's file
// comes from the driver reader, given pathtodriver ("" is the current
// directory). On success a new screen cleared to 0, drawing and
// fill colour getmaxcolor(), solid fill, font 2 at user size 1:1. On failure
// *graphdriver is set to the (negative) error code, as of old.
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* pathtodriver);
void closegraph(void);
// The latest error code, then grOk until the next error.
int16_t graphresult(void);
// The text of an error code; for the latest error with a cause of its own it
// names the file and what was wrong. Valid until the next error.
const char* grapherrormsg(int16_t errorcode);

int16_t getmaxx(void);
int16_t getmaxy(void);
int16_t getmaxcolor(void);

// Colours above getmaxcolor() keep only the mode's bits (& 15, & 3, & 1).
void setcolor(int16_t colour);
// Pattern 0 fills with colour 0; patterns 1 to 11 all fill solid in colour.
void setfillstyle(int16_t pattern, int16_t colour);
// Checks its arguments; lines are always drawn solid and one pixel wide.
void setlinestyle(int16_t linestyle, uint16_t upattern, int16_t thickness);
// Font 2 only (else grInvalidFont), direction 0 (horizontal) only; charsize
// 0 scales text by the user size, 1 to 10 by charsize:1.
void settextstyle(int16_t font, int16_t direction, int16_t charsize);
// The scale for charsize 0, mult/div in x and in y; all must be positive.
void setusercharsize(int16_t multx, int16_t divx, int16_t multy, int16_t divy);

void putpixel(int16_t x, int16_t y, int16_t colour);
int16_t getpixel(int16_t x, int16_t y); // 0 off the screen
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void bar(int16_t left, int16_t top, int16_t right, int16_t bottom);
void ellipse(int16_t x, int16_t y, int16_t stangle, int16_t endangle, int16_t xradius,
             int16_t yradius);
void outtextxy(int16_t x, int16_t y, const char* text);
int16_t textwidth(const char* text);

// The layer's own calls, for the platform; they are not traced.

// The screen last opened. It stays readable after closegraph (until the next
// initgraph) so the platform can still show or save the final picture.
// Null before the first successful initgraph.
const Framebuffer* graph_screen(void);

enum class Adapter { vga, ega, cga };
// Which adapter detection (driver 0) finds; VGA unless told otherwise.
void graph_set_adapter(Adapter adapter);
// Where user driver files come from: the layer reads no files itself, as a
// decoder takes a buffer. The reader finds file ("SVGA16.BGI") starting from
// initgraph's path, reads at most graph_driver_file_limit + 1 bytes of it (a
// longer file is refused), and returns true with them in *bytes and the path
// it read in *where, or false with *error saying why the file was not found.
using DriverFileReader = bool (*)(const std::string& file, const char* path, std::string* bytes,
                                  std::string* where, std::string* error);
void graph_set_driver_reader(DriverFileReader reader);
constexpr size_t graph_driver_file_limit = 64 * 1024;
// Back to the state at program start: closed, no screen, nothing registered
// or installed, VGA detected, no driver reader. For tests.
void graph_reset(void);
