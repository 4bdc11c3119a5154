// Saving pictures as PNG: the screen indexed, one palette entry per colour
// number, and the inspector's picture in true colour.
#pragma once

#include <cstdio>
#include <string>

#include "failure.h"
#include "framebuffer.h"
#include "rgb_image.h"

// Each writes the whole picture to file, which is left open. False with
// *error when libpng or the file fails (cut short when a signal ended a
// blocked write).
bool png_write(FILE* file, const Framebuffer& screen, Failure* error);
bool rgb_png_write(FILE* file, const RgbImage& image, Failure* error);
// The two with the reason alone, as text.
bool png_write(FILE* file, const Framebuffer& screen, std::string* reason);
bool rgb_png_write(FILE* file, const RgbImage& image, std::string* reason);
