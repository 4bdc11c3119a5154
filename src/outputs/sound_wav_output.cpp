#include "sound_wav_output.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "framebuffer.h"
#include "orbit_tap.h"
#include "output_file.h"
#include "sound.h"
#include "wav.h"

namespace {

struct SoundWavOutput : Output {
    SoundWavSettings settings;
    OutputFile out;
    SoundSynth synth;
    uint64_t steps = 0;
    uint64_t data_bytes = 0;
    int write_errno = 0;
    bool too_long = false;
    off_t header_at = -1; // where the header is rewritten with the sizes; -1 on a stream
    std::vector<int16_t> samples;
    std::vector<uint8_t> bytes;

    // Frames only tell it when to look for a failed write: the steps come
    // from the orbit tap.
    explicit SoundWavOutput(const SoundWavSettings& s) : settings(s) { takes_frames = true; }

    // Keeps the first failure only, since later ones may have another errno; EIO stands in when
    // the system gave none, so that write_errno is never 0 after a short write.
    void put(const uint8_t* data, size_t length) {
        errno = 0;
        if (std::fwrite(data, 1, length, out.file) != length && write_errno == 0)
            write_errno = errno ? errno : EIO;
    }

    void step(const OrbitSample& sample) {
        // Sample 0 makes no sound and is not counted in steps, so the first step heard has number
        // 1.
        if (sample.n == 0 || write_errno || too_long) return;
        SoundNote note = sound_note(sample.z_re, sample.z_im, sample.escaped);
        uint32_t length = sound_step_samples(++steps, settings.steps_per_second);
        sound_begin_step(&synth, note, length);
        // The program waits after an escape: its figure is heard whole.
        if (note.escape && length < sound_fall_samples) length = sound_fall_samples;
        // Each sample takes two bytes, so 735 samples add 1470. The check comes before anything is
        // rendered or written, and 2ull keeps the sum in 64 bits so it cannot wrap.
        if (data_bytes + 2ull * length > wav_max_data_bytes) {
            too_long = true;
            return;
        }
        samples.resize(length);
        bytes.resize(2 * samples.size());
        sound_render(&synth, samples.data(), samples.size());
        wav_samples(samples.data(), samples.size(), bytes.data());
        put(bytes.data(), bytes.size());
        data_bytes += bytes.size();
    }

    static void listener(const OrbitSample& sample, void* self) {
        static_cast<SoundWavOutput*>(self)->step(sample);
    }

    Failure failure(void) const {
        return {errno_kind(write_errno, FailureKind::output),
                output_failure(settings.path, too_long ? "longer than a WAV file holds"
                                                       : std::strerror(write_errno))};
    }

    bool open(Failure* error) override {
        if (!output_create(settings.path, &out, error)) return false;
        std::setvbuf(out.file, nullptr, _IOFBF, 1 << 16);
        header_at = rewritable_at(fileno(out.file));
        uint8_t header[wav_header_bytes];
        wav_header(header, header_at < 0 ? wav_unknown_size : 0);
        put(header, sizeof header);
        if (write_errno || !orbit_tap_listen(listener, this)) {
            *error = write_errno ? failure()
                                 : Failure{FailureKind::output,
                                           output_failure(settings.path, orbit_tap_full)};
            output_abandon(&out);
            return false;
        }
        return true;
    }

    // Where the header begins, if the file can be rewritten there: not on a
    // pipe or terminal, nor in standard output opened to append (>>), where
    // every write goes to the end.
    static off_t rewritable_at(int fd) {
        int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || (flags & O_APPEND)) return -1;
        return lseek(fd, 0, SEEK_CUR);
    }

    bool frame(const OutputFrame& frame, Failure* error) override {
        if (frame.screen.width == 0 || (write_errno == 0 && !too_long)) return true;
        *error = failure();
        return false;
    }

    // The sizes go in at the end; a stream keeps the sizes it began with.
    // Seeking writes out what is buffered: its failure is a failed write.
    bool finish(const OutputEnd& end, Failure* error) override {
        orbit_tap_unlisten(listener, this);
        if (write_errno == 0 && !too_long && header_at >= 0) {
            errno = 0;
            if (fseeko(out.file, header_at, SEEK_SET) == 0) {
                uint8_t header[wav_header_bytes];
                wav_header(header, static_cast<uint32_t>(data_bytes));
                put(header, sizeof header);
            } else {
                write_errno = errno ? errno : EIO;
            }
        }
        if (write_errno || too_long) {
            *error = failure();
            output_abandon(&out);
            return false;
        }
        return output_place_after_run(&out, end.screen != nullptr, error);
    }

    void abandon(void) override {
        // The tap holds a bare pointer to this object, so it must let go before the file is
        // closed: a later step would write to a null stream.
        orbit_tap_unlisten(listener, this);
        output_abandon(&out);
    }
};

} // namespace

std::unique_ptr<Output> sound_wav_output(const SoundWavSettings& settings) {
    return std::make_unique<SoundWavOutput>(settings);
}
