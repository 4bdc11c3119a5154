/*
 * Keeps keys and pointer actions interleaved in one ring, with a count for each group. A push
 * overwrites a waiting drag action or appends; a take finds the oldest of its group and closes the
 * gap, so the other group keeps its order.
 */
#include "input_queue.h"

namespace {

Input& at(InputQueue& queue, int n) {
    return queue.items[(queue.first + n) % InputQueue::capacity];
}

bool is_pointer(const Input& input) {
    return input.kind == InputKind::pointer_down || input.kind == InputKind::pointer_move ||
           input.kind == InputKind::set_c;
}

// A c typed by a drag over the inspector's parameter plane.
bool is_dragged_c(const Input& input) { return input.kind == InputKind::set_c && input.steps == 1; }

// The position of the oldest input that is_wanted takes, or -1.
template <typename Wanted>
int oldest(InputQueue& queue, Wanted is_wanted) {
    for (int n = 0; n < queue.count; ++n)
        if (is_wanted(at(queue, n))) return n;
    return -1;
}

// n must be from 0 to count - 1. Younger inputs move up one place and first stays put; the caller
// lowers keys or pointer_actions to match.
Input remove(InputQueue& queue, int n) {
    Input taken = at(queue, n);
    for (; n + 1 < queue.count; ++n) at(queue, n) = at(queue, n + 1);
    --queue.count;
    return taken;
}

} // namespace

void input_queue_push(InputQueue& queue, const Input& input) {
    const bool key = input.kind == InputKind::key;
    if (!key && !is_pointer(input)) return;
    if (input.kind == InputKind::pointer_move || is_dragged_c(input)) {
        // Keys are passed over and the newest pointer action decides: after press, move, key, a
        // new move overwrites the old one; after move, press, it is queued behind the press.
        for (int n = queue.count - 1; n >= 0; --n) {
            Input& last = at(queue, n);
            if (!is_pointer(last)) continue;
            if (last.kind != input.kind || (is_dragged_c(input) && !is_dragged_c(last))) break;
            last = input;
            return;
        }
    }
    if (key ? queue.keys == InputQueue::keys_held
            : queue.pointer_actions == InputQueue::pointer_actions_held)
        return;
    // The two limits add up to capacity, so a slot is free here.
    at(queue, queue.count) = input;
    ++queue.count;
    ++(key ? queue.keys : queue.pointer_actions);
}

bool input_queue_take_key(InputQueue& queue, uint16_t* code) {
    if (queue.keys == 0) return false;
    int n = oldest(queue, [](const Input& input) { return input.kind == InputKind::key; });
    *code = remove(queue, n).code;
    --queue.keys;
    return true;
}

bool input_queue_take_pointer(InputQueue& queue, Input* action) {
    if (queue.pointer_actions == 0) return false;
    *action = remove(queue, oldest(queue, is_pointer));
    --queue.pointer_actions;
    return true;
}
