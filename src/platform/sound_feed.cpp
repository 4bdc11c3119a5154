#include "sound_feed.h"

#include <atomic>
#include <cstdint>

#include "backend.h"
#include "clock.h"
#include "orbit_tap.h"
#include "sound.h"

namespace {

struct Heard {
    SoundNote note;
    uint64_t time_ns;
};

// One writer (the program's thread), one reader (the audio callback's).
constexpr uint32_t ring_size = 64;
Heard ring[ring_size];
std::atomic<uint32_t> written{0}, read{0};

bool listening = false;

// The audio thread's own.
SoundSynth synth;
uint64_t last_step_ns = 0;

void hear(const OrbitSample& sample, void*) {
    if (sample.n == 0) return;
    uint32_t w = written.load(std::memory_order_relaxed);
    if (w - read.load(std::memory_order_acquire) == ring_size) return;
    ring[w % ring_size] = {sound_note(sample.z_re, sample.z_im, sample.escaped), clock_now_ns()};
    written.store(w + 1, std::memory_order_release);
}

// The samples since the step before, as the pace that this step's tone takes.
uint32_t step_samples(uint64_t time_ns) {
    uint64_t since = last_step_ns ? time_ns - last_step_ns : nanoseconds_per_second;
    last_step_ns = time_ns;
    uint64_t samples = since * sound_rate / nanoseconds_per_second;
    return samples > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(samples);
}

} // namespace

void sound_feed_start(void) {
    if (!listening) listening = orbit_tap_listen(hear, nullptr);
}

void sound_feed_stop(void) {
    if (listening) orbit_tap_unlisten(hear, nullptr);
    listening = false;
}

// The steps waiting are spread over the samples asked for, in their order.
void backend_sound(int16_t* out, int count) {
    uint32_t r = read.load(std::memory_order_relaxed);
    uint32_t waiting = written.load(std::memory_order_acquire) - r;
    int done = 0;
    for (uint32_t i = 0; i < waiting; i++) {
        int at = static_cast<int>(static_cast<uint64_t>(count) * i / waiting);
        sound_render(&synth, out + done, static_cast<size_t>(at - done));
        done = at;
        const Heard& heard = ring[(r + i) % ring_size];
        sound_begin_step(&synth, heard.note, step_samples(heard.time_ns));
    }
    read.store(r + waiting, std::memory_order_release);
    sound_render(&synth, out + done, static_cast<size_t>(count - done));
}
