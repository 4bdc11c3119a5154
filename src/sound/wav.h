// The RIFF WAVE container of 16-bit mono samples at sound_rate.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t wav_header_bytes = 44;
// The most sample bytes a WAV file's 32-bit sizes can count.
constexpr uint64_t wav_max_data_bytes = 0xFFFFFFFFull - (wav_header_bytes - 8);

// The sizes of a stream whose length is not known when its header is written
// (a pipe): readers then take samples to the end of the file.
constexpr uint32_t wav_unknown_size = 0xFFFFFFFF;

// The header of a file holding data_bytes of samples, or wav_unknown_size.
void wav_header(uint8_t out[wav_header_bytes], uint32_t data_bytes);

// Samples as the file stores them, little-endian: 2 * count bytes.
void wav_samples(const int16_t* samples, size_t count, uint8_t* out);
