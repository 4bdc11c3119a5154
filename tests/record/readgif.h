// Reading back an animated GIF through giflib's own reader, each frame
// composited over the ones before it as a viewer shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifImage {
    int left = 0, top = 0, width = 0, height = 0; // the rectangle the frame stores
    int delay_cs = 0;
    int disposal = 0;
    int transparent = -1;
    int colour_count = 0;         // of the colour table it uses
    std::vector<uint32_t> screen; // 0xRRGGBB, the whole screen after this frame
};

struct GifMovie {
    int width = 0, height = 0;
    int global_colours = 0;
    bool loops_forever = false; // a NETSCAPE2.0 block with repeat count 0
    std::vector<GifImage> frames;
};

// False with *error when giflib cannot read the file.
bool read_gif(const std::string& path, GifMovie* movie, std::string* error);
