/*
 * Finds a driver file by trying a list of places in order and hands its bytes to the graphics
 * layer. driver_files_use stores the folders and registers read_driver_file, which builds its list
 * from the caller's path followed by those folders. driver_file_places builds the same list
 * through the same helpers, so the names it returns match those the reader tries. The folders are
 * shared state, and a later driver_files_use replaces them.
 */
#include "driver_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "graphics.h"
#include "program_folder.h"
#include "trace.h"

namespace {

std::vector<std::string> search_dirs;

std::string join(const std::string& dir, const std::string& file) {
    // An empty folder means the current directory: "" and "a.x" give "a.x", where adding a slash
    // would point at the root.
    if (dir.empty()) return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

constexpr int not_regular = -1;

// Opens without waiting and reads only a regular file, so a FIFO or a device
// in the driver's place cannot hang the start-up. 0, an errno or not_regular.
int open_driver_file(const std::string& path, FILE** file) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return not_regular;
    }
    *file = fdopen(fd, "rb");
    if (*file) return 0;
    // Saved first, because close may change errno.
    int failure = errno;
    close(fd);
    return failure;
}

// Reads one byte more than the graphics layer takes, enough to tell that a
// file is too long.
bool read_capped(FILE* f, std::string* text) {
    std::vector<char> buffer(graph_driver_file_limit + 1);
    size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    text->assign(buffer.data(), n);
    return !std::ferror(f);
}

std::vector<std::string> places_for(const char* path) {
    // path must not be null, as a string is built from it; an empty one is kept as a place.
    std::vector<std::string> places = {path};
    places.insert(places.end(), search_dirs.begin(), search_dirs.end());
    return places;
}

bool read_driver_file(const std::string& file, const char* path, std::string* bytes,
                      std::string* where, std::string* error) {
    const std::vector<std::string> places = places_for(path);
    std::string looked;
    for (const std::string& place : places) {
        std::string candidate = join(place, file);
        FILE* f = nullptr;
        int failure = open_driver_file(candidate, &f);
        // Only an absent file moves the search on. One that exists but cannot be read ends it with
        // an error, so a later folder's copy does not silently take its place.
        if (failure == ENOENT || failure == ENOTDIR) {
            looked += looked.empty() ? "" : ", ";
            looked += place.empty() ? "the current directory" : shown_name(place);
            continue;
        }
        if (!failure && !read_capped(f, bytes)) failure = errno;
        if (f) std::fclose(f);
        if (failure) {
            *error = "cannot read " + shown_name(candidate) + ": " +
                     (failure == not_regular ? "not a regular file" : std::strerror(failure));
            return false;
        }
        *where = candidate;
        return true;
    }
    *error = file + " not found; looked in " + looked;
    return false;
}

} // namespace

void driver_files_use(const std::vector<std::string>& dirs) {
    search_dirs = dirs;
    graph_set_driver_reader(read_driver_file);
}

std::vector<std::string> driver_files_default_dirs(void) {
    return program_file_dirs(VELMIRAN_DATADIR_FROM_BIN, VELMIRAN_DATADIR);
}

std::vector<std::string> driver_file_places(const std::string& file, const char* path) {
    std::vector<std::string> candidates;
    for (const std::string& place : places_for(path)) candidates.push_back(join(place, file));
    return candidates;
}
