// Files compiled into a program that has none to read (the browser build):
// the table is generated from data/ by driver_data.cmake.
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const char* name; // "SVGA16.BGI"
    const unsigned char* bytes;
    size_t size;
};

extern const EmbeddedFile embedded_driver_files[];
extern const size_t embedded_driver_file_count;
