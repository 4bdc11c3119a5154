// Saving pictures as PNG: the screen indexed, one palette entry per colour
// number, and the inspector's picture in true colour.
#pragma once

#include <cstdio>
#include <string>

#include "framebuffer.h"
#include "rgb_image.h"

// Each writes the whole picture to file, which is left open. False with
// *error when libpng or the file fails.
bool png_write(FILE* file, const Framebuffer& screen, std::string* error);
bool rgb_png_write(FILE* file, const RgbImage& image, std::string* error);
