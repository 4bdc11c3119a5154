// The page's entry: web/page.js calls velmiran_page_run with the arguments it
// made from its address (?adapter=, ?keys=, ?c=, ...) and awaits the exit
// status, and reads the state it shows and puts in the address.
#include <emscripten.h>

#include <cstring>

#include "backend.h"
#include "inspector_view.h"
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

// Into out[0..9]: c (re, im), the step, the counter, the escape step (0 while
// the orbit has not left), automatic (1) or manual, lines (1) or points, the
// pace (0: full speed), whether the key script still plays (1), and whether
// automatic mode is paused (1).
extern "C" EMSCRIPTEN_KEEPALIVE void velmiran_page_state(double* out) {
    out[0] = nowcenter.real;
    out[1] = nowcenter.imag;
    out[2] = STEP;
    out[3] = static_cast<double>(orbcount);
    out[4] = static_cast<double>(escapestep);
    out[5] = ManualShow == 0 ? 1 : 0;
    out[6] = LINES != 0 ? 1 : 0;
    out[7] = platform_pace();
    out[8] = platform_script_playing() ? 1 : 0;
    out[9] = platform_waiting() == Waiting::pause ? 1 : 0;
}

// The inspector's zoom:N, for the address.
extern "C" EMSCRIPTEN_KEEPALIVE int velmiran_page_zoom(void) { return inspector_view_zoom(); }

// Into out[0..2]: the left, the top and the side of the inspector's
// parameter plane in its picture; 0 when no inspector is shown.
extern "C" EMSCRIPTEN_KEEPALIVE int velmiran_page_plane(int* out) {
    return inspector_view_plane(&out[0], &out[1], &out[2]) ? 1 : 0;
}

// Into out (size bytes, NUL-terminated): the inspector's line about the
// cycle, or nothing when it is not shown.
extern "C" EMSCRIPTEN_KEEPALIVE void velmiran_page_cycle(char* out, int size) {
    if (size <= 0) return;
    std::string text = inspector_view_cycle_text();
    std::strncpy(out, text.c_str(), static_cast<size_t>(size) - 1);
    out[size - 1] = '\0';
}
