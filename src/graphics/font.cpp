#include "font.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

#include "raster.h"

namespace {

// At 1:1 the font's full extent spans this many row steps (11 rows), the most
// that leaves a free row in the 12-row status line; 2:1 doubles it (21 rows).
constexpr int extent_steps = 10;

struct ScaledSegment {
    int x1, y1, x2, y2; // pixels from the glyph's top-left corner
};
// A glyph's strokes rasterised once: the pixels they cover, as offsets from
// the glyph's top-left corner into a screen of row_width, and their bounds.
struct GlyphPixels {
    size_t first, count;
    int left, top, right, bottom;
};
struct ScaledGlyph {
    int advance;
    size_t first_segment, segment_count;
    GlyphPixels pixels;
};
struct ScaledFont {
    TextScale scale;
    int row_width;
    ScaledGlyph glyphs[font_glyph_count];
    std::vector<ScaledSegment> segments;
    std::vector<ptrdiff_t> offsets;
    std::vector<int16_t> dx, dy; // the same pixels as columns and rows, for clipped glyphs
};

long long floor_div(long long n, long long d) {
    assert(d > 0);
    return n / d - (n % d < 0 ? 1 : 0);
}

// Hershey units to pixels at mult / div, floored after adding phase quarters
// of a pixel. One scale serves x and y, so pixels stay square.
int to_pixels(int units, int mult, int div, int phase_quarters) {
    const long long n = static_cast<long long>(units) * extent_steps * mult;
    const long long d = static_cast<long long>(font_bottom - font_top) * div;
    return static_cast<int>(floor_div(4 * n + phase_quarters * d, 4 * d));
}

// Columns round to the nearest pixel; a point moves to the next row only from
// three quarters of the way on, which at 1:1 keeps the dots of i, j, :, ! and ?
// off their strokes at no cost in height.
constexpr int column_phase = 2, row_phase = 1;

// Draws the glyph's strokes into a scratch screen of its own size and keeps
// the pixels they cover: the same pixels raster_line gives anywhere, since a
// line's pattern does not depend on where it lies.
void rasterise_glyph(ScaledFont& font, ScaledGlyph& g) {
    GlyphPixels& gp = g.pixels;
    gp = {font.offsets.size(), 0, 0, 0, -1, -1};
    if (g.segment_count == 0) return;
    const ScaledSegment* segs = &font.segments[g.first_segment];
    gp.left = gp.right = segs[0].x1;
    gp.top = gp.bottom = segs[0].y1;
    for (size_t k = 0; k < g.segment_count; k++) {
        gp.left = std::min({gp.left, segs[k].x1, segs[k].x2});
        gp.right = std::max({gp.right, segs[k].x1, segs[k].x2});
        gp.top = std::min({gp.top, segs[k].y1, segs[k].y2});
        gp.bottom = std::max({gp.bottom, segs[k].y1, segs[k].y2});
    }
    Framebuffer scratch;
    scratch.width = gp.right - gp.left + 1;
    scratch.height = gp.bottom - gp.top + 1;
    scratch.colours = 2;
    scratch.pixels.assign(static_cast<size_t>(scratch.width) * scratch.height, 0);
    for (size_t k = 0; k < g.segment_count; k++)
        raster_line(scratch, segs[k].x1 - gp.left, segs[k].y1 - gp.top, segs[k].x2 - gp.left,
                    segs[k].y2 - gp.top, 1);
    for (int y = 0; y < scratch.height; y++)
        for (int x = 0; x < scratch.width; x++) {
            if (!scratch.pixels[static_cast<size_t>(y) * scratch.width + x]) continue;
            const int col = x + gp.left, row = y + gp.top;
            font.offsets.push_back(static_cast<ptrdiff_t>(row) * font.row_width + col);
            font.dx.push_back(static_cast<int16_t>(col));
            font.dy.push_back(static_cast<int16_t>(row));
        }
    gp.count = font.offsets.size() - gp.first;
}

ScaledFont scale_font(TextScale scale, int row_width) {
    assert(scale.multx > 0 && scale.divx > 0 && scale.multy > 0 && scale.divy > 0);
    ScaledFont font;
    font.scale = scale;
    font.row_width = row_width;
    auto px = [&](int x, const FontGlyph& g) {
        return to_pixels(x - g.left, scale.multx, scale.divx, column_phase);
    };
    auto py = [&](int y) { return to_pixels(y - font_top, scale.multy, scale.divy, row_phase); };
    for (int i = 0; i < font_glyph_count; i++) {
        const FontGlyph& g = font_glyphs[i];
        font.glyphs[i] = {px(g.right, g), font.segments.size(), g.segment_count, {}};
        for (int k = g.first_segment; k < g.first_segment + g.segment_count; k++) {
            const FontSegment& s = font_segments[k];
            font.segments.push_back({px(s.x1, g), py(s.y1), px(s.x2, g), py(s.y2)});
        }
        rasterise_glyph(font, font.glyphs[i]);
    }
    return font;
}

bool same_scale(TextScale a, TextScale b) {
    return a.multx == b.multx && a.divx == b.divx && a.multy == b.multy && a.divy == b.divy;
}

// The programs set one text scale per run on one screen width, so a single
// cached font turns every later draw into bare pixel stores.
// Widths do not depend on the screen: they take the cache at any row width.
constexpr int any_row_width = 0;

const ScaledFont& scaled_font(TextScale scale, int row_width) {
    static ScaledFont cache = scale_font(scale, row_width);
    if (!same_scale(cache.scale, scale) ||
        (row_width != any_row_width && cache.row_width != row_width))
        cache = scale_font(scale, row_width);
    return cache;
}

void draw_glyph(Framebuffer& fb, int x, int y, const ScaledFont& font, const GlyphPixels& gp,
                uint8_t colour) {
    if (x + gp.left >= 0 && x + gp.right < fb.width && y + gp.top >= 0 &&
        y + gp.bottom < fb.height) {
        uint8_t* origin = fb.pixels.data() + static_cast<ptrdiff_t>(y) * fb.width + x;
        const ptrdiff_t* offset = &font.offsets[gp.first];
        for (size_t k = 0; k < gp.count; k++) origin[offset[k]] = colour;
        return;
    }
    for (size_t k = gp.first; k < gp.first + gp.count; k++)
        raster_pixel(fb, x + font.dx[k], y + font.dy[k], colour);
}

const ScaledGlyph* glyph_of(const ScaledFont& font, char c) {
    const int index = static_cast<unsigned char>(c) - font_first_char;
    return index >= 0 && index < font_glyph_count ? &font.glyphs[index] : nullptr;
}

} // namespace

int font_text_width(const char* text, TextScale scale) {
    assert(text);
    const ScaledFont& font = scaled_font(scale, any_row_width);
    int width = 0;
    for (const char* c = text; *c; c++)
        if (const ScaledGlyph* g = glyph_of(font, *c)) width += g->advance;
    return width;
}

void font_draw_text(Framebuffer& fb, int x, int y, const char* text, TextScale scale,
                    uint8_t colour) {
    assert(text);
    const ScaledFont& font = scaled_font(scale, fb.width);
    for (const char* c = text; *c; c++) {
        const ScaledGlyph* g = glyph_of(font, *c);
        if (!g) continue;
        draw_glyph(fb, x, y, font, g->pixels, colour);
        x += g->advance;
    }
}
