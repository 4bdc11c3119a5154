// The command line of both programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics.h"

// About 500 MB of CSV: a window at full speed writes it in ten seconds.
constexpr uint64_t default_orbit_csv_rows = 10000000;
constexpr uint64_t max_orbit_csv_rows = 1000000000000000000;

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool keys_from_file = false;
    std::string keys;           // the key script, or with keys_from_file the file holding it
    std::string png_path;       // empty: no picture is saved
    std::string trace_path;     // empty: no trace
    std::string record_path;    // empty: no animated GIF
    uint32_t record_every = 1;  // keep one frame in this many
    std::string orbit_csv_path; // empty: no orbit file
    uint64_t orbit_csv_rows = default_orbit_csv_rows; // the orbit file's rows at most; 0: no cap
    Adapter adapter = Adapter::vga;
    int scale = 0; // 0: the window chooses
    bool fullscreen = false;
    uint32_t rate = 0;      // automatic steps a second at most; 0: as fast as the machine goes
    bool inspector = false; // the inspector in a second window
    std::string inspector_png_path;                // empty: the inspector's picture is not saved
    std::string inspector_json_path;               // empty: nor its numbers
    int inspector_width = 0, inspector_height = 0; // --inspector-size; 0: the inspector's own
    bool inspector_zoom_given = false; // --inspector-zoom: the plane zoomed first, as zoom:N
    int inspector_zoom = 0;
    bool c_given = false; // --c: c set before the key script, as c:RE,IM
    double c_re = 0, c_im = 0;
    bool sound = false;         // the orbit played through the audio device
    std::string sound_wav_path; // empty: the sound is not saved
};

constexpr int max_scale = 100;
constexpr uint32_t max_rate = 1000000;
constexpr uint32_t max_record_every = 1000000;

// Reads argv[1..argc-1]; each option may be given as --opt value or
// --opt=value, and a later one replaces an earlier one. Stops at --help or
// --version. False with *error ("unknown option '--x'") on a usage error.
bool parse_options(int argc, const char* const* argv, bool svga_build, Options* options,
                   std::string* error);

// Each option of a build as the command line spells it, and what its value is.
enum class OptionValue { none, file, adapter, text };
struct OptionName {
    std::string name;
    OptionValue value;
};
std::vector<OptionName> option_names(bool svga_build);

// A term of the help and what it means: an option with its value, a key, a
// key-script token, an exit status.
struct HelpItem {
    std::string term;
    std::string text; // one paragraph, wrapped where it is shown
};
struct HelpSection {
    std::string heading;
    size_t term_width; // the terms' column, the two spaces after the longest included
    std::vector<HelpItem> items;
    std::string note; // a paragraph after the items, or empty
};
// What the help and the manual say, in order: the options, the keys and the
// mouse, the key script's tokens, the exit statuses.
std::vector<HelpSection> help_sections(bool svga_build, bool has_window);
std::string program_summary(void); // the manual's NAME line
std::string program_description(bool has_window);

// "usage: NAME [OPTION]...", the first line of the help.
std::string short_usage(const char* name);
// What follows the message of a usage error: the usage, pointing at --help.
std::string usage_pointer(const char* name);
// What --help prints, in lines of at most 80 columns; has_window false for a
// build that always runs headless.
std::string full_usage(const char* name, bool svga_build, bool has_window = true);
