// Text in a TrueType font, rasterised by FreeType once per glyph when the
// font is loaded and blended from those coverage maps afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rgb_image.h"

struct TextGlyph {
    int width = 0, height = 0; // the coverage map
    int left = 0, top = 0;     // its corner from the pen, top upwards from the baseline
    int advance = 0;
    std::vector<uint8_t> coverage;
};

struct TextFont {
    int ascent = 0;       // baseline below the top of a line
    int line_height = 0;  // from one baseline to the next
    TextGlyph glyphs[95]; // ' ' to '~'
};

// False with *error when FreeType cannot read the font at path.
bool text_load(TextFont& font, const char* path, int pixel_size, std::string* error);
// Draws text with the top of its line at y; characters outside printable ASCII are skipped.
void text_draw(RgbImage& image, const TextFont& font, int x, int y, const char* text, uint32_t rgb);
int text_width(const TextFont& font, const char* text);
