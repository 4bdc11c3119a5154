/*
 * Decodes UTF-8 text and blends it into an image from the coverage maps of a filled TextFont, or
 * fills such a font from a flat table. Drawing and measuring share one decoder and one glyph
 * lookup, so a measured width is the sum of the advances that drawing moves the pen by. Wrapping
 * measures a candidate line first and then hands it to text_draw.
 */
#include "text.h"

#include <algorithm>
#include <string>

namespace {

bool continues(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character UTF-8 text starts with, moving text past it; a byte that
// starts no well-formed sequence is passed over as one of its own, read as 0.
char32_t next_character(const char*& text) {
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000}; // for each length, no overlong
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong ones, and
    // 0xF5 upwards would pass U+10FFFF, so none of these can lead.
    const int length = bytes[0] < 0x80                       ? 1
                       : bytes[0] >= 0xC2 && bytes[0] < 0xE0 ? 2
                       : bytes[0] >= 0xE0 && bytes[0] < 0xF0 ? 3
                       : bytes[0] >= 0xF0 && bytes[0] < 0xF5 ? 4
                                                             : 0;
    if (length == 0) {
        ++text;
        return 0;
    }
    // The shift leaves the lead byte's payload bits: for E2 89 88 the mask is 0x0F, giving 0x2,
    // then 0x89, then 0x2248.
    char32_t c = length == 1 ? bytes[0] : bytes[0] & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        // The terminating 0 is no continuation byte either, so a sequence cut off by the end of
        // the string stops here before anything past it is read.
        if (!continues(bytes[k])) {
            ++text;
            return 0;
        }
        c = c << 6 | (bytes[k] & 0x3F);
    }
    if (c < least[length]) {
        ++text;
        return 0;
    }
    text += length;
    return c;
}

// Null for a character the font lacks, which includes the 0 of a malformed byte; callers then skip
// it without moving the pen.
const TextGlyph* glyph_of(const TextFont& font, char32_t c) {
    if (c >= U' ' && c <= U'~') return &font.glyphs[c - U' '];
    for (int n = 95; n < text_glyph_count; ++n)
        if (text_glyph_character(n) == c) return &font.glyphs[n];
    return nullptr;
}

} // namespace

void text_draw(RgbImage& image, const TextFont& font, int x, int y, const char* text,
               uint32_t rgb) {
    const int baseline = y + font.ascent;
    while (*text) {
        const TextGlyph* glyph = glyph_of(font, next_character(text));
        if (!glyph) continue;
        // clipped once a glyph, then blended without checks
        const int left = x + glyph->left, top = baseline - glyph->top;
        // With left at -3 and a width of 8, columns 3 to 7 are drawn; a glyph wholly outside gets
        // an empty range, yet still advances the pen below.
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
    while (*text)
        if (const TextGlyph* glyph = glyph_of(font, next_character(text))) width += glyph->advance;
    return width;
}

int text_draw_wrapped(RgbImage& image, const TextFont& font, int x, int y, int width,
                      const char* text, uint32_t rgb) {
    int lines = 0;
    std::string line;
    while (*text) {
        // as many words as fit, and at least one
        const char* end = text;
        for (const char* next = text; *next;) {
            const char* space = next;
            while (*space && *space != ' ') ++space;
            // The width is measured from the line's start, spaces included. While end is still at
            // text nothing has been accepted, so an overlong word passes.
            if (end != text && text_width(font, std::string(text, space).c_str()) > width) break;
            end = space;
            next = *space ? space + 1 : space;
        }
        line.assign(text, end);
        text_draw(image, font, x, y + lines++ * font.line_height, line.c_str(), rgb);
        // Drops the one space at the break. This also guarantees progress when the line is empty
        // because text began with a space.
        text = *end ? end + 1 : end;
    }
    return lines;
}

void text_from_table(TextFont& font, const TextTable& table) {
    font.ascent = table.ascent;
    font.line_height = table.line_height;
    for (int n = 0; n < text_glyph_count; ++n) {
        const TextTableGlyph& from = table.glyphs[n];
        TextGlyph& glyph = font.glyphs[n];
        glyph.width = from.width;
        glyph.height = from.height;
        glyph.left = from.left;
        glyph.top = from.top;
        glyph.advance = from.advance;
        const uint8_t* coverage = table.coverage + from.offset;
        // The font gets its own copy, packed row by row without padding, as text_draw indexes it.
        glyph.coverage.assign(coverage, coverage + static_cast<size_t>(from.width) * from.height);
    }
}
