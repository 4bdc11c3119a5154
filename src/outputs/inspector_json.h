// --inspector-json FILE: what the inspector shows, as numbers, at the end of
// the run: c, the step, the escape, the cycle, the centre of c's component,
// the double orbit and the parameter plane's view, one JSON object.
#pragma once

#include <memory>
#include <string>

#include "output.h"

struct Inspector;
struct InspectorReading;

struct InspectorJsonSettings {
    std::string path;
    // Shared with the other inspector outputs and the live view, which may
    // zoom its plane; fed here unless --inspector-png feeds it.
    std::shared_ptr<Inspector> inspector;
    bool feeds;
};

std::unique_ptr<Output> inspector_json_output(const InspectorJsonSettings& settings);
// The object, a line for each part; numbers in the shortest form that reads
// back to the same double, null for none (and for what is not finite).
std::string inspector_json(const InspectorReading& reading);
