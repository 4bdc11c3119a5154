#include "text.h"

#include <algorithm>

namespace {

const TextGlyph* glyph_of(const TextFont& font, char c) {
    return c >= ' ' && c <= '~' ? &font.glyphs[c - ' '] : nullptr;
}

} // namespace

void text_draw(RgbImage& image, const TextFont& font, int x, int y, const char* text,
               uint32_t rgb) {
    const int baseline = y + font.ascent;
    for (; *text; ++text) {
        const TextGlyph* glyph = glyph_of(font, *text);
        if (!glyph) continue;
        // clipped once a glyph, then blended without checks
        const int left = x + glyph->left, top = baseline - glyph->top;
        const int first_column = std::max(0, -left),
                  last_column = std::min(glyph->width, image.width - left);
        const int first_row = std::max(0, -top),
                  last_row = std::min(glyph->height, image.height - top);
        for (int row = first_row; row < last_row; ++row) {
            const uint8_t* coverage = &glyph->coverage[static_cast<size_t>(row) * glyph->width];
            uint32_t* pixel = &image.pixels[static_cast<size_t>(top + row) * image.width + left];
            for (int column = first_column; column < last_column; ++column)
                if (coverage[column]) pixel[column] = rgb_mix(pixel[column], rgb, coverage[column]);
        }
        x += glyph->advance;
    }
}

int text_width(const TextFont& font, const char* text) {
    int width = 0;
    for (; *text; ++text)
        if (const TextGlyph* glyph = glyph_of(font, *text)) width += glyph->advance;
    return width;
}

void text_from_table(TextFont& font, const TextTable& table) {
    font.ascent = table.ascent;
    font.line_height = table.line_height;
    for (int n = 0; n < 95; ++n) {
        const TextTableGlyph& from = table.glyphs[n];
        TextGlyph& glyph = font.glyphs[n];
        glyph.width = from.width;
        glyph.height = from.height;
        glyph.left = from.left;
        glyph.top = from.top;
        glyph.advance = from.advance;
        const uint8_t* coverage = table.coverage + from.offset;
        glyph.coverage.assign(coverage, coverage + static_cast<size_t>(from.width) * from.height);
    }
}
