// What the driver tests of the graphics layer and of the platform share: the
// PC palette, opening a screen with its result and message, and a fixture
// that starts and ends each test with the layer as at program start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics.h"

inline const std::vector<uint32_t> pc_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

inline std::vector<uint32_t> palette_of(const Framebuffer& fb) {
    return std::vector<uint32_t>(fb.palette, fb.palette + fb.colours);
}

struct Opened {
    int16_t driver, mode, result;
    std::string message;
};

inline Opened open(int16_t driver, int16_t mode, const char* path = "") {
    initgraph(&driver, &mode, path);
    Opened out{driver, mode, graphresult(), ""};
    out.message = grapherrormsg(out.result);
    return out;
}

class Drivers : public testing::Test {
protected:
    void SetUp() override { graph_reset(); }
    void TearDown() override { graph_reset(); }
    void register_both() {
        registerbgidriver(CGA_driver);
        registerbgidriver(EGAVGA_driver);
    }
};
