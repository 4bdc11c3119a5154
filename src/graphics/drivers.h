// Which screen initgraph opens: the built-in drivers once registered, adapter
// detection, and user drivers read from their text files.
#pragma once

#include <cstdint>
#include <string>

#include "graphics.h"

struct ScreenMode {
    int width = 0;
    int height = 0;
    int colours = 0;                   // 16, 4 or 2
    const uint32_t* palette = nullptr; // colours entries, 0xRRGGBB
};

// The driver's number, or grInvalidDriver for a driver that is not built in.
int16_t drivers_register(BgiDriver driver);
// The number of the user driver name (the same on a second call), or an error
// code with *error saying why.
int16_t drivers_install(const char* name, std::string* error);
// Resolves *driver and *mode (driver 0: detect the adapter) into the mode to
// open, reading a user driver's file from path and then the driver
// directories. grOk with *driver, *mode and *screen set, or an error code
// with *error naming the file and what was wrong.
int16_t drivers_find_mode(int16_t* driver, int16_t* mode, const char* path, ScreenMode* screen,
                          std::string* error);
void drivers_reset(void);
