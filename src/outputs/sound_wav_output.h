// --sound-wav FILE: the orbit's sound as a 16-bit mono WAV, each step lasting
// as long as the recorded pace gives it (src/sound).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output.h"

struct SoundWavSettings {
    std::string path;
    uint32_t steps_per_second; // the recorded pace
};

std::unique_ptr<Output> sound_wav_output(const SoundWavSettings& settings);
