// --trace FILE: one line per graphics and keyboard call (trace.h).
#pragma once

#include <memory>
#include <string>

#include "output.h"

struct TraceSettings {
    std::string path;
};

std::unique_ptr<Output> trace_output(const TraceSettings& settings);
