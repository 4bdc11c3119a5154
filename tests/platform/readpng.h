// Reading back what png_write wrote, through libpng's own reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct ReadBack {
    int width = 0, height = 0, colour_type = -1, bit_depth = 0;
    std::vector<uint32_t> palette; // 0xRRGGBB
    std::vector<uint8_t> pixels;   // one palette index a byte, rows top to bottom
};

bool read_png(FILE* file, ReadBack* out);
