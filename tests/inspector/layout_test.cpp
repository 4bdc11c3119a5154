/*
 * Checks the rectangles that inspector_layout computes for a given picture size and set of text
 * sizes, without drawing anything. One test pins exact pixels at one size, one sweeps many sizes
 * for rules that must hold at each, one pins which arrangement wins at chosen sizes, and the last
 * checks the limits of the size range. The tests share one constant set of text metrics, so
 * expected pixels depend on it as well as on the layout code. Small rectangle helpers turn a
 * layout into containment and overlap checks and into readable failure messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout.h"

namespace {

// The inspector's own font at 12 px: 15 px lines, 7 px a character.
constexpr InspectorTextSizes text{15, {80 * 7, 62 * 7, 49 * 7}, 66 * 7};

// The numbers as the inspector writes them: 23 lines, two more where long lines wrap.
RgbClip numbers_of(const InspectorLayout& l) {
    // The height is worked out here from the line count, so it must follow the text the inspector
    // writes. With these metrics a width of 560 or more gives 23 * 15 + 4 = 349 px, and 559 gives
    // 25 * 15 + 4 = 379 px.
    const int lines = l.numbers_width < text.table_width[0] ? 25 : 23;
    return RgbClip{l.numbers_x, l.numbers_y, l.numbers_width, lines * text.line_height + 4};
}

bool inside(const RgbClip& part, const RgbClip& whole) {
    // Shared edges count as inside.
    return part.x >= whole.x && part.y >= whole.y && part.x + part.width <= whole.x + whole.width &&
           part.y + part.height <= whole.y + whole.height;
}

bool apart(const RgbClip& a, const RgbClip& b) {
    // One axis with no overlap is enough. Touching edges count as apart, which lets bands that
    // tile the picture pass.
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
           b.y + b.height <= a.y;
}

std::string describe(const RgbClip& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

TEST(InspectorLayout, TheDefaultSizeIsTodaysPicture) {
    // The literals hang together: the left panel ends at 8 + 512 = 520, 16 px before the right
    // one, and a caption line runs from 526 to 541, above the lower part's 548.
    const InspectorLayout l = inspector_layout(1120, 900, text);
    EXPECT_EQ(describe(l.julia), "512x512+8+8");
    EXPECT_EQ(describe(l.plane), "512x512+536+8");
    EXPECT_EQ(describe(l.magnified), "512x312+8+548");
    EXPECT_EQ(l.numbers_x, 536);
    EXPECT_EQ(l.numbers_y, 548);
    EXPECT_EQ(l.julia_caption_y, 526);
    EXPECT_EQ(l.plane_caption_y, 526);
    EXPECT_EQ(l.caption_lines, 1);
    EXPECT_EQ(l.label_lines, 1);
    EXPECT_EQ(l.table, InspectorTable::full);
}

// Every size from the least to large ones: the parts lie on the picture and
// apart, the bands and the lower part tile it, and the table fits its column.
TEST(InspectorLayout, EverySizeHoldsEveryPartWholeAndApart) {
    std::vector<std::pair<int, int>> sizes;
    // The odd step of 37 takes the widths through every remainder by 8, which exercises the
    // rounding of the panel side.
    for (int w = inspector_min_width; w <= 2400; w += 37)
        for (int h = inspector_min_height; h <= 2400; h += 53) sizes.push_back({w, h});
    sizes.push_back({inspector_min_width, inspector_min_height});
    sizes.push_back({inspector_max_side, inspector_max_side});
    for (const auto& [w, h] : sizes) {
        const InspectorLayout l = inspector_layout(w, h, text);
        const std::string at = std::to_string(w) + "x" + std::to_string(h);
        const RgbClip picture{0, 0, w, h};
        ASSERT_GE(l.julia.width, 64) << at;
        // A progressive picture starts with blocks of 8 x 8 pixels, so such a side holds whole
        // blocks.
        EXPECT_EQ(l.julia.width % 8, 0) << at;
        EXPECT_EQ(l.plane.width, l.julia.width) << at;
        EXPECT_EQ(l.julia.height, l.julia.width) << at;
        const RgbClip numbers = numbers_of(l);
        // The labels have no rectangle of their own in the layout: they start 2 px below the
        // magnified part and share its width.
        const RgbClip labels{l.magnified.x, l.magnified.y + l.magnified.height + 2,
                             l.magnified.width, l.label_lines * text.line_height};
        const RgbClip parts[] = {l.julia, l.plane, l.magnified, labels, numbers};
        for (const RgbClip& part : parts)
            EXPECT_TRUE(inside(part, picture)) << at << describe(part);
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b)
                EXPECT_TRUE(apart(parts[a], parts[b]))
                    << at << ": " << describe(parts[a]) << " and " << describe(parts[b]);
        EXPECT_TRUE(inside(l.julia, l.julia_band)) << at;
        EXPECT_TRUE(inside(l.plane, l.plane_band)) << at;
        EXPECT_TRUE(inside(l.magnified, l.lower) && inside(numbers, l.lower)) << at;
        EXPECT_GE(l.magnified.width, 260) << at;
        EXPECT_GE(l.magnified.height, 100) << at;
        // For bands on the picture that do not overlap, a sum equal to the picture's area means no
        // gap. 1LL widens each product before it is formed, so large sides cannot overflow int.
        const long long area = 1LL * l.julia_band.width * l.julia_band.height +
                               1LL * l.plane_band.width * l.plane_band.height +
                               1LL * l.lower.width * l.lower.height;
        EXPECT_EQ(area, 1LL * w * h) << at;
        EXPECT_TRUE(apart(l.julia_band, l.plane_band) && apart(l.julia_band, l.lower) &&
                    apart(l.plane_band, l.lower))
            << at;
        // The enum's value is the index into table_width, so its order and the array's must change
        // together.
        EXPECT_LE(text.table_width[static_cast<int>(l.table)], l.numbers_width) << at;
        // each caption's lines lie in its band
        EXPECT_LE(l.julia_caption_y + l.caption_lines * text.line_height,
                  l.julia_band.y + l.julia_band.height)
            << at;
    }
}

TEST(InspectorLayout, TakesTheFormThatLeavesThePanelsLargest) {
    constexpr InspectorTable full = InspectorTable::full, narrow = InspectorTable::narrow,
                             tight = InspectorTable::tight;
    // Here column means the two panels share an x, and stacked means the numbers start below the
    // magnified part's top. Sides are multiples of 8: in one column a width of 480 leaves 480 - 16
    // = 464, while 390 leaves 374, rounded down to 368.
    const struct {
        int width, height;
        bool column, stacked;
        InspectorTable table;
        int side;
    } cases[] = {
        {1120, 900, false, false, full, 512}, // as ever: side by side over the numbers
        {1920, 1080, false, false, full, 688},
        {480, 1540, true, true, narrow, 464}, // a tall narrow room: one column
        {640, 2000, true, true, full, 624},
        {726, 768, false, false, narrow, 336}, // beside a laptop's window: compact
        {480, 768, false, true, narrow, 168},
        {390, 1500, true, true, tight, 368}, // a phone's width, in one column
        {inspector_min_width, inspector_min_height, false, true, tight, 104},
    };
    for (const auto& c : cases) {
        const InspectorLayout l = inspector_layout(c.width, c.height, text);
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(l.plane.x == l.julia.x, c.column) << at;
        // Strictly greater, because side by side both parts start at the same y.
        EXPECT_EQ(l.numbers_y > l.magnified.y, c.stacked) << at;
        EXPECT_EQ(l.table, c.table) << at;
        EXPECT_EQ(l.julia.width, c.side) << at;
    }
}

TEST(InspectorLayout, SizesOutsideItsRangeDoNotFit) {
    // Both limits are inclusive. Each failing case below moves one side a single pixel out and
    // keeps the other in range, so a failure points to one bound.
    EXPECT_TRUE(inspector_size_fits(inspector_min_width, inspector_min_height));
    EXPECT_TRUE(inspector_size_fits(inspector_max_side, inspector_max_side));
    EXPECT_FALSE(inspector_size_fits(inspector_min_width - 1, 900));
    EXPECT_FALSE(inspector_size_fits(1120, inspector_min_height - 1));
    EXPECT_FALSE(inspector_size_fits(inspector_max_side + 1, 900));
    EXPECT_FALSE(inspector_size_fits(1120, inspector_max_side + 1));
}

} // namespace
