/*
 * A fixed ring keeps presses and moves in arrival order, and each change of its count also updates
 * pointer_waiting.
 */
#include "pointer_queue.h"

bool pointer_waiting = false;

namespace {

struct Queued {
    PointerAction action;
    bool move;
};

Queued queue[pointer_queue_size];
size_t first = 0, count = 0;

void push(int x, int y, bool move) {
    if (count == pointer_queue_size) return;
    // With first 14 and count 3, the new action goes to slot 17 % 16 = 1.
    queue[(first + count) % pointer_queue_size] = Queued{{x, y}, move};
    ++count;
    pointer_waiting = true;
}

} // namespace

void pointer_queue_press(int x, int y) { push(x, y, false); }

void pointer_queue_move(int x, int y) {
    if (count > 0) {
        Queued& last = queue[(first + count - 1) % pointer_queue_size];
        // Only the newest entry can merge, so no move overtakes a press; this works even when the
        // ring is full.
        if (last.move) {
            last.action = PointerAction{x, y};
            return;
        }
    }
    push(x, y, true);
}

bool pointer_take(PointerAction* action) {
    if (count == 0) return false;
    *action = queue[first].action;
    first = (first + 1) % pointer_queue_size;
    --count;
    pointer_waiting = count > 0;
    return true;
}

void pointer_queue_clear(void) {
    first = count = 0;
    pointer_waiting = false;
}
