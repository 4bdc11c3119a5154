// The backend with no display: nothing is shown, no key is typed, and the run
// ends with its key script. Its frames still come, one a key call, so a frame
// listener sees a headless run as it would a window.
#include "backend.h"

namespace {

bool headless_open(const BackendOptions&, Failure*) { return true; }

void headless_show(const Framebuffer&) {}

void headless_poll(void) {}

// No input ever comes, and no one watches the time go by: a wait with a
// timeout returns at once.
bool headless_wait(int timeout_ms) {
    if (timeout_ms >= 0) return false;
    Input closed;
    closed.kind = InputKind::closed;
    backend_deliver(closed);
    return true;
}

void headless_bell(int) {}

void headless_close(void) {}

} // namespace

constexpr Backend headless_backend = [] {
    Backend backend;
    backend.name = "headless";
    backend.open = headless_open;
    backend.show = headless_show;
    backend.poll = headless_poll;
    backend.wait = headless_wait;
    backend.bell = headless_bell;
    backend.close = headless_close;
    return backend;
}();
