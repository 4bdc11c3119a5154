// Writes what an installed program brings besides itself from the options'
// own table and help: its manual page and its bash completion.
// Usage: option_pages man FILE NAME DATADIR LIBDIR WINDOW(0|1)
//        option_pages completion FILE NAME...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "options.h"

namespace {

// Builds a roff manual page or a bash completion script as one string in memory, then writes it to
// a file. main picks the mode from its arguments, manual or completion returns the text, and
// write_file stores it and gives the exit status. Both builders draw on options.h, so the options
// listed follow that table. The program's name selects the variant: exactly "velmiran-svga" is the
// SVGA one, any other name the plain one.
bool is_svga(const std::string& name) { return name == "velmiran-svga"; }

// Text as roff reads it: no escapes, hyphens as minus signs, and no line
// starting with a control character.
std::string roff(const std::string& text) {
    // Apply this once, to plain text: a second pass would turn the backslashes it added into \e
    // and print them. Only the start of the whole text is guarded, so the text should be a single
    // line.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // Done after the loop so that the backslash of \& is not escaped itself. \& has no width:
    // ".bashrc" becomes "\&.bashrc" and prints unchanged.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// An option's term with its names in bold and its values in italics:
// "--record FILE.gif" as \fB\-\-record\fR \fIFILE.gif\fR.
std::string roff_term(const std::string& term) {
    // A term that does not begin with a hyphen, such as a file path or an example command, is bold
    // as a whole, spaces and options included. The empty test comes first so that term[0] is a
    // real character.
    if (term.empty() || term[0] != '-') return "\\fB" + roff(term) + "\\fR";
    std::string out;
    size_t at = 0;
    // For "--record FILE.gif" the first word ends at 8, the next starts at 9 and runs to the size,
    // 17; at then becomes 18 and the loop stops.
    while (at < term.size()) {
        size_t end = term.find(' ', at);
        if (end == std::string::npos) end = term.size();
        std::string word = term.substr(at, end - at);
        if (!out.empty()) out += ' ';
        out += (word[0] == '-' ? "\\fB" : "\\fI") + roff(word) + "\\fR";
        at = end + 1;
    }
    return out;
}

std::string upper(std::string text) {
    // Changes ASCII letters only, whatever the locale; hyphens and digits stay.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string section(const std::string& heading, const std::vector<HelpItem>& items,
                    const std::string& note) {
    std::string out = ".SH " + upper(heading) + "\n";
    // .TP takes the next line as the tag and what follows as the indented body, so term and text
    // must each keep to their own line.
    for (const HelpItem& item : items)
        out += ".TP\n" + roff_term(item.term) + "\n" + roff(item.text) + "\n";
    // .PP ends the indentation left by the last .TP; without it the note would read as part of the
    // last item.
    if (!note.empty()) out += ".PP\n" + roff(note) + "\n";
    return out;
}

std::string manual(const std::string& name, const std::string& datadir, const std::string& libdir,
                   bool window) {
    const bool svga = is_svga(name);
    // The empty quoted argument holds the date's place; without it the version would be taken for
    // the date.
    std::string page = ".TH " + upper(name) + " 1 \"\" \"" + name + " " + VELMIRAN_PROJECT_VERSION +
                       "\" \"User Commands\"\n";
    page += ".SH NAME\n" + roff(name) + " \\- " + roff(program_summary()) + "\n";
    page += ".SH SYNOPSIS\n.B " + roff(name) + "\n[\\fIOPTION\\fR]...\n";
    page += ".SH DESCRIPTION\n" + roff(program_description(window)) + "\n.PP\n";
    page += roff(
        svga ? "This program shows 1024 x 768 pixels in sixteen colours, from the driver file"
               " SVGA16.BGI, with text twice the size; velmiran(1) shows 640 x 480, or what its"
               " --adapter gives."
             : "This program shows 640 x 480 pixels in sixteen colours, or what the adapter named"
               " by --adapter gives; velmiran-svga(1) shows 1024 x 768 from a driver file.");
    // The paragraph before ends without a newline, and .PP counts as a request only at the start
    // of a line.
    page += "\n.PP\n" +
            roff("c moves with the cursor keys or the mouse; the orbit starts at z = c and takes"
                 " one step per key press, or runs on by itself. The last sixteen moves are"
                 " drawn as a trail over a fixed outline of the Mandelbrot set. When the orbit"
                 " leaves the plot area the program beeps twice and shows the step at which it"
                 " left.") +
            "\n";
    for (const HelpSection& part : help_sections(svga, window))
        page += section(part.heading, part.items, part.note);
    page += section(
        "Output formats",
        {{"--png", "an indexed PNG of the final screen in the mode's palette, one pixel per"
                   " screen pixel"},
         {"--trace", "one line per call in call order, name(arg, arg, ...) then -> result where"
                     " there is one: integers decimal, key codes 0xHHHH, strings in double"
                     " quotes with C escapes"},
         {"--record", "an animated GIF in the mode's palette, looping forever; each frame holds"
                      " the rectangle that changed"},
         {"--orbit-csv", "a header line restart,n,c_re,c_im,z_re,z_im,column,row,escaped, then a"
                         " line per step; numbers in the shortest form that reads back to the"
                         " same double, with a decimal point in any locale"},
         {"--sound-wav", "a 16-bit mono PCM WAV at 22050 samples a second"},
         {"--inspector-png", "an RGB PNG of the inspector's picture"},
         {"--inspector-json", "one JSON object: c, the step, the escape, the cycle, the double"
                              " orbit"}},
        "Each output is written to a temporary file that takes its place when the run ends, so"
        " a run that is refused, fails or is killed leaves the files it found as they were.");
    const std::string program = svga ? "velmiran-svga" : "velmiran";
    page += section(
        "Examples",
        {{program + " --headless --keys \"Home*12 PgUp Up*16 A wait:120\" --rate 20 --record"
                    " orbit.gif",
          "records the orbit of c = -0.75 + 0.09375i at 20 steps a second until it leaves the"
          " plot area"},
         {program + " --headless --keys \"c:-0.12,0.75 S*30\" --png rabbit.png --orbit-csv"
                    " rabbit.csv",
          "thirty steps of a three-cycle: the final screen, and each step's numbers"},
         {program + " --inspector --c -0.5,0.56", "opens the window and the inspector beside it"}},
        "");
    // Stays empty for the plain program built without a window, and the heading is then left out
    // too.
    std::vector<HelpItem> files;
    if (svga)
        files.push_back({datadir + "/SVGA16.BGI", "the driver file of the 1024 x 768 screen,"
                                                  " looked for beside the program first"});
    if (window)
        files.push_back({libdir + "/velmiran-sdl.so",
                         "the window's module, loaded only for a window and looked for beside"
                         " the program first; without it the program runs headless only"});
    if (!files.empty()) page += section("Files", files, "");
    page += ".SH SEE ALSO\n" + roff(svga ? "velmiran(1)" : "velmiran-svga(1)") + "\n";
    return page;
}

// One function and one complete line per program: its options, the values
// --adapter takes, and file names after the options that name a file.
std::string completion(const std::vector<std::string>& names) {
    // Needs at least one name; main's argc >= 4 guarantees it.
    std::string script = "# bash completion for " + names[0];
    for (size_t i = 1; i < names.size(); ++i) script += " and " + names[i];
    script += "\n";
    for (const std::string& name : names) {
        // "velmiran-svga" gives the function _velmiran_svga, while the complete line below keeps
        // the hyphenated command name.
        std::string function = "_" + name;
        for (char& c : function)
            if (c == '-') c = '_';
        // all is a space-separated word list for compgen; files and words are case patterns joined
        // with |. An option with another kind of value goes into all only.
        std::string all, files, words;
        for (const OptionName& option : option_names(is_svga(name))) {
            all += (all.empty() ? "" : " ") + option.name;
            if (option.value == OptionValue::file)
                files += (files.empty() ? "" : "|") + option.name;
            if (option.value == OptionValue::text)
                words += (words.empty() ? "" : "|") + option.name;
        }
        script += "\n" + function + "() {\n";
        script += "    local cur prev words cword split\n";
        // From bash-completion: fills cur and prev, and with -s splits --option=value and sets
        // split to true or false.
        script += "    _init_completion -s || return\n";
        script += "    case $prev in\n";
        // Without an option to list, the arm would have an empty pattern, which is a shell syntax
        // error.
        if (!files.empty())
            script += "    " + files + ")\n        _filedir\n        return\n        ;;\n";
        // Must stay ahead of the free-text arm: case takes the first match, so --adapter gets its
        // values even if the table lists it as text.
        if (!is_svga(name))
            script += "    --adapter)\n"
                      "        COMPREPLY=($(compgen -W 'vga ega cga' -- \"$cur\"))\n"
                      "        return\n        ;;\n";
        // Free text has nothing to suggest; returning here keeps option names from being offered
        // as its value.
        if (!words.empty()) script += "    " + words + ")\n        return\n        ;;\n";
        script += "    esac\n";
        // Reached after --option=value with no arm matched: what follows the = is a value, so no
        // option names are offered.
        script += "    $split && return\n";
        script += "    COMPREPLY=($(compgen -W '" + all + "' -- \"$cur\"))\n";
        script += "} &&\n    complete -F " + function + " " + name + "\n";
    }
    return script;
}

int usage(void) {
    std::fputs("usage: option_pages man FILE NAME DATADIR LIBDIR WINDOW(0|1)\n"
               "       option_pages completion FILE NAME...\n",
               stderr);
    return 2;
}

int write_file(const char* path, const std::string& text) {
    FILE* file = std::fopen(path, "w");
    // fclose is checked as well because buffered text may reach the disk only then, and a full
    // disk would show up there.
    if (!file || std::fputs(text.c_str(), file) == EOF || std::fclose(file) != 0) {
        std::fprintf(stderr, "option_pages: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Seven counts the program, "man" and its five arguments. Only "1" turns the window on; any
    // other text means no window.
    if (argc == 7 && std::strcmp(argv[1], "man") == 0)
        return write_file(argv[2],
                          manual(argv[3], argv[4], argv[5], std::strcmp(argv[6], "1") == 0));
    if (argc >= 4 && std::strcmp(argv[1], "completion") == 0)
        return write_file(argv[2], completion(std::vector<std::string>(argv + 3, argv + argc)));
    return usage();
}
