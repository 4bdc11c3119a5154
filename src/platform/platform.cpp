#include "platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "graphics.h"
#include "keyscript.h"
#include "options.h"
#include "png_file.h"
#include "trace.h"
#include "window.h"

namespace {

struct Run {
    const char* name = "";
    bool windowed = false;
    KeyScript script;
    FILE* png = nullptr; // created at the start, filled at the finish
    std::string png_path;
    std::string trace_path;
};

Run run;

void report(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", run.name, what.c_str());
}

// errno after a failed stdio call, which need not have set it.
std::string io_error(void) {
    return errno ? std::strerror(errno) : "write error";
}

// A longer key file is no script but a mistake such as /dev/zero, which
// would otherwise be read until memory ran out.
constexpr size_t max_key_file = 16 * 1024 * 1024;

bool read_text_file(const std::string& path, std::string* text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    size_t n;
    while (text->size() <= max_key_file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text->append(buffer, n);
    bool ok = !std::ferror(file) && text->size() <= max_key_file;
    int read_errno = text->size() > max_key_file ? EFBIG : errno;
    std::fclose(file);
    errno = read_errno;
    return ok;
}

bool create_output(const std::string& path, const char* mode, FILE** file) {
    *file = std::fopen(path.c_str(), mode);
    if (*file) return true;
    report("cannot write " + path + ": " + std::strerror(errno));
    return false;
}

// The PNG file is removed whenever no whole picture goes into it (but never
// a device such as /dev/null); a trace is kept.
void remove_png(void) {
    struct stat status;
    if (stat(run.png_path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        std::remove(run.png_path.c_str());
}

void close_outputs_unused(void) {
    if (run.png) {
        std::fclose(run.png);
        run.png = nullptr;
        remove_png();
    }
    if (trace_file) std::fclose(trace_file);
    trace_file = nullptr;
}

bool open_outputs(const Options& options) {
    run.png_path = options.png_path;
    run.trace_path = options.trace_path;
    if (!run.png_path.empty() && !create_output(run.png_path, "wb", &run.png)) return false;
    if (!run.trace_path.empty()) {
        if (!create_output(run.trace_path, "w", &trace_file)) {
            close_outputs_unused();
            return false;
        }
        std::setvbuf(trace_file, nullptr, _IOFBF, 1 << 16);
    }
    return true;
}

// Driver files are looked for beside the executable, then where they are installed.
std::vector<std::string> driver_dirs(void) {
    std::vector<std::string> dirs;
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length > 0 && static_cast<size_t>(length) < sizeof path) {
        std::string exe(path, static_cast<size_t>(length));
        size_t slash = exe.rfind('/');
        if (slash != std::string::npos) dirs.push_back(slash == 0 ? "/" : exe.substr(0, slash));
    }
    dirs.push_back(VELMIRAN_DATADIR);
    return dirs;
}

int usage_error(const std::string& what, bool svga_build) {
    report(what);
    std::fputs(short_usage(run.name, svga_build).c_str(), stderr);
    return 2;
}

bool load_key_script(const Options& options) {
    std::string text = options.keys;
    if (options.keys_from_file) {
        text.clear();
        if (!read_text_file(options.keys, &text)) {
            report("cannot read key file " + options.keys + ": " + std::strerror(errno));
            return false;
        }
    }
    std::string error;
    if (parse_key_script(text, &run.script, &error)) return true;
    report("key script: " + error);
    return false;
}

bool open_window(const Options& options) {
    WindowOptions window;
    window.title = run.name;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    std::string error;
    if (window_open(window, &error)) return true;
    report("cannot open a window: " + error + "; use --headless to run without a display");
    return false;
}

bool save_png(void) {
    const Framebuffer* screen = graph_screen();
    std::string error = "no screen was opened";
    errno = 0;
    bool saved = screen && png_write(run.png, *screen, &error);
    if (std::fclose(run.png) != 0 && saved) {
        saved = false;
        error = io_error();
    }
    run.png = nullptr;
    if (saved) return true;
    report("cannot write " + run.png_path + ": " + error);
    remove_png();
    return false;
}

bool close_trace(void) {
    FILE* file = trace_file;
    trace_file = nullptr;
    errno = 0;
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    std::string error = io_error();
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = io_error();
    }
    if (!written) report("cannot write " + run.trace_path + ": " + error);
    return written;
}

} // namespace

int platform_start(int argc, char** argv, const ProgramInfo& info) {
    run = Run{};
    pointer_queue_clear();
    run.name = info.name;
    Options options;
    std::string error;
    if (!parse_options(argc, argv, info.svga_build, &options, &error))
        return usage_error(error, info.svga_build);
    if (options.help) {
        std::fputs(full_usage(info.name, info.svga_build).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", info.name, VELMIRAN_VERSION);
        return 0;
    }
    if (!load_key_script(options)) return 2;
    if (!open_outputs(options)) return 1;
    graph_set_driver_dirs(driver_dirs());
    if (!info.svga_build) graph_set_adapter(options.adapter);
    if (!options.headless) {
        if (!open_window(options)) {
            close_outputs_unused();
            return 1;
        }
        run.windowed = true;
    }
    return -1;
}

int platform_finish(int status) {
    if (run.png && !save_png()) status = 1;
    if (trace_file && !close_trace()) status = 1;
    if (run.windowed) window_close();
    run = Run{};
    return status;
}

bool platform_key_waiting(void) {
    ScriptPoll poll = script_poll(&run.script);
    if (poll == ScriptPoll::ended) {
        if (!run.windowed) throw RunEnded{};
        return window_key_waiting();
    }
    if (run.windowed) window_tick();
    return poll == ScriptPoll::key;
}

uint16_t platform_read_key(void) {
    uint16_t key;
    if (script_take_key(&run.script, &key)) {
        if (run.windowed) window_tick();
        return key;
    }
    if (!run.windowed) throw RunEnded{};
    return window_read_key();
}

bool platform_await_input(void) {
    if (!pointer_waiting && !script_next_input(&run.script) && !run.windowed) throw RunEnded{};
    return !pointer_waiting;
}

void platform_bell(int count) {
    if (run.windowed) window_bell(count);
}
