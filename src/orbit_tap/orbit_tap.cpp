#include "orbit_tap.h"

namespace {

// One place for each consumer a run can have at once: the recording, the
// orbit file, the inspector's PNG, its numbers and its window, the sound's WAV
// and its device (seven), and one to spare.
constexpr int max_listeners = 8;

struct Listener {
    OrbitListener call;
    void* context;
};

Listener listeners[max_listeners];
int listener_count = 0;
uint64_t restarts = 0;

} // namespace

bool orbit_tap_on = false;
bool orbit_tap_slow = true;

void orbit_tap(const OrbitSample& s) {
    if (s.n == 0) restarts++;
    OrbitSample numbered = s;
    numbered.restart = restarts;
    for (int i = 0; i < listener_count; i++) listeners[i].call(numbered, listeners[i].context);
}

bool orbit_tap_listen(OrbitListener listener, void* context) {
    if (listener_count == max_listeners) return false;
    if (listener_count == 0) restarts = 0;
    listeners[listener_count++] = Listener{listener, context};
    orbit_tap_on = true;
    return true;
}

void orbit_tap_unlisten(OrbitListener listener, void* context) {
    int kept = 0;
    for (int i = 0; i < listener_count; i++)
        if (listeners[i].call != listener || listeners[i].context != context)
            listeners[kept++] = listeners[i];
    listener_count = kept;
    orbit_tap_on = listener_count > 0;
}
