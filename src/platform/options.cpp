/*
 * Turns a command line into an Options value and builds the text of the help. parse_options looks
 * each argument up in option_specs, passes its value to apply_option to be checked and stored, and
 * judges combinations after the last argument, so the order of options does not matter to them.
 * Failures come back as false with a message in *error; nothing is printed here. The help is kept
 * as data by help_sections, and full_usage lays it out through append_wrapped. The svga_build flag
 * takes --adapter out of parsing, the list of names and the help alike.
 */
#include "options.h"

#include <cstring>
#include <vector>

#include "keyscript.h"
#include "layout.h"
#include "trace.h"

namespace {

// Ties a row of option_specs to its case in apply_option. A new option needs an enumerator, a row,
// a case, an entry in names_a_file if its value is a file, and its item in help_sections. The
// switch in apply_option has no default, so an option without a case would be accepted and change
// nothing.
enum class OptionId {
    help,
    version,
    headless,
    keys,
    keys_file,
    png,
    trace,
    adapter,
    scale,
    fullscreen,
    record,
    record_every,
    orbit_csv,
    orbit_csv_rows,
    rate,
    inspector,
    inspector_png,
    inspector_json,
    inspector_size,
    inspector_zoom,
    c,
    sound,
    sound_wav
};

// takes_value steers parse_options: when true, an option written without '=' consumes the next
// argument; when false, a value as in "--sound=1" is an error.
struct OptionSpec {
    const char* name;
    OptionId id;
    bool takes_value;
};

// Names are compared whole, so an abbreviation such as "--head" is unknown. -h and --help are two
// rows with one id and so set the same field. The order of the rows is also the order in which
// option_names lists them.
constexpr OptionSpec option_specs[] = {
    {"--help", OptionId::help, false},
    {"-h", OptionId::help, false},
    {"--version", OptionId::version, false},
    {"--headless", OptionId::headless, false},
    {"--keys", OptionId::keys, true},
    {"--keys-file", OptionId::keys_file, true},
    {"--png", OptionId::png, true},
    {"--trace", OptionId::trace, true},
    {"--adapter", OptionId::adapter, true},
    {"--scale", OptionId::scale, true},
    {"--fullscreen", OptionId::fullscreen, false},
    {"--record", OptionId::record, true},
    {"--record-every", OptionId::record_every, true},
    {"--orbit-csv", OptionId::orbit_csv, true},
    {"--orbit-csv-rows", OptionId::orbit_csv_rows, true},
    {"--rate", OptionId::rate, true},
    {"--inspector", OptionId::inspector, false},
    {"--inspector-png", OptionId::inspector_png, true},
    {"--inspector-json", OptionId::inspector_json, true},
    {"--inspector-size", OptionId::inspector_size, true},
    {"--inspector-zoom", OptionId::inspector_zoom, true},
    {"--c", OptionId::c, true},
    {"--sound", OptionId::sound, false},
    {"--sound-wav", OptionId::sound_wav, true},
};

// Null means that this build does not know the name. parse_options and option_names both ask here,
// so an option hidden for a build disappears from both. The result points into the constant table
// and stays valid for the whole run.
const OptionSpec* find_option(const std::string& name, bool svga_build) {
    for (const OptionSpec& spec : option_specs)
        if (name == spec.name) {
            // the high-resolution build has one adapter and no detection to steer
            if (svga_build && spec.id == OptionId::adapter) return nullptr;
            return &spec;
        }
    return nullptr;
}

// Lower case only: "VGA" is refused. On false *adapter keeps what it held.
bool parse_adapter(const std::string& text, Adapter* adapter) {
    if (text == "vga") *adapter = Adapter::vga;
    else if (text == "ega") *adapter = Adapter::ega;
    else if (text == "cga") *adapter = Adapter::cga;
    else return false;
    return true;
}

// A whole number from 1 to limit, in decimal digits only.
bool parse_bounded(const std::string& text, uint32_t limit, uint32_t* number) {
    // The length test comes before the arithmetic so that value cannot wrap: with a limit of
    // 1000000 at most seven digits pass, 9999999 at worst. This holds for limits of up to nine
    // digits. Leading zeros count towards the length, so with a limit of 100 "007" is 7 and "0007"
    // is refused.
    if (text.empty() || text.size() > std::to_string(limit).size()) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // The length alone does not settle the range: with a limit of 100, "250" gets this far and
    // fails here. As 0 is refused too, callers can keep 0 in a field to mean that the option was
    // not given.
    if (value < 1 || value > limit) return false;
    *number = value;
    return true;
}

// Goes through a local because parse_bounded writes a uint32_t and the field is an int; at most
// max_scale, the value fits either.
bool parse_scale(const std::string& text, int* scale) {
    uint32_t value;
    if (!parse_bounded(text, max_scale, &value)) return false;
    *scale = static_cast<int>(value);
    return true;
}

bool parse_every(const std::string& text, uint32_t* every) {
    // Seven is the number of digits in max_record_every, so the two must change together. The
    // largest text let through, 9999999, fits in 32 bits and is then refused by the range test.
    if (text.empty() || text.size() > 7) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value < 1 || value > max_record_every) return false;
    *every = value;
    return true;
}

// A whole number from 0 to max_orbit_csv_rows, in decimal digits only.
bool parse_rows(const std::string& text, uint64_t* rows) {
    // max_orbit_csv_rows has 19 digits, and the largest number of 19 digits, just under 10^19, is
    // below 2^64 (about 1.8 * 10^19), so the sum below cannot wrap before it is compared.
    if (text.empty() || text.size() > std::to_string(max_orbit_csv_rows).size()) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    // There is no lower bound, unlike in parse_bounded: 0 is a valid answer and stands for no cap.
    if (value > max_orbit_csv_rows) return false;
    *rows = value;
    return true;
}

// A whole number from -script_zoom_limit to script_zoom_limit: a sign, then digits.
bool parse_zoom(const std::string& text, int* zoom) {
    const bool negative = !text.empty() && text[0] == '-';
    // Used as a number below: substr(sign) skips one character when there is a sign and none
    // otherwise.
    const bool sign = negative || (!text.empty() && text[0] == '+');
    uint32_t value = 0;
    // "0" is compared by itself because parse_bounded refuses it; value then stays 0, so "0", "+0"
    // and "-0" all give 0. "-12" is parsed as 12 and negated afterwards. An empty text, a sign
    // alone, "--5" and "00" all fail in parse_bounded.
    if (text.substr(sign) != "0" &&
        !parse_bounded(text.substr(sign), static_cast<uint32_t>(script_zoom_limit), &value))
        return false;
    *zoom = negative ? -static_cast<int>(value) : static_cast<int>(value);
    return true;
}

// WIDTHxHEIGHT, each in decimal digits only, a size the inspector lays out.
bool parse_size(const std::string& text, int* width, int* height) {
    // The first 'x' splits the text, so "1120x900x2" leaves "900x2" for the height, which fails on
    // its second 'x'. A capital X is not a separator.
    const size_t x = text.find('x');
    uint32_t w, h;
    // The order of these tests matters: npos has to be ruled out before it is used as a position,
    // and w and h hold nothing until both parses have succeeded, so the test of the size comes
    // last.
    if (x == std::string::npos || !parse_bounded(text.substr(0, x), inspector_max_side, &w) ||
        !parse_bounded(text.substr(x + 1), inspector_max_side, &h) ||
        !inspector_size_fits(static_cast<int>(w), static_cast<int>(h)))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Serves two callers: apply_option refuses an empty value for these options, and option_names
// reports them as OptionValue::file.
bool names_a_file(OptionId id) {
    return id == OptionId::keys_file || id == OptionId::png || id == OptionId::trace ||
           id == OptionId::record || id == OptionId::orbit_csv || id == OptionId::inspector_png ||
           id == OptionId::inspector_json || id == OptionId::sound_wav;
}

// Text from the command line as a message shows it: 'plain' when it is
// printable ASCII, otherwise quoted and escaped as a file name is, so that
// no escape sequence reaches the terminal.
std::string quoted(const std::string& text) {
    // A result equal to the input means that nothing had to be escaped, and plain quotes are added
    // here; any other result is shown as it came back.
    std::string shown = shown_name(text);
    return shown == text ? "'" + text + "'" : shown;
}

// False with *error when the value does not suit the option.
bool apply_option(const OptionSpec& spec, const std::string& value, Options* options,
                  std::string* error) {
    // An empty path in Options means that the output is not wanted, so without this test "--png="
    // would be accepted and silently save nothing. --keys is not among these options: an empty
    // script is allowed.
    if (names_a_file(spec.id) && value.empty()) {
        *error = std::string("option '") + spec.name + "' needs a file name";
        return false;
    }
    switch (spec.id) {
    case OptionId::help: options->help = true; break;
    case OptionId::version: options->version = true; break;
    case OptionId::headless: options->headless = true; break;
    // --keys and --keys-file share options->keys, and keys_from_file tells a script from a file
    // name, so both cases must set both fields. When both options are given the later one
    // overwrites the earlier here, and check_combination then refuses the pair.
    case OptionId::keys:
        options->keys = value;
        options->keys_from_file = false;
        break;
    case OptionId::keys_file:
        options->keys = value;
        options->keys_from_file = true;
        break;
    case OptionId::png: options->png_path = value; break;
    case OptionId::trace: options->trace_path = value; break;
    case OptionId::adapter:
        if (!parse_adapter(value, &options->adapter)) {
            *error = "--adapter takes vga, ega or cga, not " + quoted(value);
            return false;
        }
        break;
    case OptionId::scale:
        if (!parse_scale(value, &options->scale)) {
            *error = "--scale takes a whole number from 1 to " + std::to_string(max_scale) +
                     ", not " + quoted(value);
            return false;
        }
        break;
    case OptionId::fullscreen: options->fullscreen = true; break;
    case OptionId::rate:
        // 0 is refused although it is the field's initial value: running as fast as the machine
        // goes is had by leaving the option out, not by --rate 0.
        if (!parse_bounded(value, max_rate, &options->rate)) {
            *error = "--rate takes a whole number from 1 to " + std::to_string(max_rate) +
                     ", not " + quoted(value);
            return false;
        }
        break;
    case OptionId::record: options->record_path = value; break;
    case OptionId::record_every:
        if (!parse_every(value, &options->record_every)) {
            *error = "--record-every takes a whole number from 1 to " +
                     std::to_string(max_record_every) + ", not " + quoted(value);
            return false;
        }
        break;
    case OptionId::orbit_csv: options->orbit_csv_path = value; break;
    case OptionId::orbit_csv_rows:
        if (!parse_rows(value, &options->orbit_csv_rows)) {
            *error = "--orbit-csv-rows takes a whole number from 0 (no cap) to " +
                     std::to_string(max_orbit_csv_rows) + ", not " + quoted(value);
            return false;
        }
        break;
    case OptionId::inspector: options->inspector = true; break;
    case OptionId::inspector_png: options->inspector_png_path = value; break;
    case OptionId::inspector_json: options->inspector_json_path = value; break;
    case OptionId::inspector_size:
        // Both sides are at least 1 after a successful parse, so check_combination can take a
        // nonzero inspector_width as the sign that the option was given.
        if (!parse_size(value, &options->inspector_width, &options->inspector_height)) {
            *error = "--inspector-size takes WIDTHxHEIGHT from " +
                     std::to_string(inspector_min_width) + "x" +
                     std::to_string(inspector_min_height) + " to " +
                     std::to_string(inspector_max_side) + "x" + std::to_string(inspector_max_side) +
                     ", not " + quoted(value);
            return false;
        }
        break;
    case OptionId::inspector_zoom:
        if (!parse_zoom(value, &options->inspector_zoom)) {
            *error = "--inspector-zoom takes a whole number from -" +
                     std::to_string(script_zoom_limit) + " to " +
                     std::to_string(script_zoom_limit) + ", not " + quoted(value);
            return false;
        }
        // 0 is a valid zoom, so the number alone cannot show that the option was given;
        // check_combination relies on this flag.
        options->inspector_zoom_given = true;
        break;
    case OptionId::c:
        if (!parse_typed_c(value, &options->c_re, &options->c_im)) {
            *error = "--c takes RE,IM, two decimal numbers such as -0.75,0.1, not " +
                     trace_quote(value.c_str());
            return false;
        }
        // The flag is needed because 0,0 is a valid c and also the initial value of the two
        // fields.
        options->c_given = true;
        break;
    case OptionId::sound: options->sound = true; break;
    case OptionId::sound_wav: options->sound_wav_path = value; break;
    }
    return true;
}

// Options that cannot go together, once the whole line has been read.
bool check_combination(const Options& options, bool keys_given, bool keys_file_given,
                       bool every_given, bool rows_given, std::string* error) {
    // The tests run in a fixed order and the first conflict found is the one reported. The keys
    // need flags of their own because an empty script is accepted, so options.keys cannot show
    // that --keys was given.
    if (keys_given && keys_file_given) {
        *error = "--keys and --keys-file cannot be given together";
        return false;
    }
    // "--record-every 1" leaves the field at its default, so only the flag shows that the option
    // was on the line. rows_given does the same for an explicit 10000000.
    if (every_given && options.record_path.empty()) {
        *error = "--record-every has no effect without --record FILE.gif";
        return false;
    }
    if (rows_given && options.orbit_csv_path.empty()) {
        *error = "--orbit-csv-rows has no effect without --orbit-csv FILE";
        return false;
    }
    // --inspector-json alone is enough to give the zoom a use, whereas --inspector-size below
    // needs the window or the PNG.
    if (options.inspector_zoom_given && !options.inspector && options.inspector_png_path.empty() &&
        options.inspector_json_path.empty()) {
        *error = "--inspector-zoom has no effect without --inspector, --inspector-png FILE or"
                 " --inspector-json FILE";
        return false;
    }
    // parse_scale never yields 0, so a nonzero scale means that the option was given and no flag
    // is needed.
    if (options.headless && options.scale) {
        *error = "--scale has no effect with --headless, which opens no window";
        return false;
    }
    if (options.headless && options.fullscreen) {
        *error = "--fullscreen has no effect with --headless, which opens no window";
        return false;
    }
    // Only the window conflicts with --headless: "--headless --inspector-png FILE" passes, and so
    // do --inspector-size and --inspector-zoom beside it.
    if (options.headless && options.inspector) {
        *error = "--inspector has no effect with --headless, which opens no window;"
                 " --inspector-png FILE saves its picture";
        return false;
    }
    if (options.inspector_width && !options.inspector && options.inspector_png_path.empty()) {
        *error = "--inspector-size has no effect without --inspector or --inspector-png FILE";
        return false;
    }
    if (options.headless && options.sound) {
        *error = "--sound has no effect with --headless, which plays no sound;"
                 " --sound-wav FILE saves it";
        return false;
    }
    return true;
}

} // namespace

// Settings are stored as they are read, so after a false return *options may hold those that came
// before the error; use it only when the result is true. It is reset first, so nothing survives
// from an earlier call.
bool parse_options(int argc, const char* const* argv, bool svga_build, Options* options,
                   std::string* error) {
    *options = Options{};
    // Kept beside Options because its fields cannot tell a default from the same value typed by
    // the user. They gather over the whole line and are used once, by check_combination.
    bool keys_given = false, keys_file_given = false, every_given = false, rows_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // There are no positional arguments. "-" and "--" pass this test but match no row of the
        // table, so they end as unknown options.
        if (arg.empty() || arg[0] != '-') {
            *error = "unexpected argument " + quoted(arg);
            return false;
        }
        size_t equals = arg.find('=');
        // Without '=' equals is npos and substr returns the whole argument. Only the first '='
        // splits, so "--png=a=b.png" names the file a=b.png.
        std::string name = arg.substr(0, equals);
        const OptionSpec* spec = find_option(name, svga_build);
        if (!spec) {
            *error = "unknown option " + quoted(name);
            return false;
        }
        std::string value;
        if (equals != std::string::npos) {
            // Tests for the '=' and not for a value after it, so "--sound=" is refused as well.
            if (!spec->takes_value) {
                *error = "option '" + name + "' takes no value";
                return false;
            }
            value = arg.substr(equals + 1);
        } else if (spec->takes_value) {
            if (i + 1 == argc) {
                *error = "option '" + name + "' needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like. This lets "--c -0.75,0.1" work,
            // and it also makes "--png --headless" save to a file named --headless. Advancing i
            // keeps the loop from reading the value again as an option.
            value = argv[++i];
        }
        if (!apply_option(*spec, value, options, error)) return false;
        // Leaves at once, so later arguments are not read and combinations are not checked:
        // "--help --nonsense" succeeds. An error before --help is still reported, as in
        // "--nonsense --help".
        if (options->help || options->version) return true;
        keys_given = keys_given || spec->id == OptionId::keys;
        keys_file_given = keys_file_given || spec->id == OptionId::keys_file;
        every_given = every_given || spec->id == OptionId::record_every;
        rows_given = rows_given || spec->id == OptionId::orbit_csv_rows;
    }
    // Has to wait for the end of the loop: in "--record-every 5 --record a.gif" the option that
    // gives the first one its use comes second.
    return check_combination(*options, keys_given, keys_file_given, every_given, rows_given, error);
}

std::vector<OptionName> option_names(bool svga_build) {
    std::vector<OptionName> names;
    for (const OptionSpec& spec : option_specs) {
        // Looks the row's own name up again just to apply the build's filter, so that this list
        // and parse_options cannot disagree about --adapter. -h and --help each get an entry.
        if (!find_option(spec.name, svga_build)) continue;
        OptionValue value = !spec.takes_value              ? OptionValue::none
                            : names_a_file(spec.id)        ? OptionValue::file
                            : spec.id == OptionId::adapter ? OptionValue::adapter
                                                           : OptionValue::text;
        names.push_back({spec.name, value});
    }
    return names;
}

std::string program_summary(void) { return "explore the orbits of z -> z*z + c"; }

// append_wrapped breaks this text at spaces and counts columns itself, so it must hold no line
// breaks of its own; the same goes for the texts in help_sections.
std::string program_description(bool has_window) {
    return has_window ? "Explores the orbits of z -> z*z + c. With no options it opens a window."
                      : "Explores the orbits of z -> z*z + c. This build has no window: it always"
                        " runs headless.";
}

std::vector<HelpSection> help_sections(bool svga_build, bool has_window) {
    // The width of 19 includes two spaces of gap, so a term of up to 17 characters shares a line
    // with its text: "--adapter ADAPTER" just fits, while "--orbit-csv-rows N", with 18, gets a
    // line to itself. The items are added in steps to keep --adapter in its place when the build
    // has it.
    HelpSection options{"Options", 19, {}, ""};
    options.items.push_back(
        {"--headless", has_window ? "no window and no sound; keys come from the key script only"
                                  : "the default: no window and no sound; keys come from the key"
                                    " script only"});
    options.items.insert(
        options.items.end(),
        {{"--keys SCRIPT", "keys to press first, then the keyboard takes over"},
         {"--keys-file FILE", "the key script, read from FILE (not with --keys)"},
         {"--png FILE", "save the final screen to FILE as a PNG"},
         {"--trace FILE", "write one line per graphics and keyboard call to FILE"}});
    if (!svga_build)
        options.items.push_back(
            {"--adapter ADAPTER", "the adapter to find: vga (the default), ega or cga"});
    options.items.push_back(
        {"--scale N", svga_build ? "N window pixels per screen pixel: 1024 x 768 at 1 (default:"
                                   " the largest whole N that fits the display)"
                                 : "N window pixels per screen pixel across, the picture 4:3:"
                                   " 640 x 480 at 1 for VGA and EGA, 320 x 240 for CGA (default:"
                                   " the largest whole N that fits the display)"});
    // Limits and defaults are typed out in these texts, while the error messages in apply_option
    // take theirs from the constants. A change to max_rate, default_orbit_csv_rows or the
    // inspector's sizes has to be made here by hand.
    options.items.insert(
        options.items.end(),
        {{"--rate N", "automatic mode takes at most N steps a second (1 to 1000000; default: as"
                      " fast as the machine goes); headless it sets only the recording's delays,"
                      " and the run takes no longer"},
         {"--fullscreen", "fill the whole display"},
         {"--record FILE.gif", "record the screen into FILE.gif as an animated GIF: each frame"
                               " shown, headless each step at 30 a second"},
         {"--record-every K", "keep one frame in K (default 1)"},
         {"--orbit-csv FILE", "write each step of the orbit to FILE: restart, n, c, z_n, the"
                              " pixel, whether it escaped"},
         {"--orbit-csv-rows N", "at most N rows of it (default 10000000, about 500 MB; 0: no cap)"},
         {"--inspector", "the inspector in a second window: the Julia set of c with the orbit"
                         " over it, the orbit magnified, its numbers and its cycle"},
         {"--inspector-png FILE", "save the inspector's last picture to FILE as a PNG"},
         {"--inspector-json FILE", "save what the inspector shows last to FILE as numbers (JSON):"
                                   " c, the step, the escape, the cycle, the double orbit"},
         {"--inspector-size WxH", "the inspector's picture W x H pixels (default 1120x900, at"
                                  " least 360x720): narrower, the panels shrink and stack"},
         {"--inspector-zoom N", "the inspector's parameter plane N steps of the square root of 2"
                                " closer than the screen's frame (negative: further out), as the"
                                " token zoom:N first"},
         {"--c RE,IM", "start at c = RE + IM i, as the token c:RE,IM first"},
         {"--sound", "play the orbit: a tone a step, its pitch from the angle of z, its loudness"
                     " from |z|, a falling glide at an escape"},
         {"--sound-wav FILE", "write that sound to FILE as a 16-bit mono WAV, each step lasting"
                              " 1/N s with --rate N, else 1/30 s"},
         {"-h, --help", "print this help: the options, keys, key-script tokens and exit statuses"},
         {"--version", "print the version, and the commit built where the build knew it"}});
    // The four options named match the tests on options.headless in check_combination; a change to
    // one calls for a change to the other.
    options.note = "--scale, --fullscreen, --inspector and --sound need the window: they are"
                   " refused with --headless. An output FILE of - is standard output.";

    // Double spaces inside a term, as in "*  /", survive only while the term fits its column:
    // full_usage copies such a term as it stands, but a longer one goes through append_wrapped,
    // which reduces runs of spaces to one.
    HelpSection keys{
        "Keys and mouse",
        24,
        {{"any other key, S", "one step of the orbit (manual mode)"},
         {"Left Right Up Down", "move c by the step"},
         {"Home End PgUp PgDn", "move c by 32 steps (left, right, up, down)"},
         {"*  /", "double / halve the step (from 2^-25 to 2^-5)"},
         {"A, M", "switch between manual and automatic stepping"},
         {"L, P", "switch the trail between lines and points"},
         {"R", "restart the orbit at c"},
         {"other letters, Space, keypad - +, Ins, Del",
          "in automatic mode: pause (one beep) until the next key"},
         {"Esc", "one more step, then quit (exit status 255)"},
         {"left click or drag",
          "in the plot area: c to the point under the pointer, on the grid of the step, and"
          " restart"},
         {"wheel up / down", "a faster / slower pace: full speed, 10000, 5000, 2000, 1000, ... 5,"
                             " 2, 1 steps a second"},
         {"in the inspector", "a left click or drag on the parameter plane: c to the point under"
                              " the pointer, on the grid of the step, and restart; the wheel"
                              " there zooms it; To the centre: c to its component's centre"}},
        ""};

    // The list of key names is far longer than the 19 characters that fit, so it is wrapped over
    // lines of its own and its meaning starts on the line after it.
    HelpSection script{
        "Key scripts",
        21,
        {{"r  R  *  /  1 ...", "the key that types this character on a US keyboard"},
         {"Esc Space Enter Tab Backspace Left Right Up Down Home End PgUp PgDn Ins Del KP* KP-"
          " KP+ F1..F10 Ctrl+X Alt+X",
          "the key of that name (X a letter); names in any case"},
         {"0x1F73", "a key code: scan code and character, four hex digits"},
         {"KEY*N", "the key N times, e.g. Home*21"},
         {"wait:N", "the next N polls for a key find none"},
         {"click:X,Y", "a left click on screen pixel X,Y (0,0 the top left)"},
         {"drag:X,Y", "the pointer moved to X,Y with the button held"},
         {"c:RE,IM", "c set to RE + IM i exactly (c:-0.75,0.1), and restart"},
         {"rate:N", "automatic mode takes at most N steps a second from here"},
         {"zoom:N", "the inspector's parameter plane N steps of the square root of 2 in from the"
                    " screen's frame (negative: out)"},
         {"centre", "c to the centre of the component the inspector finds c in, as c:RE,IM"}},
        "A key script is a list of these tokens separated by white space. Headless, the run ends"
        " when the script does; in a window a key typed ends the script at once."};

    HelpSection statuses{
        "Exit status",
        9,
        {{"0", "the key script ran out, or the window was closed"},
         {"1", "the program could not run (no graphics, a driver file missing or malformed, an"
               " output that could not be written) or its display went away"},
         {"2", "a usage error, a bad key script, or outputs that name one file or a file the run"
               " reads"},
         {"255", "Esc ended the run"},
         {"128+N", "signal N ended the run (SIGINT, SIGTERM, SIGHUP), its outputs completed"}},
        ""};
    // full_usage prints the sections in this order.
    return {options, keys, script, statuses};
}

namespace {

// Appends text to *out in lines of at most 80 columns, each but the first
// indented by indent spaces; the first goes on from column.
void append_wrapped(const std::string& text, size_t column, size_t indent, std::string* out) {
    // Columns are counted in bytes, so the count is right for text with one byte to a column.
    constexpr size_t width = 80;
    size_t at = 0;
    // True at the start even when column is not 0: the first word follows what is already on the
    // line, with no space before it and no break.
    bool line_empty = true;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        // For the last word at becomes size + 1, which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        // The 1 is the space before the word. At column 75 a word of four letters ends exactly at
        // 80 and stays; at column 76 it would reach 81 and moves down. A word too long for a whole
        // line is not split and runs past the width.
        if (!line_empty && column + 1 + word.size() > width) {
            *out += "\n" + std::string(indent, ' ');
            column = indent;
            line_empty = true;
        }
        if (!line_empty) {
            *out += ' ';
            ++column;
        }
        *out += word;
        column += word.size();
        line_empty = false;
    }
    *out += '\n';
}

} // namespace

// Ends its own line, so the second newline that full_usage adds makes the blank line under it.
std::string short_usage(const char* name) {
    return std::string("usage: ") + name + " [OPTION]...\n";
}

std::string usage_pointer(const char* name) {
    return std::string("usage: ") + name + " [OPTION]... (" + name + " --help lists them)\n";
}

std::string full_usage(const char* name, bool svga_build, bool has_window) {
    std::string usage = short_usage(name) + "\n";
    append_wrapped(program_description(has_window), 0, 0, &usage);
    for (const HelpSection& section : help_sections(svga_build, has_window)) {
        usage += "\n" + section.heading + ":\n";
        // 2 for the spaces that start each item; with a term_width of 19 the texts begin after 21
        // columns.
        const size_t column = 2 + section.term_width;
        for (const HelpItem& item : section.items) {
            usage += "  ";
            if (item.term.size() + 2 <= section.term_width) {
                usage += item.term + std::string(section.term_width - item.term.size(), ' ');
            } else {
                // a term too long for its column stands on a line of its own
                append_wrapped(item.term, 2, 4, &usage);
                // append_wrapped has just ended the term's line, so the padding starts a new one
                // and brings the text to the same column as its neighbours.
                usage += std::string(column, ' ');
            }
            // column is passed twice: as the place already reached on this line and as the indent
            // of those that follow, so the whole paragraph hangs under its first word.
            append_wrapped(item.text, column, column, &usage);
        }
        // append_wrapped writes a newline even for an empty text, so without the test a section
        // with no note would gain a blank line.
        if (!section.note.empty()) append_wrapped(section.note, 0, 0, &usage);
    }
    return usage;
}
