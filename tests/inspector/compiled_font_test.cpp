// The font a build without FreeType compiles in is FreeType's own rendering
// of the font the inspector reads, at the size it writes at.
#include <gtest/gtest.h>

#include "inspector.h"

namespace {

TEST(CompiledFont, IsWhatFreeTypeGivesTheInspectorGlyphForGlyph) {
    EXPECT_STREQ(compiled_font.path, inspector_font_path);
    Inspector in;
    std::string error;
    ASSERT_TRUE(inspector_open(in, &error)) << error;
    TextFont compiled;
    text_from_table(compiled, compiled_font);
    EXPECT_EQ(compiled.ascent, in.font.ascent);
    EXPECT_EQ(compiled.line_height, in.font.line_height);
    size_t lit = 0;
    for (int n = 0; n < text_glyph_count; ++n) {
        const TextGlyph &a = compiled.glyphs[n], &b = in.font.glyphs[n];
        const auto c = static_cast<uint32_t>(text_glyph_character(n));
        EXPECT_EQ(a.width, b.width) << c;
        EXPECT_EQ(a.height, b.height) << c;
        EXPECT_EQ(a.left, b.left) << c;
        EXPECT_EQ(a.top, b.top) << c;
        EXPECT_EQ(a.advance, b.advance) << c;
        EXPECT_EQ(a.coverage, b.coverage) << c;
        for (uint8_t value : a.coverage) lit += value != 0;
    }
    EXPECT_GT(lit, text_glyph_count * 8u) << "the glyphs have ink";
    EXPECT_GT(compiled.glyphs[text_glyph_count - 1].coverage.size(), 0u) << "beyond ASCII too";
}

} // namespace
