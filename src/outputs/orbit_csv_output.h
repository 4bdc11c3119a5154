// --orbit-csv FILE: each step of the orbit as a line of numbers, taken from
// the orbit tap as the run goes (orbit_csv.h).
#pragma once

#include <memory>
#include <string>

#include "output.h"

struct OrbitCsvSettings {
    std::string path;
};

std::unique_ptr<Output> orbit_csv_output(const OrbitCsvSettings& settings);
