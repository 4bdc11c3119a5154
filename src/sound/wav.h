// The RIFF WAVE container of 16-bit mono samples at sound_rate.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t wav_header_bytes = 44;
// The most sample bytes a WAV file's 32-bit sizes can count.
constexpr uint64_t wav_max_data_bytes = 0xFFFFFFFFull - (wav_header_bytes - 8);

// The header of a file holding data_bytes of samples.
void wav_header(uint8_t out[wav_header_bytes], uint32_t data_bytes);

// Samples as the file stores them, little-endian: 2 * count bytes.
void wav_samples(const int16_t* samples, size_t count, uint8_t* out);
