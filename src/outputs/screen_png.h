// --png FILE: the final screen as an indexed PNG.
#pragma once

#include <memory>
#include <string>

#include "output.h"

struct ScreenPngSettings {
    std::string path;
};

std::unique_ptr<Output> screen_png_output(const ScreenPngSettings& settings);
