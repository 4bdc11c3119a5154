#include "orbit_csv.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

const char header[] = "restart,n,c_re,c_im,z_re,z_im,column,row,escaped\n";

void put(OrbitCsv* csv, const char* text, size_t length) {
    errno = 0;
    if (std::fwrite(text, 1, length, csv->file) != length && csv->write_errno == 0)
        csv->write_errno = errno ? errno : EIO;
}

// to_chars knows no locale; without a precision it gives the shortest
// digits that read back to the same double. The last place is kept for the
// separator.
template <typename T>
char* field(char* at, char* end, T value, char separator) {
    at = std::to_chars(at, end - 1, value).ptr;
    *at++ = separator;
    return at;
}

std::string reason(const OrbitCsv* csv) {
    return csv->write_errno ? std::strerror(csv->write_errno) : "write error";
}

} // namespace

bool orbit_csv_open(OrbitCsv* csv, FILE* file, const std::string& path, std::string* error) {
    *csv = OrbitCsv{};
    csv->file = file;
    csv->path = path;
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    put(csv, header, sizeof header - 1);
    if (csv->write_errno == 0) return true;
    *error = "cannot write " + path + ": " + reason(csv);
    return false;
}

void orbit_csv_row(OrbitCsv* csv, const OrbitSample& s) {
    if (csv->rows == csv->max_rows && csv->max_rows) {
        csv->capped = true;
        return;
    }
    ++csv->rows;
    // Two integers of 20 digits, four doubles of at most 24 characters, two
    // 16-bit numbers, the flag and the separators.
    char line[192];
    char* const end = line + sizeof line;
    char* at = field(line, end, s.restart, ',');
    at = field(at, end, s.n, ',');
    at = field(at, end, s.c_re, ',');
    at = field(at, end, s.c_im, ',');
    at = field(at, end, s.z_re, ',');
    at = field(at, end, s.z_im, ',');
    at = field(at, end, s.column, ',');
    at = field(at, end, s.row, ',');
    at = field(at, end, int{s.escaped}, '\n');
    put(csv, line, static_cast<size_t>(at - line));
}

void orbit_csv_listener(const OrbitSample& sample, void* csv) {
    orbit_csv_row(static_cast<OrbitCsv*>(csv), sample);
}

bool orbit_csv_close(OrbitCsv* csv, std::string* error) {
    errno = 0;
    if ((std::fflush(csv->file) != 0 || std::ferror(csv->file)) && csv->write_errno == 0)
        csv->write_errno = errno ? errno : EIO;
    if (csv->write_errno == 0) return true;
    *error = "cannot write " + csv->path + ": " + reason(csv);
    return false;
}
