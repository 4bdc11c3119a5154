#include "font.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

#include "raster.h"

namespace {

// At 1:1 the font's full extent spans this many row steps (11 rows), the most
// that leaves a free row in the 12-row status line; 2:1 doubles it (21 rows).
constexpr int extent_steps = 10;

struct ScaledSegment {
    int x1, y1, x2, y2; // pixels from the glyph's pen position
};
// A glyph rasterised once at one scale: the pixels its strokes cover, as
// offsets from the pen position into a screen of row_width, their bounds and
// how far the pen then moves.
struct GlyphPixels {
    uint32_t first = 0, count = 0;
    int16_t left = 0, top = 0, right = -1, bottom = -1;
    int16_t advance = 0;
};
struct ScaledFont {
    TextScale scale;
    int row_width = 0;
    // By character code: codes the font lacks have no pixels and no advance.
    GlyphPixels chars[256];
    // Bounds of every glyph's pixels around its pen position, and the widest
    // advance, so text wholly on the screen is drawn without a check per glyph.
    int top = 0, bottom = 0, left = 0, right_beyond_advance = 0, widest = 0;
    std::vector<int32_t> offsets; // a glyph spans few rows, so 32 bits always hold them
    std::vector<int16_t> dx, dy;  // the same pixels as columns and rows, for clipped glyphs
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
void rasterise_glyph(ScaledFont& font, const std::vector<ScaledSegment>& segs, GlyphPixels& gp) {
    gp.first = static_cast<uint32_t>(font.offsets.size());
    if (segs.empty()) return;
    int left = segs[0].x1, right = left, top = segs[0].y1, bottom = top;
    for (const ScaledSegment& seg : segs) {
        left = std::min({left, seg.x1, seg.x2});
        right = std::max({right, seg.x1, seg.x2});
        top = std::min({top, seg.y1, seg.y2});
        bottom = std::max({bottom, seg.y1, seg.y2});
    }
    Framebuffer scratch;
    scratch.width = right - left + 1;
    scratch.height = bottom - top + 1;
    scratch.colours = 2;
    scratch.pixels.assign(static_cast<size_t>(scratch.width) * scratch.height, 0);
    for (const ScaledSegment& seg : segs)
        raster_line(scratch, seg.x1 - left, seg.y1 - top, seg.x2 - left, seg.y2 - top, 1);
    for (int y = 0; y < scratch.height; y++)
        for (int x = 0; x < scratch.width; x++) {
            if (!scratch.pixels[static_cast<size_t>(y) * scratch.width + x]) continue;
            const int col = x + left, row = y + top;
            font.offsets.push_back(row * font.row_width + col);
            font.dx.push_back(static_cast<int16_t>(col));
            font.dy.push_back(static_cast<int16_t>(row));
        }
    gp.count = static_cast<uint32_t>(font.offsets.size()) - gp.first;
    gp.left = static_cast<int16_t>(left);
    gp.right = static_cast<int16_t>(right);
    gp.top = static_cast<int16_t>(top);
    gp.bottom = static_cast<int16_t>(bottom);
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
    std::vector<ScaledSegment> segs;
    for (int i = 0; i < font_glyph_count; i++) {
        const FontGlyph& g = font_glyphs[i];
        segs.clear();
        for (int k = g.first_segment; k < g.first_segment + g.segment_count; k++) {
            const FontSegment& seg = font_segments[k];
            segs.push_back({px(seg.x1, g), py(seg.y1), px(seg.x2, g), py(seg.y2)});
        }
        GlyphPixels& gp = font.chars[font_first_char + i];
        gp.advance = static_cast<int16_t>(px(g.right, g));
        rasterise_glyph(font, segs, gp);
        font.widest = std::max<int>(font.widest, gp.advance);
        if (gp.count == 0) continue;
        font.top = std::min<int>(font.top, gp.top);
        font.bottom = std::max<int>(font.bottom, gp.bottom);
        font.left = std::min<int>(font.left, gp.left);
        font.right_beyond_advance = std::max(font.right_beyond_advance, gp.right - gp.advance);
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

// Locals throughout, so the byte stores cannot make the compiler reload the bounds.
void store_pixels(uint8_t* origin, const int32_t* offset, size_t count, uint8_t colour) {
    const int32_t* const end = offset + count;
    for (; offset != end; offset++) origin[*offset] = colour;
}

void clip_glyph(Framebuffer& fb, int x, int y, const ScaledFont& font, const GlyphPixels& gp,
                uint8_t colour) {
    for (size_t k = gp.first; k < gp.first + gp.count; k++)
        raster_pixel(fb, x + font.dx[k], y + font.dy[k], colour);
}

const GlyphPixels& glyph_of(const ScaledFont& font, const char* c) {
    return font.chars[static_cast<unsigned char>(*c)];
}

} // namespace

int font_text_width(const char* text, TextScale scale) {
    assert(text);
    const ScaledFont& font = scaled_font(scale, any_row_width);
    int width = 0;
    for (const char* c = text; *c; c++) width += glyph_of(font, c).advance;
    return width;
}

// Text wholly on the screen is checked once, by its length at the widest
// advance (which needs no pass over its glyphs); other text is drawn glyph by
// glyph, and a glyph that leaves the screen pixel by pixel.
void font_draw_text(Framebuffer& fb, int x, int y, const char* text, TextScale scale,
                    uint8_t colour) {
    assert(text);
    const ScaledFont& font = scaled_font(scale, fb.width);
    const int32_t* const offsets = font.offsets.data();
    const bool rows_inside = y + font.top >= 0 && y + font.bottom < fb.height;
    uint8_t* const row =
        rows_inside ? fb.pixels.data() + static_cast<ptrdiff_t>(y) * fb.width : nullptr;
    if (rows_inside && x + font.left >= 0 &&
        x + static_cast<long>(std::strlen(text)) * font.widest + font.right_beyond_advance <
            fb.width) {
        uint8_t* pen = row + x;
        for (const char* c = text; *c; c++) {
            const GlyphPixels& gp = glyph_of(font, c);
            store_pixels(pen, offsets + gp.first, gp.count, colour);
            pen += gp.advance;
        }
        return;
    }
    for (const char* c = text; *c; c++) {
        const GlyphPixels& gp = glyph_of(font, c);
        if (rows_inside && x + gp.left >= 0 && x + gp.right < fb.width)
            store_pixels(row + x, offsets + gp.first, gp.count, colour);
        else clip_glyph(fb, x, y, font, gp, colour);
        x += gp.advance;
    }
}
