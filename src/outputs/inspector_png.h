// --inspector-png FILE: the inspector's picture of the orbit's last state,
// drawn whole at the finish, as a true-colour PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output.h"

struct InspectorPngSettings {
    std::string path;
    const int16_t* trail_colours; // the program's, oldest first (ProgramInfo)
};

std::unique_ptr<Output> inspector_png_output(const InspectorPngSettings& settings);
