// The loader of the build without FreeType: the one font it has, at the one
// size; any other is an error that names what was asked for and what there is.
#include <gtest/gtest.h>

#include "text.h"

namespace {

TEST(TextCompiled, LoadsItsOneFontAtItsOneSizeOnly) {
    struct Ask {
        std::string path;
        int pixel_size;
        bool loads;
    };
    const std::string path = compiled_font.path;
    const Ask asks[] = {
        {path, compiled_font.pixel_size, true},
        {path, compiled_font.pixel_size + 1, false},
        {"/fonts/Other.ttf", compiled_font.pixel_size, false},
    };
    for (const Ask& ask : asks) {
        TextFont font;
        std::string error;
        EXPECT_EQ(text_load(font, ask.path.c_str(), ask.pixel_size, &error), ask.loads)
            << ask.path << " " << ask.pixel_size;
        if (ask.loads) {
            EXPECT_EQ(font.line_height, compiled_font.line_height);
            EXPECT_EQ(font.glyphs['M' - ' '].width, compiled_font.glyphs['M' - ' '].width);
            EXPECT_EQ(text_width(font, "mmm"), 3 * compiled_font.glyphs['m' - ' '].advance);
            continue;
        }
        EXPECT_NE(error.find(ask.path), std::string::npos) << error;
        EXPECT_NE(error.find(path + " at " + std::to_string(compiled_font.pixel_size)),
                  std::string::npos)
            << error;
    }
}

} // namespace
