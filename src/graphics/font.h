// The stroked font: the Hershey simplex Roman glyphs, compiled in at build time.
#pragma once

#include <cstdint>

#include "graphics.h"

struct TextScale {
    int multx = 1, divx = 1, multy = 1, divy = 1;
};

// The advance of text in pixels: exactly how far font_draw_text moves the pen,
// so width(a + b) = width(a) + width(b).
int font_text_width(const char* text, TextScale scale);
// Draws text with its top-left corner at (x, y); characters outside
// printable ASCII are skipped. At 1:1 the font's full extent is 11 rows tall,
// at 2:1 21 rows.
void font_draw_text(Framebuffer& fb, int x, int y, const char* text, TextScale scale,
                    uint8_t colour);

// The glyph table that hershey_table generates from the font file, in Hershey
// units: x and y (downwards) from the glyph's centre.
constexpr int font_first_char = ' ';
constexpr int font_glyph_count = 95; // ' ' to '~'

struct FontSegment {
    int8_t x1, y1, x2, y2;
};
struct FontGlyph {
    int8_t left, right; // the pen advances by right - left
    uint16_t first_segment, segment_count;
};

extern const int font_top;    // the smallest y of any glyph
extern const int font_bottom; // the largest y of any glyph
extern const FontGlyph font_glyphs[font_glyph_count];
extern const FontSegment font_segments[];
