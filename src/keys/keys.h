// The keyboard as the main loop sees it: a non-blocking test and a blocking read.
#pragma once

#include <cstdint>

int16_t keystruck(void);  // -1 when a key is waiting (it stays waiting), else 0
int16_t pressedkey(void); // the code of the next key: scan code high, character low
