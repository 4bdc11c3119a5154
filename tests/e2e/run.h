// Running a program as a user would, and reading what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
    int status = -1; // the exit status, or -1 when it did not exit normally
    std::string out, err;
};

// Runs program with args in directory cwd (empty: the current one), no stdin.
RunResult runprogram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd = "");

struct Png {
    int width = 0, height = 0;
    std::vector<uint32_t> palette; // 0xRRGGBB
    std::vector<uint8_t> pixels;   // palette indices, rows top to bottom
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool readpng(const std::string& path, Png* png);

std::vector<std::string> readlines(const std::string& path);
std::string readfile(const std::string& path);
bool fileexists(const std::string& path);

// A headless run of program with a key script, keeping its trace and final screen.
struct Outcome {
    RunResult result;
    std::vector<std::string> trace;
    Png png;
};
Outcome headless(const std::string& program, const std::string& keys,
                 std::vector<std::string> extra = {});

// The bytes in the regular files in dir that process pid has open (its
// stdout and stderr aside), its temporary outputs among them, which have no
// name while it runs.
long long bytes_open(int pid, const std::string& dir);

// A copy of program alone in dir, so it finds only the driver files put there.
std::string copyprogram(const std::string& program, const std::string& dir);
// A fresh empty directory for one test.
std::string scratchdir();
