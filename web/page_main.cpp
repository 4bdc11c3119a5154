// The page's entry: web/page.js calls velmiran_page_run with the arguments it
// made from its address (?adapter=, ?keys=) and awaits the exit status.
#include <emscripten.h>

#include "backend.h"
#include "platform.h"
#include "velmiran.h"

extern "C" EMSCRIPTEN_KEEPALIVE int velmiran_page_run(int argc, char** argv) {
    ProgramInfo info{VELMIRAN_NAME, VELMIRAN_SVGA != 0, &browser_backend};
    return velmiran_run(argc, argv, info);
}
