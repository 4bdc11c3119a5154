#include "outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "graphics.h"
#include "options.h"
#include "png_file.h"
#include "recording.h"
#include "trace.h"

namespace {

FILE* png = nullptr; // created at the start, filled at the finish
std::string png_path;
std::string trace_path;

// errno after a failed stdio call, which need not have set it.
std::string io_error(void) {
    return errno ? std::strerror(errno) : "write error";
}

bool create_output(const std::string& path, const char* mode, FILE** file) {
    *file = std::fopen(path.c_str(), mode);
    if (*file) return true;
    platform_report("cannot write " + path + ": " + std::strerror(errno));
    return false;
}

// The PNG file is removed whenever no whole picture goes into it (but never
// a device such as /dev/null); a trace is kept.
void remove_png(void) {
    struct stat status;
    if (stat(png_path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        std::remove(png_path.c_str());
}

bool save_png(void) {
    const Framebuffer* screen = graph_screen();
    std::string error = "no screen was opened";
    errno = 0;
    bool saved = screen && png_write(png, *screen, &error);
    if (std::fclose(png) != 0 && saved) {
        saved = false;
        error = io_error();
    }
    png = nullptr;
    if (saved) return true;
    platform_report("cannot write " + png_path + ": " + error);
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
    if (!written) platform_report("cannot write " + trace_path + ": " + error);
    return written;
}

} // namespace


void outputs_abandon(void) {
    recording_abandon();
    if (png) {
        std::fclose(png);
        png = nullptr;
        remove_png();
    }
    if (trace_file) std::fclose(trace_file);
    trace_file = nullptr;
}

bool outputs_open(const Options& options) {
    png_path = options.png_path;
    trace_path = options.trace_path;
    if (!png_path.empty() && !create_output(png_path, "wb", &png)) return false;
    if (!trace_path.empty()) {
        if (!create_output(trace_path, "w", &trace_file)) {
            outputs_abandon();
            return false;
        }
        std::setvbuf(trace_file, nullptr, _IOFBF, 1 << 16);
    }
    if (!recording_open(options)) {
        outputs_abandon();
        return false;
    }
    return true;
}

bool outputs_finish(void) {
    bool written = recording_finish();
    if (png && !save_png()) written = false;
    if (trace_file && !close_trace()) written = false;
    return written;
}
