/*
 * Judges a module from the bytes of its file, before anything maps it. module_file_check reads the
 * file whole, tests its ELF header and bounds against the bytes read, and only then searches for
 * the stamp, so a damaged file is reported as damaged and not as a stamp mismatch. The first two
 * steps leave a reason that completes "path is ...", and the first failure ends the check.
 */
#include "module_file.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Far more than the module's few hundred kilobytes: a larger file is no module.
constexpr off_t largest_module = 64 << 20;

#if defined(__x86_64__)
constexpr int this_machine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int this_machine = EM_AARCH64;
#elif defined(__i386__)
constexpr int this_machine = EM_386;
#else
constexpr int this_machine = -1; // any
#endif

bool read_whole(const std::string& path, std::vector<char>* bytes, std::string* error) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, before fstat can turn it
    // down.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "unreadable (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    struct stat status;
    bool ok =
        fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= largest_module;
    if (!ok) *error = "not a module (not a regular file of a module's size)";
    // The size is settled here: a file that shrinks afterwards fails in the loop, and bytes
    // appended later are not read.
    if (ok) bytes->resize(static_cast<size_t>(status.st_size));
    size_t got = 0;
    while (ok && got < bytes->size()) {
        ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? "unreadable (" + std::string(std::strerror(errno)) + ")"
                           : "damaged (it shrank while it was read)";
            ok = false;
        }
        got += n > 0 ? static_cast<size_t>(n) : 0;
    }
    close(fd);
    return ok;
}

// length bytes at offset lie within the file.
bool inside(uint64_t offset, uint64_t length, uint64_t file_size) {
    // Subtracting instead of adding keeps huge header values from wrapping: in a 200-byte file,
    // offset 150 leaves 50, so a length of 60 fails. The first test keeps the subtraction from
    // going below zero.
    return offset <= file_size && length <= file_size - offset;
}

bool whole_elf(const std::vector<char>& bytes, std::string* error) {
    ElfW(Ehdr) header;
    if (bytes.size() < sizeof header) {
        *error = "not a module (too short for an ELF header)";
        return false;
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    // The entry size must match too, because the loop below steps through the program headers by
    // sizeof(ElfW(Phdr)).
    const bool ours = std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                      header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
                      header.e_ident[EI_DATA] ==
                          (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB) &&
                      header.e_type == ET_DYN &&
                      (this_machine < 0 || header.e_machine == this_machine) &&
                      header.e_phentsize == sizeof(ElfW(Phdr));
    if (!ours) {
        *error = "not a module (not a shared object for this machine)";
        return false;
    }
    const uint64_t size = bytes.size();
    // Widened before multiplying, since two 16-bit fields would be multiplied as int and could
    // overflow. The loop copies headers only once this has shown that the table lies inside the
    // file.
    bool whole = inside(header.e_phoff, uint64_t{header.e_phnum} * header.e_phentsize, size) &&
                 inside(header.e_shoff, uint64_t{header.e_shnum} * header.e_shentsize, size);
    for (int i = 0; whole && i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        // p_filesz, not p_memsz: zero-filled data takes no room in the file.
        if (segment.p_type == PT_LOAD) whole = inside(segment.p_offset, segment.p_filesz, size);
    }
    if (!whole) *error = "damaged (cut short at " + std::to_string(size) + " bytes)";
    return whole;
}

// The stamp after the mark, up to its NUL; empty when there is none.
std::string stamp_in(const std::vector<char>& bytes) {
    const char mark[] = VELMIRAN_STAMP_MARK;
    const char* end = bytes.data() + bytes.size();
    const char* at =
        static_cast<const char*>(memmem(bytes.data(), bytes.size(), mark, sizeof mark - 1));
    if (!at) return "";
    // The mark's own NUL is not counted, as the stamp follows the mark directly in the joined
    // literal.
    at += sizeof mark - 1;
    const char* stop =
        static_cast<const char*>(std::memchr(at, '\0', static_cast<size_t>(end - at)));
    return stop ? std::string(at, stop) : "";
}

} // namespace

bool module_file_check(const std::string& path, const std::string& stamp, std::string* error) {
    std::vector<char> bytes;
    std::string reason;
    if (!read_whole(path, &bytes, &reason) || !whole_elf(bytes, &reason)) {
        *error = path + " is " + reason;
        return false;
    }
    std::string found = stamp_in(bytes);
    if (found == stamp) return true;
    *error = path + " was built from other sources than this program (" +
             (found.empty() ? "no stamp" : "stamp " + found) + ", not " + stamp +
             "): rebuild or reinstall it";
    return false;
}
