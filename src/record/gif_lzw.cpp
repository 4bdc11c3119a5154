#include "gif_lzw.h"

#include <cassert>
#include <cstring>

namespace {

constexpr int max_codes = 4096;
constexpr int pixel_values = 16;

struct Encoder {
    GifLzw& lzw;
    const int min_code_size;
    const uint16_t clear, end;
    uint16_t next;
    int width;
    uint64_t bits = 0;
    int bit_count = 0;

    Encoder(GifLzw& l, int size)
        : lzw(l), min_code_size(size), clear(static_cast<uint16_t>(1 << size)),
          end(static_cast<uint16_t>(clear + 1)), next(static_cast<uint16_t>(clear + 2)),
          width(size + 1) {}

    // As giflib does, and decoders expect: a code is written in the current
    // width, which grows once the next free code no longer fits it.
    void emit(uint16_t code) {
        bits |= static_cast<uint64_t>(code) << bit_count;
        bit_count += width;
        while (bit_count >= 8) {
            lzw.packed.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            bit_count -= 8;
        }
        if (next >= (1 << width) && width < 12) ++width;
    }

    void flush(void) {
        if (bit_count > 0) lzw.packed.push_back(static_cast<uint8_t>(bits));
        bits = 0;
        bit_count = 0;
    }

    // The dictionary of the roots alone; only the rows in use are cleared.
    void reset(void) {
        std::memset(lzw.child.data(), 0, lzw.rows_used * pixel_values * sizeof(uint16_t));
        lzw.rows_used = 0;
        for (uint16_t p = 0; p < clear; ++p) {
            lzw.run_pixel[p] = static_cast<uint8_t>(p + 1);
            lzw.run_length[p] = 1;
            if (p < pixel_values) lzw.runs[p].assign(1, p);
        }
        next = static_cast<uint16_t>(clear + 2);
        width = min_code_size + 1;
    }

    // After emitting code at a miss on pixel: the string code + pixel gets
    // the next free code, or the dictionary starts again when it is full.
    void add(uint16_t code, uint8_t pixel) {
        if (next >= max_codes - 1) {
            emit(clear);
            reset();
            return;
        }
        const uint16_t added = next++;
        lzw.child[code * pixel_values + pixel] = added;
        if (lzw.rows_used < next) lzw.rows_used = next;
        const bool longer_run = lzw.run_pixel[code] == pixel + 1;
        lzw.run_pixel[added] = longer_run ? static_cast<uint8_t>(pixel + 1) : 0;
        lzw.run_length[added] = longer_run ? static_cast<uint16_t>(lzw.run_length[code] + 1) : 0;
        if (longer_run) lzw.runs[pixel].push_back(added);
    }
};

// Where the run of pixels equal to pixels[at] that starts at at ends, 32
// and then 8 at a time.
size_t run_end(const uint8_t* pixels, size_t at, size_t count) {
    const uint8_t value = pixels[at];
    const uint64_t pattern = value * 0x0101010101010101ull;
    size_t i = at + 1;
    while (i + 32 <= count) {
        uint64_t words[4];
        std::memcpy(words, pixels + i, 32);
        if (((words[0] ^ pattern) | (words[1] ^ pattern) | (words[2] ^ pattern) |
             (words[3] ^ pattern)) != 0)
            break;
        i += 32;
    }
    while (i + 8 <= count) {
        uint64_t word;
        std::memcpy(&word, pixels + i, 8);
        if (word != pattern) break;
        i += 8;
    }
    while (i < count && pixels[i] == value) ++i;
    return i;
}

} // namespace

namespace {

// The dictionary walk over the pieces, with the code of the string so far.
struct Walk {
    GifLzw& lzw;
    Encoder coder;
    uint16_t code = 0;
    bool started = false;

    // code is k pixels `pixel` and `left` more follow: jumps to the longest
    // run the dictionary holds; returns how many of them it took.
    size_t jump(uint8_t pixel, size_t left) {
        if (lzw.run_pixel[code] != pixel + 1) return 0;
        const std::vector<uint16_t>& run = lzw.runs[pixel];
        const size_t have = lzw.run_length[code];
        const size_t reach = have + left < run.size() ? have + left : run.size();
        code = run[reach - 1];
        return reach - have;
    }

    void step(uint8_t pixel) {
        assert(pixel < (1 << coder.min_code_size));
        if (!started) {
            started = true;
            code = pixel;
        } else if (uint16_t longer = lzw.child[code * pixel_values + pixel]) {
            code = longer;
        } else {
            coder.emit(code);
            coder.add(code, pixel);
            code = pixel;
        }
    }

    void run(uint8_t pixel, size_t count) {
        while (count > 0) {
            if (started) count -= jump(pixel, count);
            if (count == 0) return;
            step(pixel);
            --count;
        }
    }

    void pixels(const uint8_t* pixels, size_t count) {
        size_t ends = 0; // the end of the run holding pixels[i], once i is in it
        for (size_t i = 0; i < count;) {
            if (i >= ends) ends = run_end(pixels, i, count);
            const size_t taken = started ? jump(pixels[i], ends - i) : 0;
            i += taken;
            if (i == ends) continue;
            step(pixels[i]);
            ++i;
        }
    }
};

} // namespace

void gif_lzw_encode(GifLzw* lzw, const GifLzwPiece* pieces, size_t count, int min_code_size) {
    assert(min_code_size >= 2 && min_code_size <= 4);
    lzw->child.resize(static_cast<size_t>(max_codes) * pixel_values);
    lzw->run_pixel.resize(max_codes);
    lzw->run_length.resize(max_codes);
    lzw->packed.clear();
    Walk walk{*lzw, Encoder(*lzw, min_code_size)};
    walk.coder.reset();
    walk.coder.emit(walk.coder.clear);
    for (size_t i = 0; i < count; ++i) {
        if (pieces[i].pixels) walk.pixels(pieces[i].pixels, pieces[i].count);
        else walk.run(pieces[i].value, pieces[i].count);
    }
    assert(walk.started);
    walk.coder.emit(walk.code);
    walk.coder.emit(walk.coder.end);
    walk.coder.flush();
}

void gif_lzw_encode(GifLzw* lzw, const uint8_t* pixels, size_t count, int min_code_size) {
    const GifLzwPiece all{pixels, count, 0};
    gif_lzw_encode(lzw, &all, 1, min_code_size);
}
