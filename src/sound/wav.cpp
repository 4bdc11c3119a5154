/*
 * Writes the header and the samples through small helpers that each return the position after
 * their bytes, so the order of calls is the file's layout.
 */
#include "wav.h"

#include <cstring>

#include "sound.h"

namespace {

uint8_t* put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; i++) *at++ = static_cast<uint8_t>(v >> (8 * i));
    return at;
}

uint8_t* put16(uint8_t* at, uint16_t v) {
    *at++ = static_cast<uint8_t>(v);
    *at++ = static_cast<uint8_t>(v >> 8);
    return at;
}

uint8_t* tag(uint8_t* at, const char* four) {
    std::memcpy(at, four, 4);
    return at + 4;
}

} // namespace

void wav_header(uint8_t out[wav_header_bytes], uint32_t data_bytes) {
    uint8_t* at = tag(out, "RIFF");
    const bool unknown = data_bytes == wav_unknown_size;
    // Counts the bytes after this field: 1000 sample bytes give 1036. The unknown mark passes
    // unchanged, since adding 36 would wrap it to 35.
    at = put32(at, unknown ? wav_unknown_size : data_bytes + uint32_t{wav_header_bytes - 8});
    at = tag(at, "WAVE");
    at = tag(at, "fmt ");
    at = put32(at, 16);
    at = put16(at, 1); // PCM
    at = put16(at, 1); // mono
    at = put32(at, sound_rate);
    at = put32(at, sound_rate * 2); // bytes a second
    at = put16(at, 2);              // bytes a frame
    at = put16(at, 16);             // bits a sample
    at = tag(at, "data");
    put32(at, data_bytes);
}

void wav_samples(const int16_t* samples, size_t count, uint8_t* out) {
    // The cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
    for (size_t i = 0; i < count; i++) out = put16(out, static_cast<uint16_t>(samples[i]));
}
