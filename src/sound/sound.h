// The orbit as sound: each step a short tone whose pitch follows the angle of
// z and whose loudness follows its modulus; faster than about 30 steps a
// second, one continuous voice with the same mapping; an escape, a falling
// glide. Plain arithmetic on doubles (no libm but sqrt), so that the native
// program and the page make the same samples from the same steps.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t sound_rate = 22050; // samples a second, mono

// A step shorter than this is part of the voice, not a tone of its own.
constexpr uint32_t sound_tone_samples = sound_rate / 30;

// The escape's figure lasts this long, however short the step.
constexpr uint32_t sound_fall_samples = sound_rate * 2 / 5;

constexpr int sound_scale_notes = 15; // two octaves of the major scale

struct SoundNote {
    double hertz;    // the scale's note for the angle of z
    double loudness; // 0 when z is 0 (no angle, no note), else 0.2 to 1 with |z|
    bool escape;
};

// The note of the step that reached z.
SoundNote sound_note(double z_re, double z_im, bool escaped);

// The scale's note for angle sector k (0 to sound_scale_notes - 1), from the
// real axis counter-clockwise.
double sound_scale_hertz(int k);

enum class SoundShape : uint8_t { silent, tone, voice, fall };

struct SoundSynth {
    SoundShape shape = SoundShape::silent;
    double phase = 0;    // of the oscillator, in turns
    double hertz = 0;    // now; the voice glides towards target_hertz
    double loudness = 0; // now; the voice glides towards target_loudness
    double target_hertz = 0, target_loudness = 0;
    uint32_t position = 0; // samples since the shape began
    uint32_t length = 0;   // of the tone or the fall; the voice's hold
};

// Begins the sound of one step lasting step_samples: a tone when the step is
// at least sound_tone_samples long, else the voice; the fall at an escape.
void sound_begin_step(SoundSynth* synth, const SoundNote& note, uint32_t step_samples);

// The next count samples of what sounds.
void sound_render(SoundSynth* synth, int16_t* out, size_t count);

// The samples a step lasts in a recording at steps_per_second: the step
// numbered step (from 1) ends at round(step * rate / steps_per_second).
uint32_t sound_step_samples(uint64_t step, uint32_t steps_per_second);
