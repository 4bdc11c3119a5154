/*
 * Pins the exact text made from doubles, for whole complex numbers, labels rounded to a span and
 * brief distances, by comparing complete strings. In these tables a zero carries no minus sign,
 * whether it came in as -0.0 or was rounded to nothing.
 */
#include <gtest/gtest.h>

#include "words.h"

namespace {

// A digit the double does not need is dropped: 0.74486176661974424 is written 0.7448617666197442.
TEST(Words, CAsTheTitleWritesIt) {
    const struct {
        double re, im;
        const char* text;
    } cases[] = {
        {0, 0, "0 + 0i"},
        {-0.0, -0.0, "0 + 0i"},
        {-0.12256, 0.74486, "-0.12256 + 0.74486i"},
        {-1.3671875, -0.017578125, "-1.3671875 - 0.017578125i"},
        {0.1, -1e-300, "0.1 - 1e-300i"},
        {-0.12256116687665361, 0.74486176661974424, "-0.12256116687665361 + 0.7448617666197442i"},
    };
    for (const auto& c : cases) EXPECT_EQ(words_complex(c.re, c.im), c.text);
}

// The span decides the last decimal kept: at 2e-6 it is the eighth, so 1.5e-9 becomes 0.
TEST(Words, LabelsRoundedToTheirPanelsScale) {
    const struct {
        double v, span;
        const char* text;
    } cases[] = {
        {5.6e-13, 1.1e-12, "5.6e-13"},
        {-5.6e-13, 1.1e-12, "-5.6e-13"},
        {0, 1.1e-12, "0"},
        {-0.75000123456, 2e-6, "-0.75000123"},
        {1.5e-9, 2e-6, "0"},
        {-1.5e-9, 2e-6, "0"},
        {0.0032258064516, 0.08, "0.0032"},
        {-1.14, 1.5, "-1.14"},
        {0.349999, 1.5, "0.35"},
        {12345.678, 0.1, "12345.678"},
    };
    for (const auto& c : cases) EXPECT_EQ(words_rounded(c.v, c.span), c.text) << c.v;
    EXPECT_EQ(words_complex_rounded(0.0032258, -0.0032258, 0.08), "0.0032 - 0.0032i");
    // The sign follows the rounded value, so -1e-9 gives + 0i.
    EXPECT_EQ(words_complex_rounded(0.5, -1e-9, 0.08), "0.5 + 0i");
}

TEST(Words, BriefDistances) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {1.1102230246251565e-16, "1.1e-16"},
        {3.2e-5, "3.2e-5"},
        {0.5, "0.5"},
        {0, "0"},
        {1e100, "1e100"},
        {2.5e-300, "2.5e-300"},
        {-0.0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(words_brief(c.v), c.text) << c.v;
}

} // namespace
