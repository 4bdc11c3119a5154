/*
 * Creates the file when the run opens, writes the final screen into it only at the end, then puts
 * it in place or abandons it.
 */
#include "screen_png.h"

#include "output_file.h"
#include "png_file.h"
#include "trace.h"

namespace {

struct ScreenPng : Output {
    ScreenPngSettings settings;
    OutputFile out;

    explicit ScreenPng(const ScreenPngSettings& s) : settings(s) {}

    bool open(Failure* error) override { return output_create(settings.path, &out, error); }

    bool finish(const OutputEnd& end, Failure* error) override {
        // Stays the reason when end.screen is null; a failing png_write replaces it with its own.
        Failure reason{FailureKind::output, "no screen was opened"};
        // A failure of output_place returns directly with its own error, without the message
        // below.
        if (end.screen && png_write(out.file, *end.screen, &reason))
            return output_place(&out, error);
        *error = {reason.kind, "cannot write " + shown_name(out.name) + ": " + reason.text};
        output_abandon(&out);
        return false;
    }

    void abandon(void) override { output_abandon(&out); }
};

} // namespace

std::unique_ptr<Output> screen_png_output(const ScreenPngSettings& settings) {
    return std::make_unique<ScreenPng>(settings);
}
