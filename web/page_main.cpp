// The page's entry: web/page.js calls velmiran_page_run with the arguments it
// made from its address (?adapter=, ?keys=) and awaits the exit status.
#include <emscripten.h>

#include "backend.h"
#include "platform.h"
#include "sound_feed.h"
#include "velmiran.h"

extern "C" EMSCRIPTEN_KEEPALIVE int velmiran_page_run(int argc, char** argv) {
    ProgramInfo info{VELMIRAN_NAME, VELMIRAN_SVGA != 0, &browser_backend};
    return velmiran_run(argc, argv, info);
}

// The page's Sound box: the orbit heard through WebAudio, whose processor
// pulls the samples (velmiran_sound) in the page's own time.
extern "C" EMSCRIPTEN_KEEPALIVE void velmiran_sound_on(int on) {
    if (on) sound_feed_start();
    else sound_feed_stop();
}

extern "C" EMSCRIPTEN_KEEPALIVE void velmiran_sound(int16_t* out, int count) {
    backend_sound(out, count);
}
