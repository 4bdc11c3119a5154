/*
 * Turns a driver number and mode into a screen size, colour count and palette, from a table for
 * the built-in drivers or from a text file for user drivers. Registration, installation, the
 * adapter and the file reader all write one shared state, which drivers_find_mode reads, so they
 * must run before it. A lookup first replaces a detect request with a concrete driver and mode,
 * then branches by number to the table or the file. Failures come back as a graphics error code,
 * and the lookup and install paths also fill in a message.
 */
#include "drivers.h"

#include <cassert>
#include <cstring>
#include <vector>

#include "trace.h"

const BgiDriver CGA_driver = {CGA, "CGA_driver"};
// Carries the VGA number, but registering it also opens the EGA modes, since find_builtin checks
// one flag for both.
const BgiDriver EGAVGA_driver = {VGA, "EGAVGA_driver"};

namespace {

const uint32_t pc_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// One row for each of CGA modes 0 to 3, indexed by colour number. Row 1 also serves four-colour
// modes from driver files.
const uint32_t cga_palettes[4][4] = {
    {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55},
    {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF},
    {0x000000, 0x00AA00, 0xAA0000, 0xAA5500},
    {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA},
};
const uint32_t mono_palette[2] = {0x000000, 0xFFFFFF};

// The palette pointers refer to the static tables above, so a copied ScreenMode stays valid after
// the lookup.
struct BuiltinMode {
    int16_t driver, mode;
    ScreenMode screen;
};
const BuiltinMode builtin_modes[] = {
    {CGA, 0, {320, 200, 4, cga_palettes[0]}}, {CGA, 1, {320, 200, 4, cga_palettes[1]}},
    {CGA, 2, {320, 200, 4, cga_palettes[2]}}, {CGA, 3, {320, 200, 4, cga_palettes[3]}},
    {CGA, 4, {640, 200, 2, mono_palette}},    {EGA, 0, {640, 200, 16, pc_palette}},
    {EGA, 1, {640, 350, 16, pc_palette}},     {VGA, 0, {640, 200, 16, pc_palette}},
    {VGA, 1, {640, 350, 16, pc_palette}},     {VGA, 2, {640, 480, 16, pc_palette}},
};

// User drivers take the numbers after the ten the old library used.
constexpr int16_t first_user_driver = 11;
// User numbers therefore run from 11 to 20.
constexpr size_t max_user_drivers = 10;

struct Drivers {
    bool cga = false;
    bool egavga = false;
    std::vector<std::string> user; // upper-case names, driver 11 first
    Adapter adapter = Adapter::vga;
    DriverFileReader reader = nullptr;
};
// drivers_reset replaces this whole object, so new fields need defaults that suit a fresh start.
Drivers drivers;

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Plain ASCII arithmetic, independent of the locale: 'c' is 99, and 99 - 97 + 65 gives 67, 'C'.
std::string upper(const char* name) {
    std::string out;
    for (const char* p = name; *p; ++p) out += *p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p;
    return out;
}

int16_t find_builtin(int16_t driver, int16_t mode, ScreenMode* screen, std::string* error) {
    bool cga = driver == CGA;
    const char* file = cga ? "CGA.BGI" : "EGAVGA.BGI";
    // Registration is tested before the mode, so an unregistered driver reports a missing file
    // even when the mode number is also bad.
    if (!(cga ? drivers.cga : drivers.egavga)) {
        *error = std::string(file) + " not found: its driver is not registered";
        return grFileNotFound;
    }
    for (const BuiltinMode& m : builtin_modes) {
        if (m.driver == driver && m.mode == mode) {
            *screen = m.screen;
            return grOk;
        }
    }
    *error =
        "driver " + std::to_string(driver) + " (" + file + ") has no mode " + std::to_string(mode);
    return grInvalidMode;
}

struct FileMode {
    int mode, width, height, colours, line;
};

// A decimal number of digits only; large ones saturate, failing the range checks.
bool parse_number(const std::string& token, int* value) {
    if (token.empty()) return false;
    long v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        // Stops growing once v has nine significant digits, so the result is at most 999999999 and
        // fits an int. Later characters are still checked for being digits.
        if (v < 100000000) v = v * 10 + (c - '0');
    }
    *value = static_cast<int>(v);
    return true;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) return out;
        size_t end = line.find_first_of(" \t", at);
        // When no blank follows, end is npos and the huge count is cut to the rest of the line, so
        // the last field needs no special case.
        out.push_back(line.substr(at, end - at));
        if (end == std::string::npos) return out;
        at = end;
    }
}

// Checks one line's four numbers, written as text; an empty string when good.
std::string check_mode(const FileMode& m, const std::vector<std::string>& text,
                       const std::vector<FileMode>& modes) {
    // No lower bound is needed, because parse_number accepts no sign.
    if (m.mode > 255) return "mode " + text[0] + " is not in 0..255";
    if (m.width < 1 || m.width > 4096) return "width " + text[1] + " is not in 1..4096";
    if (m.height < 1 || m.height > 4096) return "height " + text[2] + " is not in 1..4096";
    if (m.colours != 2 && m.colours != 4 && m.colours != 16)
        return "colours " + text[3] + " is not 2, 4 or 16";
    for (const FileMode& earlier : modes)
        if (earlier.mode == m.mode)
            return "mode " + text[0] + " given twice (first on line " +
                   std::to_string(earlier.line) + ")";
    return "";
}

// A driver file is text, one mode a line: "mode width height colours".
bool parse_driver_file(const std::string& text, const std::string& file,
                       std::vector<FileMode>* modes, std::string* error) {
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Steps past the newline; after a last line without one, at exceeds the size and the loop
        // ends.
        at = end + 1;
        number++;
        // The comment is cut before the carriage return is dropped. Without a '#', find gives npos
        // and the whole line stays.
        line = line.substr(0, line.find('#'));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = fields(line);
        if (f.empty()) continue;
        FileMode m{0, 0, 0, 0, number};
        // Stays as the error unless four fields all parse; only then does check_mode replace it,
        // with an empty string for a good line.
        std::string problem = "expected: mode width height colours";
        if (f.size() == 4 && parse_number(f[0], &m.mode) && parse_number(f[1], &m.width) &&
            parse_number(f[2], &m.height) && parse_number(f[3], &m.colours))
            problem = check_mode(m, f, *modes);
        if (!problem.empty()) {
            *error = file + " line " + std::to_string(number) + ": " + problem;
            return false;
        }
        modes->push_back(m);
    }
    if (modes->empty()) {
        *error = file + ": no modes; expected lines of: mode width height colours";
        return false;
    }
    return true;
}

int16_t mode_from_file(const std::string& file, const std::string& text, int16_t mode,
                       ScreenMode* screen, std::string* error) {
    if (text.size() > graph_driver_file_limit) {
        *error = file + ": longer than " + std::to_string(graph_driver_file_limit) + " bytes";
        return grInvalidDriver;
    }
    std::vector<FileMode> modes;
    // The whole file is parsed before the search, so a bad line fails the lookup even if the
    // wanted mode stands above it.
    if (!parse_driver_file(text, file, &modes, error)) return grInvalidDriver;
    std::string present;
    for (const FileMode& m : modes) {
        if (m.mode == mode) {
            const uint32_t* palette = m.colours == 16  ? pc_palette
                                      : m.colours == 4 ? cga_palettes[1]
                                                       : mono_palette;
            *screen = {m.width, m.height, m.colours, palette};
            return grOk;
        }
        present += " " + std::to_string(m.mode);
    }
    *error = file + " has no mode " + std::to_string(mode) + " (its modes:" + present + ")";
    return grInvalidMode;
}

// The file NAME.BGI as the platform's reader finds it.
int16_t find_user(const std::string& name, int16_t mode, const char* path, ScreenMode* screen,
                  std::string* error) {
    const std::string file = name + ".BGI";
    if (!drivers.reader) {
        *error = file + " not found; no driver files can be read";
        return grFileNotFound;
    }
    std::string text, where;
    // The reader supplies its own error text on failure, and on success the name that later
    // messages use for the file.
    if (!drivers.reader(file, path, &text, &where, error)) return grFileNotFound;
    return mode_from_file(where, text, mode, screen, error);
}

// Overwrites the mode as well, so a mode passed along with DETECT has no effect.
void detect(int16_t* driver, int16_t* mode) {
    switch (drivers.adapter) {
    case Adapter::vga: *driver = VGA, *mode = 2; break;
    case Adapter::ega: *driver = EGA, *mode = 1; break;
    case Adapter::cga: *driver = CGA, *mode = 4; break;
    }
}

} // namespace

int16_t drivers_register(BgiDriver driver) {
    if (driver.number == CGA) drivers.cga = true;
    else if (driver.number == VGA) drivers.egavga = true;
    else return grInvalidDriver;
    return driver.number;
}

int16_t drivers_install(const char* name, std::string* error) {
    assert(name);
    size_t length = std::strlen(name);
    bool valid = length >= 1 && length <= 8;
    // Letters and digits only, since find_user builds a file name from this: no dots, separators
    // or blanks can get in.
    for (size_t i = 0; i < length; i++) valid = valid && is_name_char(name[i]);
    if (!valid) {
        *error =
            "invalid driver name " + trace_quote(name) + ": it must be 1 to 8 letters or digits";
        return grInvalidDriver;
    }
    std::string key = upper(name);
    // Names compare in upper case, so installing "abc" after "ABC" returns the same number, even
    // when the list is full.
    for (size_t i = 0; i < drivers.user.size(); i++)
        if (drivers.user[i] == key) return static_cast<int16_t>(first_user_driver + i);
    if (drivers.user.size() == max_user_drivers) {
        *error = "too many user drivers: at most " + std::to_string(max_user_drivers);
        return grError;
    }
    drivers.user.push_back(key);
    return static_cast<int16_t>(first_user_driver + drivers.user.size() - 1);
}

int16_t drivers_find_mode(int16_t* driver, int16_t* mode, const char* path, ScreenMode* screen,
                          std::string* error) {
    // Works on copies, so the caller's driver and mode stay unchanged when the lookup fails.
    int16_t d = *driver, m = *mode;
    if (d == DETECT) detect(&d, &m);
    int16_t code;
    if (d == CGA || d == EGA || d == VGA) {
        code = find_builtin(d, m, screen, error);
    } else if (d >= first_user_driver &&
               d - first_user_driver < static_cast<int>(drivers.user.size())) {
        // The number minus 11 is the index: with two drivers installed, 12 picks the second and 13
        // is refused below.
        code = find_user(drivers.user[static_cast<size_t>(d - first_user_driver)], m, path, screen,
                         error);
    } else {
        *error = "no graphics driver number " + std::to_string(d);
        code = grInvalidDriver;
    }
    if (code == grOk) {
        *driver = d;
        *mode = m;
    }
    return code;
}

// Also puts the adapter back to VGA and drops the file reader, so both must be set again after a
// reset if needed.
void drivers_reset(void) { drivers = Drivers{}; }

void graph_set_adapter(Adapter adapter) { drivers.adapter = adapter; }

void graph_set_driver_reader(DriverFileReader reader) { drivers.reader = reader; }
