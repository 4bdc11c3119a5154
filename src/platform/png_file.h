// Saving the screen as an indexed PNG: one palette entry per colour number.
#pragma once

#include <cstdio>
#include <string>

#include "graphics.h"

// Writes the whole of screen to file, which is left open. False with *error
// when libpng or the file fails.
bool png_write(FILE* file, const Framebuffer& screen, std::string* error);
