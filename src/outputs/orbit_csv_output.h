// --orbit-csv FILE: each step of the orbit as a line of numbers, taken from
// the orbit tap as the run goes (orbit_csv.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output.h"

struct OrbitCsvSettings {
    std::string path;
    uint64_t max_rows = 0; // the rows after the header at most; 0: no cap
};

std::unique_ptr<Output> orbit_csv_output(const OrbitCsvSettings& settings);
