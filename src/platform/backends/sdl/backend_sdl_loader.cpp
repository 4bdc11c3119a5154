// The window backend as the programs hold it: at the first open it loads the
// module that holds the SDL backend (velmiran-sdl.so) and passes every call
// on to it. A headless run never opens it, and so loads none of SDL's
// libraries; a window run without SDL is told so as any failure to open.
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "backend.h"
#include "module_file.h"
#include "module_stamp.h"
#include "program_folder.h"

namespace {

constexpr char module_name[] = "velmiran-sdl.so";

const Backend* loaded = nullptr;

// A module found but not loadable (damaged, stale, SDL itself missing) is
// reported as such; only when none is found at all is the search itself the
// message.
bool load(std::string* error) {
    if (loaded) return true;
    std::string looked;
    for (const std::string& place : sdl_module_places()) {
        if (access(place.c_str(), F_OK) != 0) {
            looked += (looked.empty() ? "" : " or ") + place;
            continue;
        }
        if (!module_file_check(place, VELMIRAN_MODULE_STAMP, error)) return false;
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            *error = dlerror();
            return false;
        }
        loaded = static_cast<const Backend*>(dlsym(module, "sdl_backend"));
        if (loaded) return true;
        *error = place + " holds no window backend";
        return false;
    }
    *error = "the window backend is not installed (no " + looked + ")";
    return false;
}

bool loader_open(const BackendOptions& options, Failure* error) {
    if (load(&error->text)) return loaded->open(options, error);
    error->kind = FailureKind::display;
    return false;
}

void loader_show(const Framebuffer& screen) { loaded->show(screen); }

void loader_poll(void) { loaded->poll(); }

bool loader_wait(int timeout_ms) { return loaded->wait(timeout_ms); }

void loader_bell(int count) { loaded->bell(count); }

void loader_set_title(const char* title) {
    if (loaded->set_title) loaded->set_title(title);
}

void loader_close(void) { loaded->close(); }

bool loader_show_view(const RgbImage& view, const RgbClip* changed, int count) {
    return loaded->show_view && loaded->show_view(view, changed, count);
}

} // namespace

std::vector<std::string> sdl_module_places(void) {
    std::vector<std::string> places;
    for (const std::string& dir : program_file_dirs(VELMIRAN_LIBDIR_FROM_BIN, VELMIRAN_LIBDIR))
        places.push_back((dir == "/" ? "" : dir) + "/" + module_name);
    return places;
}

constexpr Backend sdl_loader_backend = [] {
    Backend backend;
    backend.name = "sdl";
    backend.live = true;
    backend.open = loader_open;
    backend.show = loader_show;
    backend.poll = loader_poll;
    backend.wait = loader_wait;
    backend.bell = loader_bell;
    backend.set_title = loader_set_title;
    backend.close = loader_close;
    backend.show_view = loader_show_view;
    return backend;
}();
