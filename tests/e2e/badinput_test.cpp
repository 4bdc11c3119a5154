// Wrong input to the real programs: options, key scripts, key files, driver
// files and output files. Each case ends at once with a message that begins
// with the program's name, with the exit status it stands for, and leaves no
// picture behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "run.h"

namespace {

// Every "DIR" in text replaced by dir.
std::string indir(std::string text, const std::string& dir) {
    // Each pass replaces the first DIR left and then searches again from the start, so one text
    // may name the directory several times. dir itself must not contain DIR, or the search would
    // find it again without end.
    for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
    return text;
}

// With none, the trace file must not exist at all. With complete, it must hold the calls up to the
// failed opening, the last line finished.
enum class Trace { none, complete }; // what is left of the trace afterwards

// One run that must fail. The strings in args and message may use DIR for the scratch directory,
// whose path is known only once the case runs.
struct BadInput {
    const char* what;
    bool svga;
    // An option given here again comes after the default one, and the later value counts: the
    // cases that repeat --png or --trace expect the message to name their own path.
    std::vector<std::string> args; // after --png DIR/screen.png --trace DIR/trace
    // Contents are written byte for byte, so a case may hold NUL bytes if its string is built with
    // an explicit length. For a directory the second string is ignored.
    std::vector<std::pair<std::string, std::string>> files; // put into DIR; "x/": a directory
    // 2 for a bad command line, key script or key file; 1 for an output file or a graphics driver
    // that cannot be opened.
    int status;
    // Compared as a prefix, so a case may stop before the part of the message it does not pin
    // down.
    std::string message; // how the first line of stderr goes on after "<name>: "
    Trace trace;
};

// Longer than the 65536 bytes a driver file may have, by 4464. It must stay above cases: objects
// at this level are initialised in the order they are defined, and cases copies this string.
const std::string endless_driver(70000, '#');

// clang-format off
const BadInput cases[] = {
    // usage errors: nothing is opened
    {"an unknown option", false, {"--bogus"}, {}, 2, "unknown option '--bogus'", Trace::none},
    {"the adapter option in the high-resolution build", true, {"--adapter", "vga"}, {}, 2,
     "unknown option '--adapter'", Trace::none},
    {"an option without its value", false, {"--headless", "--keys"}, {}, 2,
     "option '--keys' needs a value", Trace::none},
    {"an argument that is no option", false, {"orbit.png"}, {}, 2,
     "unexpected argument 'orbit.png'", Trace::none},
    {"an adapter not offered", false, {"--adapter", "mda"}, {}, 2,
     "--adapter takes vga, ega or cga, not 'mda'", Trace::none},
    {"a c that is no number", false, {"--headless", "--c", "-0.75,i"}, {}, 2,
     "--c takes RE,IM, two decimal numbers such as -0.75,0.1, not \"-0.75,i\"", Trace::none},
    {"a c beyond a double", false, {"--headless", "--c=1e400,0"}, {}, 2,
     "--c takes RE,IM, two decimal numbers such as -0.75,0.1, not \"1e400,0\"", Trace::none},
    {"a c with its control bytes escaped", false, {"--headless", "--c", "0,\x1b[2J"}, {}, 2,
     "--c takes RE,IM, two decimal numbers such as -0.75,0.1, not \"0,\\033[2J\"", Trace::none},
    // key scripts and key files
    {"a bad token, by its position", false, {"--headless", "--keys", "A wait:3 Home*0 B"}, {}, 2,
     "key script: token 3 \"Home*0\": a repeat count is from 1 to 1000000000", Trace::none},
    {"a c token that is no number, quoted", false, {"--headless", "--keys", "s c:nan,0 s"}, {}, 2,
     "key script: token 2 \"c:nan,0\": c is c:RE,IM, two decimal numbers such as c:-0.75,0.1",
     Trace::none},
    {"a c token with one part", false, {"--headless", "--keys", "c:0.5"}, {}, 2,
     "key script: token 1 \"c:0.5\": c is c:RE,IM, two decimal numbers such as c:-0.75,0.1",
     Trace::none},
    {"a bad token in a key file, counted across its lines", false,
     {"--headless", "--keys-file", "DIR/keys"}, {{"keys", "A wait:3\n\nEsc Foo\n"}}, 2,
     "key script: token 4 \"Foo\": unknown key name", Trace::none},
    {"a NUL in a key file, shown as such", false, {"--headless", "--keys-file", "DIR/keys"},
     {{"keys", std::string("s A\0B", 5)}}, 2, "key script: token 2 \"A\\000B\": unknown key name",
     Trace::none},
    {"a key file that is not there", false, {"--headless", "--keys-file", "DIR/none"}, {}, 2,
     "cannot read key file DIR/none: No such file or directory", Trace::none},
    {"a key file that is a directory", false, {"--headless", "--keys-file", "DIR"}, {}, 2,
     "cannot read key file DIR: Is a directory", Trace::none},
    {"a key file without end", false, {"--headless", "--keys-file", "/dev/zero"}, {}, 2,
     "cannot read key file /dev/zero: File too large", Trace::none},
    // output files, refused before the run: its escape would ring twice
    {"a picture in a missing directory", false,
     {"--headless", "--keys", "End*16 A wait:5", "--png", "DIR/no/screen.png"}, {}, 1,
     "cannot write DIR/no/screen.png: No such file or directory", Trace::none},
    {"a picture that is a directory", false,
     {"--headless", "--keys", "End*16 A wait:5", "--png", "DIR"}, {}, 1,
     "cannot write DIR: Is a directory", Trace::none},
    {"a trace in a missing directory", true,
     {"--headless", "--keys", "End*16 A wait:5", "--trace", "DIR/no/trace"},
     {{"SVGA16.BGI", "5 1024 768 16\n"}}, 1,
     "cannot write DIR/no/trace: No such file or directory", Trace::none},
    // driver files: the trace holds every call up to the failed opening
    {"no driver file", true, {"--headless"}, {}, 1,
     "cannot open graphics: SVGA16.BGI not found; looked in the current directory, DIR",
     Trace::complete},
    {"a driver file that is a directory", true, {"--headless"}, {{"SVGA16.BGI/", ""}}, 1,
     "cannot open graphics: cannot read SVGA16.BGI: not a regular file", Trace::complete},
    {"an empty driver file", true, {"--headless"}, {{"SVGA16.BGI", ""}}, 1,
     "cannot open graphics: SVGA16.BGI: no modes; expected lines of: mode width height colours",
     Trace::complete},
    {"a driver file without mode 5", true, {"--headless"},
     {{"SVGA16.BGI", "4 960 720 16\n6 1280 1024 16\n"}}, 1,
     "cannot open graphics: SVGA16.BGI has no mode 5 (its modes: 4 6)", Trace::complete},
    {"a mode given twice", true, {"--headless"},
     {{"SVGA16.BGI", "5 1024 768 16\n# again\n5 800 600 16\n"}}, 1,
     "cannot open graphics: SVGA16.BGI line 3: mode 5 given twice (first on line 1)",
     Trace::complete},
    {"a mode too wide", true, {"--headless"}, {{"SVGA16.BGI", "\n5 5000 768 16\n"}}, 1,
     "cannot open graphics: SVGA16.BGI line 2: width 5000 is not in 1..4096", Trace::complete},
    {"a colour count no adapter has", true, {"--headless"}, {{"SVGA16.BGI", "5 1024 768 3"}}, 1,
     "cannot open graphics: SVGA16.BGI line 1: colours 3 is not 2, 4 or 16", Trace::complete},
    {"a binary file for a driver file", true, {"--headless"},
     {{"SVGA16.BGI", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)}}, 1,
     "cannot open graphics: SVGA16.BGI line 1: expected: mode width height colours",
     Trace::complete},
    {"a driver file without end", true, {"--headless"}, {{"SVGA16.BGI", endless_driver}}, 1,
     "cannot open graphics: SVGA16.BGI: longer than 65536 bytes", Trace::complete},
};
// clang-format on

// The whole case: its files, the run, and what it left.
void check(const BadInput& c) {
    // The directory receives the case's files and is where both outputs are asked for, so whatever
    // a failed run leaves behind can be looked for there.
    std::string dir = scratchdir();
    for (const auto& file : c.files) {
        std::string path = dir + "/" + file.first;
        // A failed ASSERT leaves only this function, so the remaining cases still run. In the
        // other branch the stream is a temporary, closed at the end of the statement, so the
        // content is on disk before the program starts.
        if (path.back() == '/') ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        else std::ofstream(path, std::ios::binary) << file.second;
    }
    // The high-resolution program also looks for SVGA16.BGI beside itself. Running a copy from dir
    // makes that the case's own driver file, or none, instead of one lying next to the built
    // program.
    std::string program = c.svga ? copyprogram(VELMIRAN_SVGA_BIN, dir) : VELMIRAN_BIN;
    const char* name = c.svga ? "velmiran-svga" : "velmiran";
    // Both outputs are requested in every case; without that, a missing picture or trace
    // afterwards would prove nothing. They come before the case's own arguments, so that a case
    // can override them.
    std::vector<std::string> args = {"--png", dir + "/screen.png", "--trace", dir + "/trace"};
    for (const std::string& arg : c.args) args.push_back(indir(arg, dir));

    RunResult run = runprogram(program, args, dir);
    EXPECT_EQ(run.status, c.status) << run.err;
    // For example "velmiran: unknown option '--bogus'". Cutting stderr to the expected length
    // ignores what follows, and a shorter stderr is compared whole and fails.
    std::string expected = std::string(name) + ": " + indir(c.message, dir);
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << run.err;
    EXPECT_EQ(run.out, ""); // no bell: nothing ran
    EXPECT_FALSE(fileexists(dir + "/screen.png"));
    // Usage errors, bad keys and refused output files end the program before the trace file is
    // created, so there is nothing more to check.
    if (c.trace == Trace::none) {
        EXPECT_FALSE(fileexists(dir + "/trace"));
        return;
    }
    std::string trace = readfile(dir + "/trace");
    // back() on an empty string is undefined, so an empty trace must stop the check here. A final
    // newline shows that the last call was written out whole.
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n');
    std::vector<std::string> lines = readlines(dir + "/trace");
    // A negative driver number after the arrow marks a failed opening. Exactly one means that the
    // program tried once and did not retry with another mode.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                // rfind with position 0 can match only at the start, which makes
                                // it a test for a prefix.
                                return l.rfind("initgraph(", 0) == 0 &&
                                       l.find(" -> -") != std::string::npos;
                            }),
              1);
    // Asking for the error's text is the last graphics call: after a failed opening nothing is
    // drawn, and there is no closegraph either.
    EXPECT_EQ(lines.back().rfind("grapherrormsg(", 0), 0u) << lines.back();
}

TEST(BadInput, EndsWithItsStatusAndAMessageAndNoPicture) {
    for (const BadInput& c : cases) {
        // Adds the case's description to each failure reported inside check, whose line numbers
        // are the same for the whole table.
        SCOPED_TRACE(c.what);
        check(c);
    }
}

} // namespace
