// Shared test helpers: a real screen to draw on and a capture of the call trace.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics.h"
#include "velmiran.h"

// Opens a built-in mode (VGA 640 x 480 unless told otherwise) for the test.
void openscreen(int16_t driver = VGA, int16_t mode = 2);
// Opens a mode of the shipped high-resolution driver file.
void opensvga(int16_t mode);

// Collects the trace lines written while it lives.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    std::vector<std::string> lines();

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* stream_ = nullptr;
};

// The lines of the trace that start with name, e.g. "setcolor(".
std::vector<std::string> callsnamed(const std::vector<std::string>& lines, const std::string& name);

// The number after " -> " in a trace line.
int traceresult(const std::string& line);

// A ring of sixteen segments all not drawable; freed with the fixture's ring.
struct Ring {
    Ring();
    ~Ring();
    ORBPNT head;
};

int pixelcount(int colour);
