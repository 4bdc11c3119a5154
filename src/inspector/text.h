// Text in a TrueType font, rasterised by FreeType once per glyph when the
// font is loaded and blended from those coverage maps afterwards.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "rgb_image.h"

struct TextGlyph {
    int width = 0, height = 0; // the coverage map
    int left = 0, top = 0;     // its corner from the pen, top upwards from the baseline
    int advance = 0;
    std::vector<uint8_t> coverage;
};

// The characters the fonts hold: printable ASCII, ' ' to '~', then these.
constexpr char32_t text_characters_beyond_ascii[] = {U'\u2248'}; // ≈
constexpr int text_glyph_count = 95 + static_cast<int>(std::size(text_characters_beyond_ascii));
constexpr char32_t text_glyph_character(int n) {
    return n < 95 ? static_cast<char32_t>(U' ' + n) : text_characters_beyond_ascii[n - 95];
}

struct TextFont {
    int ascent = 0;      // baseline below the top of a line
    int line_height = 0; // from one baseline to the next
    TextGlyph glyphs[text_glyph_count];
};

// False with *error when the font at path cannot be read at that size. Where
// FreeType is built in it reads the file (text_freetype.cpp); a build without
// it has the one font FreeType rasterised for it when it was built
// (text_compiled.cpp, made by tools/font_table).
bool text_load(TextFont& font, const char* path, int pixel_size, std::string* error);
// Draws UTF-8 text with the top of its line at y; characters the font does not
// hold, and bytes that are no UTF-8, are skipped.
void text_draw(RgbImage& image, const TextFont& font, int x, int y, const char* text, uint32_t rgb);
int text_width(const TextFont& font, const char* text);
// The same in lines no wider than width, broken at spaces (a word wider than
// that alone on a line), a line_height apart; the lines it took.
int text_draw_wrapped(RgbImage& image, const TextFont& font, int x, int y, int width,
                      const char* text, uint32_t rgb);

// A font as text_load gave it when the program was built: what tools/font_table
// writes, and what a build without FreeType loads.
struct TextTableGlyph {
    int16_t width, height, left, top, advance;
    uint32_t offset; // of its coverage map in TextTable::coverage
};
struct TextTable {
    const char* path; // the font file it was rasterised from
    int pixel_size;
    int ascent, line_height;
    TextTableGlyph glyphs[text_glyph_count];
    const uint8_t* coverage; // every glyph's map, row by row
};
void text_from_table(TextFont& font, const TextTable& table);
// The table a build compiles in, where it does: written by tools/font_table.
extern const TextTable compiled_font;
