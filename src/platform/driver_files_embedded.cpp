// The driver files of a program that has no files to look in (the browser):
// the ones it needs are compiled in (driver_data.cpp, generated from data/)
// and stand in for every place the native program would look.
#include "driver_files.h"

#include "embedded_files.h"
#include "graphics.h"

namespace {

bool read_embedded(const std::string& file, const char*, std::string* bytes, std::string* where,
                   std::string* error) {
    for (size_t i = 0; i < embedded_driver_file_count; i++) {
        const EmbeddedFile& embedded = embedded_driver_files[i];
        if (file != embedded.name) continue;
        bytes->assign(reinterpret_cast<const char*>(embedded.bytes), embedded.size);
        *where = file + " (built in)";
        return true;
    }
    *error = file + " not found; this program carries only its own driver files";
    return false;
}

} // namespace

void driver_files_use(const std::vector<std::string>&) { graph_set_driver_reader(read_embedded); }

std::vector<std::string> driver_files_default_dirs(void) { return {}; }

// No file of the disk is read for a driver, so no output can clash with one.
std::vector<std::string> driver_file_places(const std::string&, const char*) { return {}; }
