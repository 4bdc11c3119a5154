/*
 * Resolves the running executable's link in /proc to its folder and builds the search list from
 * it, or from the configured folder alone when that fails.
 */
#include "program_folder.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

std::string program_folder(void) {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink truncates silently, so a full buffer counts as failure.
    if (length <= 0 || static_cast<size_t>(length) == sizeof path) return "";
    std::string exe(path, static_cast<size_t>(length));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    // For "/prog" the substring would be empty, which callers take as unknown.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::vector<std::string> program_file_dirs(const std::string& from_bin,
                                           const std::string& configured) {
    std::vector<std::string> dirs;
    auto add = [&](const std::string& dir) {
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
    };
    std::string folder = program_folder();
    if (!folder.empty()) {
        add(folder);
        // Root joins as "/share", not "//share".
        if (!from_bin.empty()) add((folder == "/" ? "" : folder) + "/" + from_bin);
    }
    add(configured);
    return dirs;
}
