// The fonts of a build with FreeType: read from their files.
#include "text.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

// Failures after the library has started fall through to the single release at the end, and leave
// font as it was. error is written without a test, so it must not be null.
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
    for (int n = 0; loaded && n < text_glyph_count; ++n) {
        // A glyph that fails to load does not fail the font: its entry stays as it was, empty in a
        // new font.
        if (FT_Load_Char(face, text_glyph_character(n), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        TextGlyph& glyph = font.glyphs[n];
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.height = static_cast<int>(slot->bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        // FreeType counts in 64ths of a pixel here: 576 >> 6 is 9 pixels.
        glyph.advance = static_cast<int>(slot->advance.x >> 6);
        // The slot is reused by the next load, so the bitmap is copied now, row by row, because
        // pitch may differ from width.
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
        // The descender is negative: 15 above and 4 below give an extent of 19, which wins over a
        // height of 18.
        font.line_height = std::max(static_cast<int>(face->size->metrics.height >> 6), extent);
    }
    FT_Done_FreeType(library); // and the face with it
    return loaded;
}
