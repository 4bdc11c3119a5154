/*
 * Runs a program as a child process and gathers what it leaves behind: exit status, captured
 * output, text files and palette PNGs. A headless run takes a scratch folder, has the program
 * write its trace and screen there, then reads both into memory. Each folder made is recorded in
 * one shared list, whose destructor deletes them all when the test process exits.
 */
#include "run.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "readpng.h"

// Reads until end of file or an error, as both make read return less than 1; a descriptor of -1
// thus gives an empty string.
static std::string drain(int fd) {
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
    return s;
}

RunResult runprogram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd) {
    // Output goes to files so a chatty program can never block on a full pipe.
    std::string dir = scratchdir();
    std::string outpath = dir + "/stdout", errpath = dir + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The move comes before execv, so a relative program path is looked up from cwd.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        // The pointers borrow from program and args, which stay alive until execv replaces the
        // process; the null marks the end of the list.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips static destructors, so the child's copy of
        // scratchdirs can't delete folders the parent still uses.
        _exit(127);
    }
    RunResult r;
    int wstatus = 0;
    // Waiting first means the program has finished writing before its files are read.
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    int fd = open(outpath.c_str(), O_RDONLY);
    r.out = drain(fd);
    close(fd);
    fd = open(errpath.c_str(), O_RDONLY);
    r.err = drain(fd);
    close(fd);
    return r;
}

bool readpng(const std::string& path, Png* png) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    ReadBack back;
    // Other colour types are refused because Png holds palette indices; on failure *png is left
    // untouched.
    bool ok = read_png(f, &back) && back.colour_type == PNG_COLOR_TYPE_PALETTE;
    std::fclose(f);
    if (!ok) return false;
    png->width = back.width;
    png->height = back.height;
    png->palette = back.palette;
    png->pixels = back.pixels;
    return true;
}

std::vector<std::string> readlines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileexists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

Outcome headless(const std::string& program, const std::string& keys,
                 std::vector<std::string> extra) {
    std::string dir = scratchdir();
    std::vector<std::string> args = {
        "--headless", "--keys", keys, "--trace", dir + "/trace", "--png", dir + "/screen.png"};
    args.insert(args.end(), extra.begin(), extra.end());
    Outcome run;
    run.result = runprogram(program, args);
    run.trace = readlines(dir + "/trace");
    // With no readable palette image, run.png stays 0 by 0 with no pixels.
    readpng(dir + "/screen.png", &run.png);
    return run;
}

long long bytes_open(int pid, const std::string& dir) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    long long total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        // an unnamed file reads as "DIR/#inode (deleted)"
        std::string to = std::filesystem::read_symlink(entry.path(), error).string();
        // The slash is part of the comparison, so for dir "/tmp/a" the file "/tmp/a/x" matches and
        // "/tmp/ab/x" doesn't.
        if (to.compare(0, dir.size() + 1, dir + "/") != 0 || to == dir + "/stdout" ||
            to == dir + "/stderr")
            continue;
        struct stat status;
        // Going through the /proc entry reaches the open file itself, even one whose name is gone.
        if (stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
            total += status.st_size;
    }
    return total;
}

static std::string copyfile(const std::string& program, const std::string& dir) {
    // The slash is kept: "/bin/x" copied to "/tmp/d" becomes "/tmp/d/x". program must contain one.
    std::string copy = dir + program.substr(program.rfind('/'));
    {
        // The inner block closes the copy, flushing it; Linux refuses to execute a file still open
        // for writing.
        std::ifstream in(program, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    chmod(copy.c_str(), 0755);
    return copy;
}

std::string copyprogram(const std::string& program, const std::string& dir) {
#if VELMIRAN_EMULATED
    // The script that runs a program under the emulator runs the one beside it.
    copyfile(program.substr(0, program.rfind(".emulated")), dir);
#endif
    return copyfile(program, dir);
}

namespace {

// Every scratch folder of the run, removed when the tests end, passed or failed.
struct ScratchDirs {
    std::vector<std::string> dirs;
    ~ScratchDirs() {
        for (const std::string& dir : dirs) std::filesystem::remove_all(dir);
    }
};
ScratchDirs scratchdirs;

} // namespace

std::string scratchdir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmiran-e2e-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
        // The shared temporary directory is not recorded, or the cleanup would delete all of it.
        return std::filesystem::temp_directory_path().string();
    }
    scratchdirs.dirs.push_back(pattern);
    return pattern;
}
