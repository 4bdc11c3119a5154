// The orbit's numbers as CSV, one line a sample, streamed as the run goes.
// Doubles print in the shortest form that reads back to the same bits, with
// a decimal point whatever the locale.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "orbit_tap.h"

struct OrbitCsv {
    FILE* file = nullptr;
    std::string path;      // names the file in messages
    int write_errno = 0;   // the first failed write's reason
    uint64_t max_rows = 0; // rows after the header at most; 0: no cap
    uint64_t rows = 0;     // written so far
    bool capped = false;   // a row came after max_rows and was not written
};

// Starts the file, already open for writing, with its header line.
bool orbit_csv_open(OrbitCsv* csv, FILE* file, const std::string& path, std::string* error);
// One line: restart, n, Re c, Im c, Re z, Im z, column, row, escaped (0 or 1);
// nothing once max_rows are written.
void orbit_csv_row(OrbitCsv* csv, const OrbitSample& sample);
// The listener form of orbit_csv_row, with the OrbitCsv as context.
void orbit_csv_listener(const OrbitSample& sample, void* csv);
// Flushes the file, which stays open. False with *error when any write failed.
bool orbit_csv_close(OrbitCsv* csv, std::string* error);
