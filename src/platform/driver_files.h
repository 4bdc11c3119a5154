// The graphics layer's user driver files, found and read here: it reads no
// files of its own.
#pragma once

#include <string>
#include <vector>

// Hands the graphics layer a reader that looks for a driver file in the path
// initgraph is given, then in each of dirs, in order.
void driver_files_use(const std::vector<std::string>& dirs);

// Beside the executable, in the data folder of an installed tree wherever it
// was moved, then where driver files were to be installed.
std::vector<std::string> driver_files_default_dirs(void);

// Each place where a reader given path looks for file, in order.
std::vector<std::string> driver_file_places(const std::string& file, const char* path);
