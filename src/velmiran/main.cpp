// Both programs: the same explorer, with or without the high-resolution
// screen, and the window where one is built in.
#include "backend.h"
#include "platform.h"
#include "streams.h"
#include "velmiran.h"

int main(int argc, char** argv) {
    streams_start();
    ProgramInfo info{VELMIRAN_NAME, VELMIRAN_SVGA != 0};
#if VELMIRAN_SDL
    info.display = &sdl_loader_backend;
    info.display_files = sdl_module_places;
#endif
    return velmiran_run(argc, argv, info);
}
