// Where the program finds the files it ships beside itself (the driver
// file, the window module).
#pragma once

#include <string>
#include <vector>

// The folder of the running executable, as /proc names it; empty when the
// system does not say.
std::string program_folder(void);

// The folders to look in for a file the program ships, each once, in order:
// its own folder (as the build leaves it), from_bin taken from there (an
// installed tree moved to another prefix, "../share/velmiran"), then the
// folder it was configured to be installed in.
std::vector<std::string> program_file_dirs(const std::string& from_bin,
                                           const std::string& configured);
