#include "sound.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// A major from A3 to A5, as literals: pow would differ between libraries.
const double scale_hertz[sound_scale_notes] = {
    220.0,        246.94165063, 277.18263098, 293.66476792, 329.62755691,
    369.99442271, 415.30469758, 440.0,        493.88330126, 554.36526195,
    587.32953583, 659.25511383, 739.98884542, 830.60939516, 880.0,
};

constexpr double peak = 12000;                   // full loudness, a third below clipping
constexpr uint32_t attack = 66;                  // 3 ms
constexpr uint32_t voice_hold = sound_rate / 10; // the voice fades this long after its last step
constexpr double glide = 1.0 / 88; // the voice's share of the way to its target each sample
constexpr double fall_from = 880, fall_to = 110;
constexpr double loudness_floor = 0.2;

// atan on [0, 1] within 0.004 radians, from +, * and / alone.
double atan_unit(double t) { return t * (pi / 4) + 0.273 * t * (1 - t); }

// The angle of (x, y) in [0, 2 pi), (x, y) not both 0.
double angle(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    double a = ay <= ax ? atan_unit(ay / ax) : pi / 2 - atan_unit(ax / ay);
    if (x < 0) a = pi - a;
    if (y < 0) a = 2 * pi - a;
    return a;
}

// sin(2 pi p) within 0.002 (Bhaskara's approximation on each half turn).
double sine_turn(double p) {
    double sign = 1;
    if (p >= 0.5) {
        p -= 0.5;
        sign = -1;
    }
    double q = p * (1 - 2 * p);
    return sign * 32 * q / (5 - 8 * q);
}

// The envelope of a shape lasting length samples, at position: a short rise,
// then level, then a linear fall over its last release samples.
double envelope(uint32_t position, uint32_t length, uint32_t release) {
    if (position >= length) return 0;
    if (position < attack) return static_cast<double>(position) / attack;
    uint32_t left = length - position;
    return left < release ? static_cast<double>(left) / release : 1;
}

double next_level(SoundSynth* s) {
    switch (s->shape) {
    case SoundShape::silent: return 0;
    case SoundShape::tone: return s->loudness * envelope(s->position, s->length, s->length / 4);
    case SoundShape::voice:
        if (s->position >= s->length) s->target_loudness = 0;
        s->hertz += (s->target_hertz - s->hertz) * glide;
        s->loudness += (s->target_loudness - s->loudness) * glide;
        return s->loudness;
    case SoundShape::fall:
        s->hertz = fall_from - (fall_from - fall_to) * s->position / s->length;
        return envelope(s->position, s->length, s->length / 2);
    }
    return 0;
}

int16_t to_sample(double v) { return static_cast<int16_t>(std::floor(v * peak + 0.5)); }

} // namespace

double sound_scale_hertz(int k) { return scale_hertz[k]; }

SoundNote sound_note(double z_re, double z_im, bool escaped) {
    double modulus = std::sqrt(z_re * z_re + z_im * z_im);
    if (modulus == 0) return {scale_hertz[0], 0, escaped};
    int k = static_cast<int>(angle(z_re, z_im) / (2 * pi) * sound_scale_notes);
    if (k >= sound_scale_notes) k = sound_scale_notes - 1;
    double reach = modulus < 2 ? modulus / 2 : 1;
    return {scale_hertz[k], loudness_floor + (1 - loudness_floor) * reach, escaped};
}

void sound_begin_step(SoundSynth* s, const SoundNote& note, uint32_t step_samples) {
    s->position = 0;
    if (note.escape) {
        s->shape = SoundShape::fall;
        s->length = sound_fall_samples;
        return;
    }
    if (step_samples >= sound_tone_samples) {
        // Tones end a fifth of the step early, so that a repeated note is heard twice.
        s->shape = SoundShape::tone;
        s->hertz = note.hertz;
        s->loudness = note.loudness;
        s->length = step_samples - step_samples / 5;
        if (s->length > sound_rate / 4) s->length = sound_rate / 4;
        return;
    }
    if (s->shape != SoundShape::voice) {
        s->shape = SoundShape::voice;
        s->hertz = note.hertz;
        s->loudness = 0;
    }
    s->target_hertz = note.hertz;
    s->target_loudness = note.loudness;
    s->length = voice_hold;
}

void sound_render(SoundSynth* s, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; i++) {
        double level = next_level(s);
        out[i] = level == 0 ? 0 : to_sample(level * sine_turn(s->phase));
        s->phase += s->hertz / sound_rate;
        if (s->phase >= 1) s->phase -= 1;
        if (s->position < UINT32_MAX) s->position++;
        if (s->shape != SoundShape::voice && s->position >= s->length)
            s->shape = SoundShape::silent;
    }
}

uint32_t sound_step_samples(uint64_t step, uint32_t steps_per_second) {
    auto end = [&](uint64_t k) {
        return (k * sound_rate + steps_per_second / 2) / steps_per_second;
    };
    return static_cast<uint32_t>(end(step) - end(step - 1));
}
