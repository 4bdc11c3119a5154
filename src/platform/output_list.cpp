#include "output_list.h"

#include <memory>
#include <new>
#include <stdexcept>

#include "gif_output.h"
#include "inspector.h"
#include "inspector_json.h"
#include "inspector_png.h"
#include "options.h"
#include "orbit_csv_output.h"
#include "output_file.h"
#include "platform.h"
#include "screen_png.h"
#include "sound_wav_output.h"
#include "streams.h"
#include "trace_output.h"

namespace {

// Headless, a recorded step stands 1/--rate s, or 1/30 s without it: the pace
// a person would follow.
double headless_step_seconds(const Options& options) {
    return options.rate ? 1.0 / options.rate : 1.0 / 30;
}

// The inspector outputs' one inspector (--inspector-png's, which opens and
// feeds it, else --inspector-json's, which feeds it), shown by the live view
// too, so that the files have what the window showed, its zoom included.
std::shared_ptr<Inspector> drawn_inspector;

std::shared_ptr<Inspector> shared_inspector(const Options& o) {
    if (!drawn_inspector) drawn_inspector = std::make_shared<Inspector>();
    if (o.inspector_width)
        inspector_resize(*drawn_inspector, o.inspector_width, o.inspector_height);
    return drawn_inspector;
}

struct OutputOption {
    const char* name; // the option, for messages
    std::string Options::*path;
    // null when the run cannot make it (no inspector): the option does nothing
    std::unique_ptr<Output> (*make)(const Options& options, const int16_t* trail_colours);
};

// The order in which outputs are checked and opened.
const OutputOption output_table[] = {
    {"--png", &Options::png_path,
     [](const Options& o, const int16_t*) { return screen_png_output({o.png_path}); }},
    {"--trace", &Options::trace_path,
     [](const Options& o, const int16_t*) { return trace_output({o.trace_path}); }},
    {"--record", &Options::record_path,
     [](const Options& o, const int16_t*) {
         return gif_output({o.record_path, o.record_every, headless_step_seconds(o)});
     }},
    {"--orbit-csv", &Options::orbit_csv_path,
     [](const Options& o, const int16_t*) {
         return orbit_csv_output({o.orbit_csv_path, o.orbit_csv_rows});
     }},
    {"--inspector-png", &Options::inspector_png_path,
     [](const Options& o, const int16_t* trail_colours) {
         if (!trail_colours) return std::unique_ptr<Output>();
         return inspector_png_output({o.inspector_png_path, trail_colours, shared_inspector(o)});
     }},
    {"--inspector-json", &Options::inspector_json_path,
     [](const Options& o, const int16_t* trail_colours) {
         const bool drawn = trail_colours && !o.inspector_png_path.empty();
         return inspector_json_output({o.inspector_json_path, shared_inspector(o), !drawn});
     }},
    {"--sound-wav", &Options::sound_wav_path,
     [](const Options& o, const int16_t*) {
         return sound_wav_output({o.sound_wav_path, o.rate ? o.rate : 30});
     }},
};

struct Held {
    std::unique_ptr<Output> output;
    std::string path;
    bool failed = false;    // during the run, and said so
    bool cut_short = false; // failed because a signal cut a write short
};

std::vector<Held> outputs;
std::vector<Held*> framed; // those that take frames

void forget(void) {
    framed.clear();
    outputs.clear();
    drawn_inspector.reset();
}

// An output that throws (std::bad_alloc under a memory limit, perhaps from
// the inspector's threads) has failed as one whose write failed, with the
// exception's reason; the caller then abandons it.
template <typename Call>
bool unless_thrown(const std::string& path, Failure* error, Call call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        *error = {FailureKind::output, output_failure(path, "out of memory")};
    } catch (const std::exception& exception) {
        *error = {FailureKind::output, output_failure(path, exception.what())};
    }
    return false;
}

// An open that throws may have made its file: abandoned here.
bool opened(Output& output, const std::string& path, Failure* error) {
    bool thrown = true;
    bool open = unless_thrown(path, error, [&] {
        bool made = output.open(error);
        thrown = false;
        return made;
    });
    if (thrown) output.abandon();
    return open;
}

} // namespace

int outputs_open(const Options& options, const int16_t* trail_colours,
                 const std::vector<FileUse>& inputs) {
    forget();
    std::vector<FileUse> named;
    for (const OutputOption& entry : output_table)
        if (!(options.*entry.path).empty()) named.push_back({entry.name, options.*entry.path});
    std::string clash;
    if (!outputs_distinct(named, inputs, &clash)) {
        platform_report(clash);
        return 2;
    }
    Failure error;
    for (const OutputOption& entry : output_table) {
        if ((options.*entry.path).empty()) continue;
        std::unique_ptr<Output> output = entry.make(options, trail_colours);
        if (!output) continue;
        const std::string& path = options.*entry.path;
        if (!opened(*output, path, &error)) {
            if (!cut_short(error)) platform_report(error.text);
            outputs_abandon();
            return 1;
        }
        outputs.push_back({std::move(output), path});
    }
    for (Held& held : outputs)
        if (held.output->takes_frames) framed.push_back(&held);
    return 0;
}

void outputs_abandon(void) {
    for (auto held = outputs.rbegin(); held != outputs.rend(); ++held) held->output->abandon();
    forget();
}

namespace {

// Apart from outputs_frame, which headless runs at every key call: with no
// recording, that is a test and a return.
void say_notice(Output& output) {
    if (output.notice.empty()) return;
    platform_report(output.notice);
    output.notice.clear();
}

void give_frame(const OutputFrame& frame) {
    for (Held* held : framed) {
        Failure error;
        bool written =
            unless_thrown(held->path, &error, [&] { return held->output->frame(frame, &error); });
        say_notice(*held->output);
        if (written) continue;
        held->failed = true;
        held->cut_short = cut_short(error);
        if (!held->cut_short) platform_report(error.text);
        throw RunEnded{1};
    }
}

// A finish that throws leaves its file unplaced: abandoned here.
bool finished(Held& held, const OutputEnd& end, Failure* error) {
    bool thrown = true;
    bool written = unless_thrown(held.path, error, [&] {
        bool done = held.output->finish(end, error);
        thrown = false;
        return done;
    });
    if (thrown) held.output->abandon();
    return written;
}

} // namespace

void outputs_frame(const Framebuffer& screen, double seconds, bool live, uint64_t time_ns) {
    if (!framed.empty()) give_frame({screen, seconds, live, time_ns});
}

std::shared_ptr<Inspector> outputs_drawn_inspector(void) { return drawn_inspector; }

bool outputs_finish(const OutputEnd& end) {
    bool written = true;
    Failure error;
    auto finish = [&](Held& held) {
        if (held.failed) {
            held.output->abandon();
            written = written && held.cut_short;
        } else if (!finished(held, end, &error)) {
            say_notice(*held.output);
            if (cut_short(error)) return;
            platform_report(error.text);
            written = false;
        } else {
            say_notice(*held.output);
        }
    };
    for (Held& held : outputs)
        if (held.output->takes_frames) finish(held);
    for (Held& held : outputs)
        if (!held.output->takes_frames) finish(held);
    forget();
    return written;
}
