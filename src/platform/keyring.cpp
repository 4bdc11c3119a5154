/*
 * Pushes codes at the tail and pops them at first, wrapping both round the array.
 */
#include "keyring.h"

#include <cassert>

void keyring_push(KeyRing& ring, uint16_t code) {
    if (ring.count == KeyRing::capacity) return;
    // With first 14 and count 3, slot 1.
    ring.codes[(ring.first + ring.count) % KeyRing::capacity] = code;
    ++ring.count;
}

uint16_t keyring_pop(KeyRing& ring) {
    assert(ring.count > 0);
    uint16_t code = ring.codes[ring.first];
    ring.first = (ring.first + 1) % KeyRing::capacity;
    --ring.count;
    return code;
}
