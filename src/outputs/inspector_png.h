// --inspector-png FILE: the inspector's picture of the orbit's last state,
// drawn whole at the finish, as a true-colour PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output.h"

struct Inspector;

struct InspectorPngSettings {
    std::string path;
    const int16_t* trail_colours; // the program's, oldest first (ProgramInfo)
    // Not yet open: the output opens it and feeds it the orbit. The core may
    // show it in the live view meanwhile, which draws it and zooms it.
    std::shared_ptr<Inspector> inspector;
};

std::unique_ptr<Output> inspector_png_output(const InspectorPngSettings& settings);
