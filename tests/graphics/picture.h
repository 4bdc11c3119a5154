// Test pictures: small framebuffers written as ASCII art ('.' is colour 0,
// hex digits the colours 1..15) and whole-buffer comparisons that show the
// difference as art when they fail.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics.h"

// Pixels are stored row by row, one byte each, with (x, y) at y * width + x. The cast makes the
// product a size_t rather than an int.
inline Framebuffer blank_screen(int width, int height, int colours = 16) {
    Framebuffer fb;
    fb.width = width;
    fb.height = height;
    fb.colours = colours;
    fb.pixels.assign(static_cast<size_t>(width) * height, 0);
    return fb;
}

// The first row sets the width, and at(0) throws when there are no rows. The result has 16
// colours, whatever the mode of the screen it is compared with.
inline Framebuffer from_art(const std::vector<std::string>& rows) {
    Framebuffer fb =
        blank_screen(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
    for (int y = 0; y < fb.height; y++) {
        const std::string& row = rows[static_cast<size_t>(y)];
        // A row of the wrong length fails the test but does not stop it, so the next line reads
        // missing characters as '.'.
        EXPECT_EQ(row.size(), static_cast<size_t>(fb.width)) << "art row " << y;
        for (int x = 0; x < fb.width; x++) {
            char c = static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : '.';
            // Digits sort before letters in ASCII, and 'F' gives 70 - 65 + 10 = 15. Letters must
            // be upper case.
            int v = c == '.' ? 0 : c <= '9' ? c - '0' : c - 'A' + 10;
            fb.pixels[static_cast<size_t>(y) * fb.width + x] = static_cast<uint8_t>(v);
        }
    }
    return fb;
}

// Values above 15 share index 16, the '?'.
inline char art_char(uint8_t v) { return v == 0 ? '.' : "0123456789ABCDEF?"[std::min<int>(v, 16)]; }

// Both pictures side by side over the rows and columns where they differ,
// with a margin, at most 60 columns and 40 rows.
inline std::string art_diff(const Framebuffer& expected, const Framebuffer& actual) {
    // The box starts inside out, so the first difference sets all four sides. Both pictures must
    // have the same size, since one index serves both.
    int left = expected.width, right = -1, top = expected.height, bottom = -1;
    for (int y = 0; y < expected.height; y++)
        for (int x = 0; x < expected.width; x++) {
            size_t i = static_cast<size_t>(y) * expected.width + x;
            if (expected.pixels[i] == actual.pixels[i]) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    left = std::max(0, left - 3), top = std::max(0, top - 3);
    // left already includes its margin here: differences in columns 100 to 400 show as 97 to 156,
    // which is 60 columns.
    right = std::min({expected.width - 1, right + 3, left + 59});
    bottom = std::min({expected.height - 1, bottom + 3, top + 39});
    std::string out = "expected | actual, columns " + std::to_string(left) + ".." +
                      std::to_string(right) + ", rows " + std::to_string(top) + ".." +
                      std::to_string(bottom) + " (differences marked with *)\n";
    for (int y = top; y <= bottom; y++) {
        std::string e, a, mark;
        for (int x = left; x <= right; x++) {
            size_t i = static_cast<size_t>(y) * expected.width + x;
            e += art_char(expected.pixels[i]);
            a += art_char(actual.pixels[i]);
            mark += expected.pixels[i] == actual.pixels[i] ? ' ' : '*';
        }
        out += e + " | " + a + " | " + mark + "\n";
    }
    return out;
}

inline ::testing::AssertionResult same_pixels(const Framebuffer& expected,
                                              const Framebuffer& actual) {
    // Comes first because 12 x 8 and 8 x 12 have equally long buffers, and art_diff relies on
    // equal sizes.
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
               << "x" << expected.height;
    if (expected.pixels == actual.pixels) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n" << art_diff(expected, actual);
}

inline ::testing::AssertionResult same_pixels(const std::vector<std::string>& art,
                                              const Framebuffer& actual) {
    return same_pixels(from_art(art), actual);
}

// The part of a larger picture at (x, y) of the given size.
inline Framebuffer crop(const Framebuffer& fb, int x, int y, int width, int height) {
    // There is no clipping here: the caller must keep the rectangle inside fb.
    Framebuffer out = blank_screen(width, height, fb.colours);
    for (int row = 0; row < height; row++)
        std::copy_n(fb.pixels.begin() + static_cast<ptrdiff_t>(row + y) * fb.width + x, width,
                    out.pixels.begin() + static_cast<ptrdiff_t>(row) * width);
    return out;
}
