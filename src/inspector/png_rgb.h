// Saving a true-colour picture as an RGB PNG.
#pragma once

#include <cstdio>
#include <string>

#include "rgb_image.h"

// Writes image to file, which is left open. False with *error when libpng or
// the file fails.
bool rgb_png_write(FILE* file, const RgbImage& image, std::string* error);
