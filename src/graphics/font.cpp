#include "font.h"

#include <cassert>
#include <vector>

#include "raster.h"

namespace {

// At 1:1 the font's full extent spans this many row steps (11 rows), the most
// that leaves a free row in the 12-row status line; 2:1 doubles it (21 rows).
constexpr int extent_steps = 10;

struct ScaledSegment {
    int x1, y1, x2, y2; // pixels from the glyph's top-left corner
};
struct ScaledGlyph {
    int advance;
    size_t first_segment, segment_count;
};
struct ScaledFont {
    TextScale scale;
    ScaledGlyph glyphs[font_glyph_count];
    std::vector<ScaledSegment> segments;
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

ScaledFont scale_font(TextScale scale) {
    assert(scale.multx > 0 && scale.divx > 0 && scale.multy > 0 && scale.divy > 0);
    ScaledFont font;
    font.scale = scale;
    auto px = [&](int x, const FontGlyph& g) {
        return to_pixels(x - g.left, scale.multx, scale.divx, column_phase);
    };
    auto py = [&](int y) { return to_pixels(y - font_top, scale.multy, scale.divy, row_phase); };
    for (int i = 0; i < font_glyph_count; i++) {
        const FontGlyph& g = font_glyphs[i];
        font.glyphs[i] = {px(g.right, g), font.segments.size(), g.segment_count};
        for (int k = g.first_segment; k < g.first_segment + g.segment_count; k++) {
            const FontSegment& s = font_segments[k];
            font.segments.push_back({px(s.x1, g), py(s.y1), px(s.x2, g), py(s.y2)});
        }
    }
    return font;
}

bool same_scale(TextScale a, TextScale b) {
    return a.multx == b.multx && a.divx == b.divx && a.multy == b.multy && a.divy == b.divy;
}

// The programs set one text scale per run, so a single cached scale turns
// every later draw into bare line calls.
const ScaledFont& scaled_font(TextScale scale) {
    static ScaledFont cache = scale_font(scale);
    if (!same_scale(cache.scale, scale)) cache = scale_font(scale);
    return cache;
}

const ScaledGlyph* glyph_of(const ScaledFont& font, char c) {
    const int index = static_cast<unsigned char>(c) - font_first_char;
    return index >= 0 && index < font_glyph_count ? &font.glyphs[index] : nullptr;
}

} // namespace

int font_text_width(const char* text, TextScale scale) {
    assert(text);
    const ScaledFont& font = scaled_font(scale);
    int width = 0;
    for (const char* c = text; *c; c++)
        if (const ScaledGlyph* g = glyph_of(font, *c)) width += g->advance;
    return width;
}

void font_draw_text(Framebuffer& fb, int x, int y, const char* text, TextScale scale,
                    uint8_t colour) {
    assert(text);
    const ScaledFont& font = scaled_font(scale);
    for (const char* c = text; *c; c++) {
        const ScaledGlyph* g = glyph_of(font, *c);
        if (!g) continue;
        for (size_t k = g->first_segment; k < g->first_segment + g->segment_count; k++) {
            const ScaledSegment& s = font.segments[k];
            raster_line(fb, x + s.x1, y + s.y1, x + s.x2, y + s.y2, colour);
        }
        x += g->advance;
    }
}
