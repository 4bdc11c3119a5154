#include "output_file.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "trace.h"

bool output_unnamed_temps = true;

namespace {

// The temporary files a signal handler may have to remove, in fixed storage:
// a handler can neither allocate nor lock.
constexpr int max_temps = 8;
char temp_paths[max_temps][PATH_MAX];
volatile sig_atomic_t temp_used[max_temps];

// The stopping signals held off while a temporary file and its slot come and
// go together, so the handler never sees one without the other.
struct SignalsHeld {
    sigset_t before;
    SignalsHeld() {
        sigset_t stopping;
        sigemptyset(&stopping);
        sigaddset(&stopping, SIGINT);
        sigaddset(&stopping, SIGTERM);
        sigaddset(&stopping, SIGHUP);
        sigprocmask(SIG_BLOCK, &stopping, &before);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
};

int claim_slot(const std::string& path) {
    for (int i = 0; i < max_temps; ++i) {
        if (temp_used[i]) continue;
        std::memcpy(temp_paths[i], path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_release);
        temp_used[i] = 1;
        return i;
    }
    return -1;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// path with its symbolic links followed to the name they lead to, which need
// not exist: writing through a link replaces the file it points at, not the link.
std::string follow_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        char link[PATH_MAX];
        ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<size_t>(length) == sizeof link) return path;
        std::string to(link, static_cast<size_t>(length));
        path = to[0] == '/' ? to : folder_of(path) + "/" + to;
    }
    return path;
}

// The absolute name of the file path names once links are followed; the file
// need not exist, its folder must (false with errno when it does not).
bool resolve(const std::string& path, std::string* resolved) {
    std::string followed = follow_links(path);
    std::string leaf = leaf_of(followed);
    char real[PATH_MAX];
    if (leaf.empty() || leaf == "." || leaf == "..") {
        if (!realpath(followed.c_str(), real)) return false;
        *resolved = real;
        return true;
    }
    if (!realpath(folder_of(followed).c_str(), real)) return false;
    std::string folder = real;
    *resolved = (folder == "/" ? "" : folder) + "/" + leaf;
    return true;
}

bool fail(int error, Failure* failure) {
    *failure = errno_failure(error, FailureKind::output);
    return false;
}

// The descriptor moves to a new number and standard output to /dev/null, so
// that bells and anything else printed stay out of the output.
bool take_stdout(OutputFile* out, Failure* error) {
    std::fflush(stdout);
    int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return fail(errno, error);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) {
        int failure = errno;
        close(fd);
        return fail(failure, error);
    }
    close(null);
    out->file = fdopen(fd, "wb");
    if (out->file) return true;
    int failure = errno;
    close(fd);
    return fail(failure, error);
}

// A hidden name beside target for a temporary file, with room for the
// longest name the target may have; n tells apart the names one run tries.
std::string hidden_name(const std::string& target, int n) {
    return folder_of(target) + "/." + leaf_of(target).substr(0, 200) + "." +
           std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
}

bool adopt(int fd, const std::string& target, const struct stat* existing, OutputFile* out,
           Failure* error) {
    // a private file stays private when it is replaced
    if (existing) fchmod(fd, existing->st_mode & 0777);
    out->file = fdopen(fd, "wb");
    if (!out->file) return fail(errno, error);
    out->target = target;
    out->replacing = existing != nullptr;
    return true;
}

// The name through which an unnamed file can be linked into its folder.
std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file with no name until the commit links it in: a run killed by SIGKILL
// leaves nothing. False where the file system (or a missing /proc) refuses.
bool create_unnamed(const std::string& target, const struct stat* existing, OutputFile* out) {
    int fd = open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat file, link;
    Failure unused;
    if (fstat(fd, &file) != 0 || stat(proc_path(fd).c_str(), &link) != 0 ||
        file.st_ino != link.st_ino || !adopt(fd, target, existing, out, &unused)) {
        close(fd);
        return false;
    }
    out->unnamed = true;
    return true;
}

bool create_named(const std::string& target, const struct stat* existing, OutputFile* out,
                  Failure* error) {
    for (int n = 0; n < 100; ++n) {
        std::string temp = hidden_name(target, n);
        if (temp.size() >= PATH_MAX) return fail(ENAMETOOLONG, error);
        SignalsHeld held;
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fail(errno, error);
        if (!adopt(fd, target, existing, out, error)) {
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        out->slot = claim_slot(temp);
        assert(out->slot >= 0 && "more outputs open than the signal handler can remove");
        out->temp = temp;
        return true;
    }
    return fail(EEXIST, error);
}

bool create_temp(const std::string& target, const struct stat* existing, OutputFile* out,
                 Failure* error) {
    if (output_unnamed_temps && create_unnamed(target, existing, out)) return true;
    return create_named(target, existing, out, error);
}

// Gives the unnamed file a hidden name beside its target, for the rename;
// the signal handler knows the name from then on. 0 or errno.
int link_unnamed(OutputFile* out) {
    const std::string from = proc_path(fileno(out->file));
    for (int n = 0; n < 100; ++n) {
        std::string temp = hidden_name(out->target, n);
        if (temp.size() >= PATH_MAX) return ENAMETOOLONG;
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        out->slot = claim_slot(temp);
        out->temp = temp;
        return 0;
    }
    return EEXIST;
}

void release(OutputFile* out) {
    if (out->slot >= 0) temp_used[out->slot] = 0;
    out->slot = -1;
    out->temp.clear();
    out->target.clear();
    out->unnamed = false;
}

} // namespace

bool names_stdout(const std::string& path) {
    return path == "-" || path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

bool output_open(const std::string& path, OutputFile* out, Failure* error) {
    *out = OutputFile{};
    out->name = path;
    if (names_stdout(path)) return take_stdout(out, error);
    std::string target;
    if (!resolve(path, &target)) return fail(errno, error);
    struct stat status;
    if (stat(target.c_str(), &status) != 0) return create_temp(target, nullptr, out, error);
    if (S_ISDIR(status.st_mode)) return fail(EISDIR, error);
    if (S_ISREG(status.st_mode)) {
        // renaming over it needs only the folder's permission: a file the user
        // may not write is still refused
        if (access(target.c_str(), W_OK) != 0) return fail(errno, error);
        return create_temp(target, &status, out, error);
    }
    out->file = std::fopen(target.c_str(), "wb");
    return out->file ? true : fail(errno, error);
}

bool output_commit(OutputFile* out, Failure* error) {
    errno = 0;
    bool ok = std::fflush(out->file) == 0 && !std::ferror(out->file);
    int failure = errno;
    // the name and its slot come and go together
    SignalsHeld held;
    if (ok && out->unnamed && (failure = link_unnamed(out)) != 0) ok = false;
    if (std::fclose(out->file) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    out->file = nullptr;
    if (ok && !out->temp.empty() && std::rename(out->temp.c_str(), out->target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok && !out->temp.empty()) unlink(out->temp.c_str());
    release(out);
    if (!ok)
        *error = failure ? errno_failure(failure, FailureKind::output)
                         : Failure{FailureKind::output, "write error"};
    return ok;
}

bool output_open(const std::string& path, OutputFile* out, std::string* reason) {
    Failure failure;
    if (output_open(path, out, &failure)) return true;
    *reason = failure.text;
    return false;
}

bool output_commit(OutputFile* out, std::string* reason) {
    Failure failure;
    if (output_commit(out, &failure)) return true;
    *reason = failure.text;
    return false;
}

void output_abandon(OutputFile* out) {
    if (out->file) std::fclose(out->file);
    out->file = nullptr;
    SignalsHeld held;
    if (!out->temp.empty()) unlink(out->temp.c_str());
    release(out);
}

std::string output_failure(const std::string& path, const std::string& reason) {
    return "cannot write " + shown_name(path) + ": " + reason;
}

bool output_create(const std::string& path, OutputFile* out, Failure* message) {
    Failure reason;
    if (output_open(path, out, &reason)) return true;
    *message = {reason.kind, output_failure(path, reason.text)};
    return false;
}

bool output_place(OutputFile* out, Failure* message) {
    Failure reason;
    if (output_commit(out, &reason)) return true;
    *message = {reason.kind, output_failure(out->name, reason.text)};
    return false;
}

bool output_place_after_run(OutputFile* out, bool screen_opened, Failure* message) {
    if (screen_opened || !out->replacing) return output_place(out, message);
    output_abandon(out);
    return true;
}

void output_unlink_temps(void) {
    for (int i = 0; i < max_temps; ++i)
        if (temp_used[i]) unlink(temp_paths[i]);
}

namespace {

struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool null_device = false;
    std::string path; // resolved, when it does not exist
};

Identity identify(const std::string& path) {
    Identity id;
    struct stat status;
    bool found =
        names_stdout(path) ? fstat(STDOUT_FILENO, &status) == 0 : stat(path.c_str(), &status) == 0;
    if (found) {
        struct stat null;
        id.exists = true;
        id.device = status.st_dev;
        id.inode = status.st_ino;
        id.null_device = S_ISCHR(status.st_mode) && stat("/dev/null", &null) == 0 &&
                         null.st_rdev == status.st_rdev;
    } else if (!resolve(path, &id.path)) {
        id.path = path; // no folder: opening it will say so
    }
    return id;
}

bool same_file(const Identity& a, const Identity& b) {
    if (a.exists != b.exists) return false;
    if (a.exists) return a.device == b.device && a.inode == b.inode && !a.null_device;
    return a.path == b.path;
}

} // namespace

bool outputs_distinct(const std::vector<FileUse>& outputs, const std::vector<FileUse>& inputs,
                      std::string* error) {
    std::vector<Identity> written;
    for (const FileUse& output : outputs) written.push_back(identify(output.path));
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (!same_file(written[j], written[i])) continue;
            *error = outputs[j].what + " " + shown_name(outputs[j].path) + " and " +
                     outputs[i].what + " " + shown_name(outputs[i].path) + " name the same file";
            return false;
        }
        for (const FileUse& input : inputs) {
            Identity read = identify(input.path);
            if (!read.exists || !same_file(read, written[i])) continue;
            *error = outputs[i].what + " " + shown_name(outputs[i].path) + " names " + input.what +
                     " " + shown_name(input.path) + ", which the run reads";
            return false;
        }
    }
    return true;
}
