// The PC's keyboard buffer: 16 keys in the order typed; a key typed while it
// is full is lost.
#pragma once

#include <cstdint>

struct KeyRing {
    static constexpr int capacity = 16;
    uint16_t codes[capacity] = {};
    int first = 0;
    int count = 0;
};

void keyring_push(KeyRing& ring, uint16_t code);
uint16_t keyring_pop(KeyRing& ring); // the ring must not be empty
