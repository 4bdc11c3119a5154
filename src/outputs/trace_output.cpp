#include "trace_output.h"

#include <cstdio>

#include "output_file.h"
#include "trace.h"

namespace {

struct TraceOutput : Output {
    TraceSettings settings;
    OutputFile out;

    explicit TraceOutput(const TraceSettings& s) : settings(s) {}

    bool open(Failure* error) override {
        if (!output_create(settings.path, &out, error)) return false;
        std::setvbuf(out.file, nullptr, _IOFBF, 1 << 16);
        trace_start(out.file);
        return true;
    }

    // A run that opened no screen keeps its trace, showing why, only where
    // there was none: it replaces no file the user had.
    bool finish(const OutputEnd& end, Failure* error) override {
        trace_stop();
        return output_place_after_run(&out, end.screen != nullptr, error);
    }

    void abandon(void) override {
        trace_stop();
        output_abandon(&out);
    }
};

} // namespace

std::unique_ptr<Output> trace_output(const TraceSettings& settings) {
    return std::make_unique<TraceOutput>(settings);
}
