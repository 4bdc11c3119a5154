// The LZW code of a GIF image's pixels, made here rather than by giflib's
// EGifPutLine: giflib looks every pixel up in a hash table, about 12 ns each,
// and a chaotic orbit's changed rectangle is mostly long runs of the
// transparent colour, which this encoder passes in steps of whole dictionary
// strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GifLzw {
    // child[code * 16 + pixel]: the code of that string followed by pixel; 0 none
    std::vector<uint16_t> child;
    size_t rows_used = 0;           // the rows of child that may be set
    std::vector<uint8_t> run_pixel; // pixel + 1 when the code is one pixel repeated; else 0
    std::vector<uint16_t> run_length;
    std::vector<uint16_t> runs[16]; // runs[p][k - 1]: the code of k pixels p
    std::vector<uint8_t> packed;    // the codes, packed least significant bit first
};

// A stretch of an image's pixels: count of them at pixels, or with pixels
// null, count times value.
struct GifLzwPiece {
    const uint8_t* pixels;
    size_t count;
    uint8_t value;
};

// The code of the pieces' pixels one after the other, as the other form.
void gif_lzw_encode(GifLzw* lzw, const GifLzwPiece* pieces, size_t count, int min_code_size);

// The code of count pixels, each below 16, at code size min_code_size (2 to
// 4, as giflib writes it for the image's colour map), starting with a clear
// code and ending with the end code, in *lzw's packed bytes.
void gif_lzw_encode(GifLzw* lzw, const uint8_t* pixels, size_t count, int min_code_size);
