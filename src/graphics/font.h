// The stroked font: the Hershey simplex Roman glyphs, compiled in at build time.
#pragma once

#include "graphics.h"

struct TextScale {
    int multx = 1, divx = 1, multy = 1, divy = 1;
};

// The advance of text in pixels: exactly how far font_draw_text moves the pen.
int font_text_width(const char* text, TextScale scale);
// Draws text with its top-left corner at (x, y); characters outside
// printable ASCII are skipped.
void font_draw_text(Framebuffer& fb, int x, int y, const char* text, TextScale scale,
                    uint8_t colour);
