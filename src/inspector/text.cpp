#include "text.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

const TextGlyph* glyph_of(const TextFont& font, char c) {
    return c >= ' ' && c <= '~' ? &font.glyphs[c - ' '] : nullptr;
}

} // namespace

bool text_load(TextFont& font, const char* path, int pixel_size, std::string* error) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        *error = "FreeType cannot start";
        return false;
    }
    FT_Face face;
    bool loaded = FT_New_Face(library, path, 0, &face) == 0;
    if (!loaded) *error = std::string("cannot read the font ") + path;
    if (loaded && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size))) {
        *error = std::string("the font ") + path + " has no size " + std::to_string(pixel_size);
        loaded = false;
    }
    for (int n = 0; loaded && n < 95; ++n) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(' ' + n), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        TextGlyph& glyph = font.glyphs[n];
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.height = static_cast<int>(slot->bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = static_cast<int>(slot->advance.x >> 6);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x)
                glyph.coverage[static_cast<size_t>(y) * glyph.width + x] =
                    slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    }
    if (loaded) {
        font.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        // the font's own line gap can be less than its glyphs' extent
        const int extent =
            static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
        font.line_height = std::max(static_cast<int>(face->size->metrics.height >> 6), extent);
    }
    FT_Done_FreeType(library); // and the face with it
    return loaded;
}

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
