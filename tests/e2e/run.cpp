#include "run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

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
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    RunResult r;
    int wstatus = 0;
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
    png_structp rd = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(rd);
    if (setjmp(png_jmpbuf(rd))) {
        png_destroy_read_struct(&rd, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(rd, f);
    png_read_info(rd, info);
    if (png_get_color_type(rd, info) != PNG_COLOR_TYPE_PALETTE) longjmp(png_jmpbuf(rd), 1);
    if (png_get_bit_depth(rd, info) < 8) png_set_packing(rd);
    png_read_update_info(rd, info);
    png->width = static_cast<int>(png_get_image_width(rd, info));
    png->height = static_cast<int>(png_get_image_height(rd, info));
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(rd, info, &colours, &count);
    png->palette.clear();
    for (int i = 0; i < count; i++)
        png->palette.push_back(uint32_t(colours[i].red) << 16 | uint32_t(colours[i].green) << 8 |
                               colours[i].blue);
    png->pixels.assign(static_cast<size_t>(png->width) * png->height, 0);
    std::vector<png_bytep> rows(static_cast<size_t>(png->height));
    for (int y = 0; y < png->height; y++) rows[y] = &png->pixels[static_cast<size_t>(y) * png->width];
    png_read_image(rd, rows.data());
    png_destroy_read_struct(&rd, &info, nullptr);
    std::fclose(f);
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
    std::vector<std::string> args = {"--headless", "--keys", keys, "--trace", dir + "/trace",
                                     "--png", dir + "/screen.png"};
    args.insert(args.end(), extra.begin(), extra.end());
    Outcome run;
    run.result = runprogram(program, args);
    run.trace = readlines(dir + "/trace");
    readpng(dir + "/screen.png", &run.png);
    return run;
}

std::string copyprogram(const std::string& program, const std::string& dir) {
    std::string copy = dir + program.substr(program.rfind('/'));
    {
        std::ifstream in(program, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    chmod(copy.c_str(), 0755);
    return copy;
}

std::string scratchdir() {
    char pattern[] = "/tmp/velmiran-e2e-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}
