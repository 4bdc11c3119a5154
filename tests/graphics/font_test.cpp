/*
 * Draws text into small framebuffers in memory and judges the pixels, mostly at both 1:1 and 2:1.
 * Some tests measure the box around the ink or count its connected parts; others compare two
 * drawings that must agree, such as a text drawn whole and in two pieces, or a clipped text and a
 * window cut from a larger screen. The helpers take any nonzero pixel as ink, so they need a
 * screen that starts at 0 and a nonzero text colour. Widths from font_text_width are pen advances,
 * and the tests tie them to where the ink lands.
 */
#include "font.h"

#include <gtest/gtest.h>

#include "picture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The first two numbers act on the width and the last two on the height; the first of each pair
// multiplies.
const TextScale unit{1, 1, 1, 1};
const TextScale doubled{2, 1, 2, 1};
const TextScale scales[] = {unit, doubled};

std::string printable_ascii() {
    std::string s;
    for (int c = 32; c <= 126; c++) s += static_cast<char>(c);
    return s;
}

uint8_t at(const Framebuffer& fb, int x, int y) {
    // Pixels lie row by row. There is no bounds check, so callers keep x and y inside the screen.
    return fb.pixels[static_cast<size_t>(y) * fb.width + x];
}

struct Box {
    // The start values lose to any real pixel under min and max, and right stays -1 if none is
    // found, which is what empty tests. Both edges are inclusive, so a width is right - left + 1.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

Box touched(const Framebuffer& fb) {
    Box box;
    for (int y = 0; y < fb.height; y++)
        for (int x = 0; x < fb.width; x++)
            if (at(fb, x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

TEST(FontTest, LineFillsItsStatusLineHeightAndNoMore) {
    struct Case {
        TextScale scale;
        int rows; // the status line is one row taller
    };
    for (const Case& c : {Case{unit, 11}, Case{doubled, 21}}) {
        const std::string all = printable_ascii();
        const int x = 3, y = 5;
        // The text starts at row 5 of a screen 20 rows taller than it needs, which leaves 15 free
        // rows below: a stroke that ran too low would show there instead of being clipped.
        Framebuffer fb = blank_screen(font_text_width(all.c_str(), c.scale) + 10, c.rows + 20);
        font_draw_text(fb, x, y, all.c_str(), c.scale, 15);
        const Box box = touched(fb);
        EXPECT_EQ(box.top, y) << c.rows;
        EXPECT_EQ(box.bottom, y + c.rows - 1) << c.rows;
        EXPECT_GE(box.left, x) << c.rows;
    }
}

// The status-line size as it looks: cap height 8 rows below one free row.
TEST(FontTest, DrawsFAndDottedCharactersAtOneToOne) {
    // The pen starts at column 1 and the stem stands in column 2, so a glyph brings its own blank
    // column. The advance of 12 ends at column 13, just past the colon.
    Framebuffer fb = blank_screen(14, 13);
    font_draw_text(fb, 1, 1, "Fi:", unit, 15);
    // clang-format off
    EXPECT_TRUE(same_pixels({"..............",
                             "..............",
                             "..FFFFF.FF....",
                             "..F...........",
                             "..F.....F.....",
                             "..FFFF..F..FF.",
                             "..F.....F.....",
                             "..F.....F..FF.",
                             "..F.....F..F..",
                             "..F.....F.....",
                             "..............",
                             "..............",
                             ".............."},
                            fb));
    // clang-format on
    EXPECT_EQ(font_text_width("Fi:", unit), 12);
}

TEST(FontTest, CapitalsAreReadablySized) {
    for (const TextScale& scale : scales) {
        Framebuffer fb = blank_screen(60, 40);
        font_draw_text(fb, 0, 0, "H", scale, 15);
        const Box box = touched(fb);
        const int height = box.bottom - box.top + 1;
        EXPECT_EQ(height, scale.multy == 1 ? 8 : 14);
        // Integer division makes the limits 2 and 4, so the H must span at least 4 columns at 1:1
        // and 6 at 2:1.
        EXPECT_GT(box.right - box.left, height / 3);
    }
}

TEST(FontTest, WidthIsThePenAdvance) {
    const std::string pieces[][2] = {
        {"F", "F"},
        {"Arrows,PgUp", ",PgDn,Home"},
        {"orbit: ", "        1  "},
        {" ", "i"},
        {"R:+0.00000000 ", "I:+0.00000000 st:0.00195312"},
        {printable_ascii(), "W"},
    };
    for (const TextScale& scale : scales) {
        for (const auto& p : pieces) {
            const std::string whole = p[0] + p[1];
            const int w0 = font_text_width(p[0].c_str(), scale);
            const int w1 = font_text_width(p[1].c_str(), scale);
            // Widths must add up exactly, whatever the split, because callers place a second piece
            // at x + w0; rounding the whole string once instead of each character would break
            // this.
            ASSERT_EQ(font_text_width(whole.c_str(), scale), w0 + w1) << whole;

            const int x = 4, y = 3;
            Framebuffer together = blank_screen(w0 + w1 + 12, 30);
            font_draw_text(together, x, y, whole.c_str(), scale, 9);
            Framebuffer apart = blank_screen(w0 + w1 + 12, 30);
            font_draw_text(apart, x, y, p[0].c_str(), scale, 9);
            font_draw_text(apart, x + w0, y, p[1].c_str(), scale, 9);
            EXPECT_TRUE(same_pixels(together, apart)) << whole;

            const Box box = touched(together);
            // The advance covers columns up to x + w0 + w1 - 1, so ink may touch one column beyond
            // it but no more.
            EXPECT_LE(box.right, x + w0 + w1) << whole;
        }
        EXPECT_EQ(font_text_width("", scale), 0);
        EXPECT_GT(font_text_width(" ", scale), 0);
    }
}

TEST(FontTest, WidthGrowsWithTheHorizontalScale) {
    // The tolerance below is the length of this string, 33 characters, so the two have to change
    // together.
    const char* text = "Arrows,PgUp,PgDn,Home,End to move";
    const int narrow = font_text_width(text, unit);
    const int wide = font_text_width(text, TextScale{2, 1, 1, 1});
    EXPECT_NEAR(wide, 2 * narrow, 33); // one rounding per character
    EXPECT_EQ(font_text_width(text, TextScale{1, 1, 2, 1}), narrow);
}

TEST(FontTest, NonPrintableBytesAreSkipped) {
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // joined to the A it would be the single byte 0x1A. Where char is signed, \x80 and \xff are
    // negative, so the skipping must hold below 32 as well as above 126.
    const char* with = "\x01"
                       "A\tB\x7f\x80\n"
                       "C\xff\x1f";
    for (const TextScale& scale : scales) {
        EXPECT_EQ(font_text_width(with, scale), font_text_width("ABC", scale));
        Framebuffer a = blank_screen(80, 30), b = blank_screen(80, 30);
        font_draw_text(a, 2, 2, with, scale, 15);
        font_draw_text(b, 2, 2, "ABC", scale, 15);
        EXPECT_TRUE(same_pixels(a, b));
    }
}

TEST(FontTest, EveryVisibleCharacterDrawsInsideItsAdvance) {
    for (const TextScale& scale : scales) {
        for (int c = 32; c <= 126; c++) {
            const char text[2] = {static_cast<char>(c), 0};
            const int x = 5;
            Framebuffer fb = blank_screen(60, 30);
            font_draw_text(fb, x, 2, text, scale, 15);
            const Box box = touched(fb);
            if (c == ' ') {
                EXPECT_TRUE(box.empty());
                continue;
            }
            // An empty box would pass both comparisons below, with left at 1 << 30 and right at
            // -1, so a missing glyph has to be caught here.
            ASSERT_FALSE(box.empty()) << "'" << text << "'";
            EXPECT_GE(box.left, x) << "'" << text << "'";
            EXPECT_LE(box.right, x + font_text_width(text, scale)) << "'" << text << "'";
        }
    }
}

TEST(FontTest, StrokesUseTheGivenColourOnly) {
    Framebuffer fb = blank_screen(120, 20);
    // A background other than 0 shows that drawing leaves the pixels between the strokes alone
    // rather than filling a cell.
    std::fill(fb.pixels.begin(), fb.pixels.end(), 3);
    font_draw_text(fb, 1, 1, "Home,End", unit, 12);
    int strokes = 0;
    for (uint8_t p : fb.pixels) {
        EXPECT_TRUE(p == 3 || p == 12);
        strokes += p == 12;
    }
    EXPECT_GT(strokes, 0);
}

// Pixels joined to their 8 neighbours form one blot.
int blots(const Framebuffer& fb) {
    // Flood fill from each ink pixel not yet seen. Pixels are marked when pushed, not when popped,
    // so none enters the list twice; diagonal neighbours count as joined.
    std::vector<bool> seen(fb.pixels.size());
    int count = 0;
    for (size_t start = 0; start < fb.pixels.size(); start++) {
        if (!fb.pixels[start] || seen[start]) continue;
        count++;
        std::vector<size_t> todo{start};
        seen[start] = true;
        while (!todo.empty()) {
            const int x = static_cast<int>(todo.back() % fb.width);
            const int y = static_cast<int>(todo.back() / fb.width);
            todo.pop_back();
            for (int ny = y - 1; ny <= y + 1; ny++)
                for (int nx = x - 1; nx <= x + 1; nx++) {
                    if (nx < 0 || ny < 0 || nx >= fb.width || ny >= fb.height) continue;
                    const size_t n = static_cast<size_t>(ny) * fb.width + nx;
                    if (fb.pixels[n] && !seen[n]) {
                        seen[n] = true;
                        todo.push_back(n);
                    }
                }
        }
    }
    return count;
}

TEST(FontTest, DotsStayApartFromTheirStrokes) {
    struct Case {
        const char* text;
        int blots;
    };
    // One blot would mean that dot and stroke have merged, three that a stroke has broken up.
    const Case cases[] = {{"i", 2}, {"j", 2}, {":", 2}, {";", 2}, {"!", 2}, {"?", 2}, {"\"", 2}};
    for (const TextScale& scale : scales) {
        for (const Case& c : cases) {
            Framebuffer fb = blank_screen(30, 30);
            font_draw_text(fb, 1, 1, c.text, scale, 15);
            EXPECT_EQ(blots(fb), c.blots) << c.text << " at " << scale.multy << ":1";
        }
    }
}

// F has its stem on the left and its longer bar at the top: a flip shows.
TEST(FontTest, FIsUprightAndNotMirrored) {
    for (const TextScale& scale : scales) {
        Framebuffer fb = blank_screen(40, 30);
        font_draw_text(fb, 0, 0, "F", scale, 15);
        const Box box = touched(fb);
        auto row_count = [&](int y) {
            int n = 0;
            for (int x = 0; x < fb.width; x++) n += at(fb, x, y) != 0;
            return n;
        };
        auto column_count = [&](int x) {
            int n = 0;
            for (int y = 0; y < fb.height; y++) n += at(fb, x, y) != 0;
            return n;
        };
        // The leftmost column is inked over the full height, which only an unmirrored stem gives.
        // The bottom row holds a single pixel, so the stem stays one pixel wide at 2:1 too.
        EXPECT_EQ(column_count(box.left), box.bottom - box.top + 1);
        EXPECT_GT(row_count(box.top), row_count(box.bottom));
        EXPECT_EQ(row_count(box.bottom), 1);
        EXPECT_LT(column_count(box.right), column_count(box.left));
    }
}

TEST(FontTest, TextMovesWithItsOrigin) {
    const int dx = 13, dy = 7;
    for (const TextScale& scale : scales) {
        for (const char* text : {"F", "Fg;"}) {
            Framebuffer origin = blank_screen(80, 40), moved = blank_screen(80, 40);
            font_draw_text(origin, 0, 0, text, scale, 15);
            font_draw_text(moved, dx, dy, text, scale, 15);
            Framebuffer shifted = blank_screen(80, 40);
            // The limits keep the shifted copy inside the 80 x 40 screen. Equality then shows that
            // rounding does not depend on the origin.
            for (int y = 0; y + dy < 40; y++)
                for (int x = 0; x + dx < 80; x++)
                    shifted.pixels[static_cast<size_t>(y + dy) * 80 + x + dx] = at(origin, x, y);
            EXPECT_TRUE(same_pixels(shifted, moved)) << text;
        }
    }
}

TEST(FontTest, ChangingScaleAndBackDrawsTheSame) {
    const char* text = "st:0.00195312";
    Framebuffer first = blank_screen(200, 30);
    // Both copies are taken while first is still blank. The 2:1 drawing comes between the two at
    // 1:1, so anything a call left behind for the next would show.
    Framebuffer again = first, other = first;
    font_draw_text(first, 1, 1, text, unit, 15);
    font_draw_text(other, 1, 1, text, doubled, 15);
    font_draw_text(again, 1, 1, text, unit, 15);
    EXPECT_TRUE(same_pixels(first, again));
    EXPECT_NE(first.pixels, other.pixels);
}

// A small screen must show exactly the window of the same text drawn on a
// large one, wherever the text crosses an edge.
TEST(FontTest, TextIsClippedAtEveryEdge) {
    const char* text = "Arrows,PgUp 'Esc' {|}";
    const int w = 40, h = 12;
    struct Case {
        int x, y;
    };
    // clang-format off
    const Case cases[] = {{-30, 0}, {-500, 2}, {25, 1}, {w - 1, 0}, {3, -6},
                          {3, h - 4}, {-10, -10}, {30000, 5}, {5, -30000}};
    // The large screen surrounds the small one's window with 600 pixels on each side, so x = -500
    // lands at column 100 and the text is drawn there unclipped.
    const int margin = 600;
    for (const TextScale& scale : scales) {
        for (const Case& c : cases) {
            Framebuffer small = blank_screen(w, h);
            font_draw_text(small, c.x, c.y, text, scale, 15);
            // The origins at 30000 and -30000 lie outside even the large screen, so for them the
            // test only makes the call and compares nothing.
            if (c.x < -margin + w || c.x > margin || c.y < -margin || c.y > margin) continue;
            Framebuffer large = blank_screen(w + 2 * margin, h + 2 * margin);
            font_draw_text(large, c.x + margin, c.y + margin, text, scale, 15);
            EXPECT_TRUE(same_pixels(crop(large, margin, margin, w, h), small))
                << c.x << ", " << c.y;
        }
    }
    // clang-format on
}

} // namespace
