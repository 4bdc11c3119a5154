/*
 * Checks how a command line becomes an Options value, which message a bad one gets, and whether
 * the help lists what the parser takes. Most tests walk a table: parse puts a program name in
 * front of a row's words and hands them to parse_options, and the result is compared as the text
 * from describe or field by field. The svga flag chooses between two builds, and --adapter exists
 * just in the one where it is false. Messages are compared in full, so a change of wording in the
 * parser has to be made here too. The usage tests look for fixed pieces of text in full_usage, or
 * hold it against the table that option_names returns.
 */
#include <gtest/gtest.h>

#include "options.h"

namespace {

// A value that is neither vga nor ega prints as "cga", so a new Adapter value needs its own branch
// here or the tables cannot tell it apart.
const char* adapter_name(Adapter adapter) {
    return adapter == Adapter::vga ? "vga" : adapter == Adapter::ega ? "ega" : "cga";
}

// Every field, so a table row shows at a glance what it expects.
std::string describe(const Options& o) {
    // Flags appear when set, while keys, png, trace, adapter and scale are printed even at their
    // defaults. An untouched Options therefore reads "keys=[] png=[] trace=[] adapter=vga
    // scale=0". The recording, inspector and sound fields are not part of this text, so their
    // tests compare them directly.
    std::string text;
    if (o.help) text += "help ";
    if (o.version) text += "version ";
    if (o.headless) text += "headless ";
    // One string holds either the keys themselves or the name of their file, and keys_from_file
    // says which.
    text += (o.keys_from_file ? "keys-file=[" : "keys=[") + o.keys + "] ";
    text += "png=[" + o.png_path + "] trace=[" + o.trace_path + "] ";
    // The first piece has to be a std::string, because two plain character pointers cannot be
    // added.
    text += std::string("adapter=") + adapter_name(o.adapter) + " scale=" + std::to_string(o.scale);
    if (o.fullscreen) text += " fullscreen";
    // Zero stands for a rate that was not given, which works because the smallest rate the parser
    // accepts is 1.
    if (o.rate) text += " rate=" + std::to_string(o.rate);
    return text;
}

// Takes the words by value because it changes the list: the program name goes in front, so the
// first real argument sits at index 1 as in main. An empty row thus gives a count of 1. Unlike
// main's argv, the array has no null pointer after its last entry, so the count is the sole end
// mark.
bool parse(std::vector<const char*> args, bool svga, Options* options, std::string* error) {
    args.insert(args.begin(), "velmiran");
    return parse_options(static_cast<int>(args.size()), args.data(), svga, options, error);
}

// The rows fix the reading rules. Only the first equals sign splits, so "--keys=A=B" gives "A=B".
// The word after an option is its value even if it looks like an option, so "--keys --headless"
// sets the keys. A repeated option takes its last value. Help and version end the reading: in
// "--headless --help --scale 2" the scale stays 0, and in "--keys x -h --keys-file k" the clash of
// the two key options is not reported.
TEST(ParseOptions, ReadsGoodCommandLines) {
    // clang-format off
    const struct {
        std::vector<const char*> args;
        // The complete text from describe, so a row also fails when an option changes a field it
        // should leave alone.
        const char* expected;
    } cases[] = {
        {{}, "keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--headless"}, "headless keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys", "A wait:3 Esc"}, "keys=[A wait:3 Esc] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys=A=B"}, "keys=[A=B] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys="}, "keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys", "--headless"}, "keys=[--headless] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys-file", "k.txt"}, "keys-file=[k.txt] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys", "x", "--keys=y"}, "keys=[y] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys-file=k", "--keys-file", "l"}, "keys-file=[l] png=[] trace=[] adapter=vga scale=0"},
        {{"--png", "a.png", "--trace=t.txt", "--headless"},
         "headless keys=[] png=[a.png] trace=[t.txt] adapter=vga scale=0"},
        {{"--png=a.png", "--png", "b.png"}, "keys=[] png=[b.png] trace=[] adapter=vga scale=0"},
        {{"--adapter", "cga"}, "keys=[] png=[] trace=[] adapter=cga scale=0"},
        {{"--adapter=ega"}, "keys=[] png=[] trace=[] adapter=ega scale=0"},
        {{"--adapter=ega", "--adapter", "vga"}, "keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--scale", "3", "--fullscreen"}, "keys=[] png=[] trace=[] adapter=vga scale=3 fullscreen"},
        {{"--scale=100"}, "keys=[] png=[] trace=[] adapter=vga scale=100"},
        {{"--scale=1"}, "keys=[] png=[] trace=[] adapter=vga scale=1"},
        {{"--help", "--bogus"}, "help keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"-h"}, "help keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys", "x", "-h", "--keys-file", "k"}, "help keys=[x] png=[] trace=[] adapter=vga scale=0"},
        {{"--headless", "--help", "--scale", "2"}, "help headless keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--headless", "--version", "x"}, "version headless keys=[] png=[] trace=[] adapter=vga scale=0"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Options options;
        std::string error;
        // The false picks the build that has --adapter, which several rows need. The parser's own
        // message is printed if a good line is refused.
        EXPECT_TRUE(parse(c.args, false, &options, &error)) << error;
        EXPECT_EQ(describe(options), c.expected);
    }
}

// Errors in single words come up in reading order: "--headless --bogus --help" fails at --bogus
// before the help is reached. The name in a message stops at the equals sign, so "--bogus=1" is
// reported as '--bogus'. Clashes between options do not depend on order, as the rows with --scale
// before and after --headless show. An empty value still counts as given: "--keys-file=k --keys="
// is a clash.
TEST(ParseOptions, ExplainsUsageErrors) {
    // clang-format off
    const struct {
        std::vector<const char*> args;
        // With true, --adapter is unknown even with a value the other build takes. The later rows
        // that set it show that the rules on clashing options hold in that build as well.
        bool svga;
        // A missing value and an empty one get different messages: "--png" needs a value, "--png="
        // needs a file name. For a flag, even the empty value in "--fullscreen=" is one too many.
        const char* error;
    } cases[] = {
        {{"--bogus"}, false, "unknown option '--bogus'"},
        {{"--bogus=1"}, false, "unknown option '--bogus'"},
        {{"--headless", "--bogus", "--help"}, false, "unknown option '--bogus'"},
        {{"-help"}, false, "unknown option '-help'"},
        {{"-h=1"}, false, "option '-h' takes no value"},
        {{"--"}, false, "unknown option '--'"},
        {{"--Headless"}, false, "unknown option '--Headless'"},
        {{"orbit.png"}, false, "unexpected argument 'orbit.png'"},
        {{"--png"}, false, "option '--png' needs a value"},
        {{"--headless", "--keys"}, false, "option '--keys' needs a value"},
        {{"--png="}, false, "option '--png' needs a file name"},
        {{"--trace", ""}, false, "option '--trace' needs a file name"},
        {{"--keys-file="}, false, "option '--keys-file' needs a file name"},
        {{"--headless=1"}, false, "option '--headless' takes no value"},
        {{"--fullscreen="}, false, "option '--fullscreen' takes no value"},
        {{"--help=yes"}, false, "option '--help' takes no value"},
        {{"--adapter", "herc"}, false, "--adapter takes vga, ega or cga, not 'herc'"},
        {{"--adapter=VGA"}, false, "--adapter takes vga, ega or cga, not 'VGA'"},
        {{"--adapter", "vga"}, true, "unknown option '--adapter'"},
        {{"--adapter=vga"}, true, "unknown option '--adapter'"},
        {{"--scale", "0"}, false, "--scale takes a whole number from 1 to 100, not '0'"},
        {{"--scale", "101"}, false, "--scale takes a whole number from 1 to 100, not '101'"},
        {{"--scale=2x"}, false, "--scale takes a whole number from 1 to 100, not '2x'"},
        {{"--scale=-1"}, false, "--scale takes a whole number from 1 to 100, not '-1'"},
        {{"--scale="}, false, "--scale takes a whole number from 1 to 100, not ''"},
        {{"--scale", "99999999999"}, false,
         "--scale takes a whole number from 1 to 100, not '99999999999'"},
        {{"--keys", "x", "--keys-file", "k"}, false, "--keys and --keys-file cannot be given together"},
        {{"--keys-file=k", "--keys="}, true, "--keys and --keys-file cannot be given together"},
        {{"--headless", "--scale", "2"}, false,
         "--scale has no effect with --headless, which opens no window"},
        {{"--scale=1", "--png", "a.png", "--headless"}, true,
         "--scale has no effect with --headless, which opens no window"},
        {{"--fullscreen", "--headless"}, false,
         "--fullscreen has no effect with --headless, which opens no window"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Options options;
        std::string error;
        // The expected message doubles as the row's label when a bad line is accepted.
        EXPECT_FALSE(parse(c.args, c.svga, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// Covers fields that describe does not print, hence the separate comparisons.
TEST(ParseOptions, ReadsTheRecordingOptions) {
    const struct {
        std::vector<const char*> args;
        const char* record;
        // Stays 1 when --record-every is absent. The row with 1000000 and then 2 checks the upper
        // limit and the rule that the last value wins in one go, since a refusal of the first
        // value would fail the whole line.
        uint32_t every;
        // A single "-" is kept as the path and not taken for an option.
        const char* csv;
    } cases[] = {
        {{}, "", 1, ""},
        {{"--record", "run.gif"}, "run.gif", 1, ""},
        {{"--record=a.gif", "--record-every", "7", "--orbit-csv", "o.csv"}, "a.gif", 7, "o.csv"},
        {{"--record-every=1000000", "--record-every", "2", "--record=b.gif"}, "b.gif", 2, ""},
        {{"--orbit-csv=-"}, "", 1, "-"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        // The good lines are read as the svga build and the bad ones below as the standard build,
        // so these options are tried in both.
        EXPECT_TRUE(parse(c.args, true, &options, &error)) << error;
        EXPECT_EQ(options.record_path, c.record);
        EXPECT_EQ(options.record_every, c.every);
        EXPECT_EQ(options.orbit_csv_path, c.csv);
    }
    // The --record-every rows here give no --record, yet they expect the message about the number.
    // The range check must therefore come before the check that the option has an output to act
    // on, which the next test covers with a valid number.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } bad[] = {
        {{"--record"}, "option '--record' needs a value"},
        {{"--record="}, "option '--record' needs a file name"},
        {{"--orbit-csv", ""}, "option '--orbit-csv' needs a file name"},
        {{"--record-every", "0"}, "--record-every takes a whole number from 1 to 1000000, not '0'"},
        {{"--record-every=1000001"},
         "--record-every takes a whole number from 1 to 1000000, not '1000001'"},
        {{"--record-every=3x"}, "--record-every takes a whole number from 1 to 1000000, not '3x'"},
        {{"--record-every="}, "--record-every takes a whole number from 1 to 1000000, not ''"},
        {{"--record-every", "99999999999"},
         "--record-every takes a whole number from 1 to 1000000, not '99999999999'"},
    };
    for (const auto& c : bad) {
        Options options;
        std::string error;
        EXPECT_FALSE(parse(c.args, false, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // The two spaces put in front match an entry of the option list; a mention inside a sentence,
    // with one space before it, does not count.
    for (const char* option : {"--record FILE.gif", "--record-every K", "--orbit-csv FILE"})
        EXPECT_NE(full_usage("velmiran", false).find(std::string("  ") + option), std::string::npos)
            << option;
}

// --record-every and --orbit-csv-rows shape an output: without it they are
// usage errors, as --scale is with --headless.
TEST(ParseOptions, ReadsTheOrbitFilesCapAndRefusesShapesOfNoOutput) {
    const struct {
        std::vector<const char*> args;
        // Naming a file without a cap gives 10000000 rows, while an explicit 0 must survive as 0,
        // the value for no cap. The largest cap, a 1 with 18 zeros, does not fit in 32 bits, so
        // the field has to stay 64 bits wide.
        uint64_t rows;
    } cases[] = {
        {{"--orbit-csv", "o.csv"}, 10000000},
        {{"--orbit-csv", "o.csv", "--orbit-csv-rows", "0"}, 0},
        {{"--orbit-csv-rows=12", "--orbit-csv=o.csv"}, 12},
        {{"--orbit-csv=o.csv", "--orbit-csv-rows", "1000000000000000000"}, 1000000000000000000},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_TRUE(parse(c.args, false, &options, &error)) << error;
        EXPECT_EQ(options.orbit_csv_rows, c.rows);
    }
    // The common start of the range messages; each row adds the refused value in quotes, so "-1"
    // ends in "not '-1'".
    const std::string range = "--orbit-csv-rows takes a whole number from 0 (no cap) to "
                              "1000000000000000000, not ";
    const struct {
        std::vector<const char*> args;
        // A std::string and not a pointer, because some rows build their message from range at run
        // time. The row ending in twenty nines is above what 64 bits hold, so it must be refused
        // during reading and not after a wrap. "1e6" is refused because digits alone make a number
        // here.
        std::string error;
    } bad[] = {
        {{"--record-every", "4"}, "--record-every has no effect without --record FILE.gif"},
        {{"--record-every=2", "--orbit-csv", "o.csv"},
         "--record-every has no effect without --record FILE.gif"},
        {{"--orbit-csv-rows", "5"}, "--orbit-csv-rows has no effect without --orbit-csv FILE"},
        {{"--orbit-csv-rows=5", "--record", "r.gif"},
         "--orbit-csv-rows has no effect without --orbit-csv FILE"},
        {{"--orbit-csv=o", "--orbit-csv-rows", "-1"}, range + "'-1'"},
        {{"--orbit-csv=o", "--orbit-csv-rows", "1000000000000000001"},
         range + "'1000000000000000001'"},
        {{"--orbit-csv=o", "--orbit-csv-rows", "99999999999999999999"},
         range + "'99999999999999999999'"},
        {{"--orbit-csv=o", "--orbit-csv-rows="}, range + "''"},
        {{"--orbit-csv=o", "--orbit-csv-rows", "1e6"}, range + "'1e6'"},
    };
    // The first rows pair a shaping option with the wrong output: --record-every with --orbit-csv,
    // and --orbit-csv-rows with --record. Having some output is not enough.
    for (const auto& c : bad) {
        Options options;
        std::string error;
        EXPECT_FALSE(parse(c.args, false, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_NE(full_usage("velmiran", false).find("  --orbit-csv-rows N"), std::string::npos);
}

// One Options and one error string serve the whole test, so later calls also show how parse treats
// values left by earlier ones.
TEST(ParseOptions, ReadsTheInspectorsOptions) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"--inspector-png=a.png", "--inspector", "--inspector-png", "b.png",
                       "--inspector-json", "c.json"},
                      true, &options, &error))
        << error;
    EXPECT_TRUE(options.inspector);
    EXPECT_EQ(options.inspector_png_path, "b.png");
    EXPECT_EQ(options.inspector_json_path, "c.json");
    EXPECT_FALSE(parse({"--inspector-json="}, false, &options, &error));
    EXPECT_EQ(error, "option '--inspector-json' needs a file name");
    // describe prints none of the inspector's fields, so this shows that the general fields hold
    // their defaults after one accepted and one refused line.
    EXPECT_EQ(describe(options), "keys=[] png=[] trace=[] adapter=vga scale=0");
    EXPECT_FALSE(parse({"--inspector=yes"}, false, &options, &error));
    EXPECT_EQ(error, "option '--inspector' takes no value");
    EXPECT_FALSE(parse({"--inspector-png"}, false, &options, &error));
    EXPECT_EQ(error, "option '--inspector-png' needs a value");
    EXPECT_FALSE(parse({"--inspector", "--headless"}, false, &options, &error));
    EXPECT_EQ(error, "--inspector has no effect with --headless, which opens no window;"
                     " --inspector-png FILE saves its picture");
    // Saving the picture needs no window, so it goes with --headless although --inspector does
    // not. The first call set options.inspector, so this passes only if a value left over from an
    // earlier call does not count as given.
    EXPECT_TRUE(parse({"--inspector-png", "a.png", "--headless"}, false, &options, &error))
        << error;
    EXPECT_NE(full_usage("velmiran", false).find("--inspector-png FILE"), std::string::npos);
    EXPECT_NE(full_usage("velmiran", false).find("--inspector-json FILE"), std::string::npos);
    // The space at the end matters: without it the entry for --inspector-png or --inspector-size
    // would satisfy the search.
    EXPECT_NE(full_usage("velmiran-svga", true).find("  --inspector "), std::string::npos);
}

TEST(ParseOptions, ReadsTheInspectorsSizeAndRefusesSizesItCannotLayOut) {
    const struct {
        std::vector<const char*> args;
        // Both stay 0 when no size is given. Zero lies below the smallest size accepted, so it
        // cannot be mistaken for a real one.
        int width, height;
    } cases[] = {
        {{"--inspector-png=a.png", "--inspector-size", "600x1400"}, 600, 1400},
        {{"--inspector", "--inspector-size=360x720"}, 360, 720},
        {{"--inspector-size=4096x4096", "--inspector", "--inspector-size", "1120x900"}, 1120, 900},
        {{"--inspector"}, 0, 0},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_TRUE(parse(c.args, false, &options, &error)) << error;
        EXPECT_EQ(options.inspector_width, c.width);
        EXPECT_EQ(options.inspector_height, c.height);
    }
    // Both limits are accepted sizes, as the good rows with 360x720 and 4096x4096 show.
    const std::string range = "--inspector-size takes WIDTHxHEIGHT from 360x720 to 4096x4096, not ";
    const struct {
        std::vector<const char*> args;
        // The first three rows miss a limit by one: width 359, height 719, width 4097. The next
        // ones break the form: a capital X, no height, a plus sign, a third number. The last two
        // have a valid size but nothing to apply it to, and --inspector-json does not count as
        // such.
        std::string error;
    } bad[] = {
        {{"--inspector", "--inspector-size", "359x900"}, range + "'359x900'"},
        {{"--inspector", "--inspector-size", "1120x719"}, range + "'1120x719'"},
        {{"--inspector", "--inspector-size", "4097x900"}, range + "'4097x900'"},
        {{"--inspector", "--inspector-size", "1120X900"}, range + "'1120X900'"},
        {{"--inspector", "--inspector-size", "1120x"}, range + "'1120x'"},
        {{"--inspector", "--inspector-size", "+600x900"}, range + "'+600x900'"},
        {{"--inspector", "--inspector-size", "600x900x2"}, range + "'600x900x2'"},
        {{"--inspector", "--inspector-size", "99999999999x900"}, range + "'99999999999x900'"},
        {{"--inspector", "--inspector-size="}, range + "''"},
        {{"--inspector-size", "600x900"},
         "--inspector-size has no effect without --inspector or --inspector-png FILE"},
        {{"--inspector-size", "600x900", "--inspector-json", "a.json"},
         "--inspector-size has no effect without --inspector or --inspector-png FILE"},
    };
    for (const auto& c : bad) {
        Options options;
        std::string error;
        EXPECT_FALSE(parse(c.args, false, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_NE(full_usage("velmiran", false).find("  --inspector-size WxH"), std::string::npos);
}

// Here --inspector-json alone is enough company for the option, which is not so for
// --inspector-size. A leading sign is read too: "+200" gives 200 and "-3" gives -3, while a lone
// "-" is refused.
TEST(ParseOptions, ReadsTheInspectorsZoom) {
    const struct {
        std::vector<const char*> args;
        int zoom; // when read
        // Null marks a line that must be accepted; otherwise this is the exact message and zoom is
        // not looked at.
        const char* error;
    } cases[] = {
        {{"--inspector-zoom", "6", "--inspector-json", "a.json"}, 6, nullptr},
        {{"--inspector-zoom=-3", "--inspector-png", "a.png"}, -3, nullptr},
        {{"--inspector-zoom=+200", "--inspector"}, 200, nullptr},
        {{"--inspector-zoom=0", "--inspector"}, 0, nullptr},
        {{"--inspector-zoom", "201", "--inspector"},
         0,
         "--inspector-zoom takes a whole number from -200 to 200, not '201'"},
        {{"--inspector-zoom", "1.5", "--inspector"},
         0,
         "--inspector-zoom takes a whole number from -200 to 200, not '1.5'"},
        {{"--inspector-zoom", "-", "--inspector"},
         0,
         "--inspector-zoom takes a whole number from -200 to 200, not '-'"},
        {{"--inspector-zoom", "2"},
         0,
         "--inspector-zoom has no effect without --inspector, --inspector-png FILE or"
         " --inspector-json FILE"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        // The second word labels the row, so each row needs at least two words.
        EXPECT_EQ(parse(c.args, false, &options, &error), c.error == nullptr) << c.args[1];
        if (c.error) {
            EXPECT_EQ(error, c.error);
            // A refused line has no zoom to compare, so the field checks below are skipped.
            continue;
        }
        // Zero is a valid zoom, so the number alone cannot tell "given" from "not given"; the
        // separate flag does.
        EXPECT_TRUE(options.inspector_zoom_given);
        EXPECT_EQ(options.inspector_zoom, c.zoom);
    }
    EXPECT_NE(full_usage("velmiran", false).find("zoom:N"), std::string::npos);
    EXPECT_NE(full_usage("velmiran", false).find("centre"), std::string::npos);
}

TEST(ParseOptions, ReadsTheSoundOptions) {
    Options options;
    std::string error;
    // ASSERT stops the test here, since the field checks below mean nothing if the line was
    // refused.
    ASSERT_TRUE(
        parse({"--sound-wav=a.wav", "--sound", "--sound-wav", "b.wav"}, false, &options, &error))
        << error;
    EXPECT_TRUE(options.sound);
    EXPECT_EQ(options.sound_wav_path, "b.wav");
    const struct {
        std::vector<const char*> args;
        const char* error;
    } bad[] = {
        {{"--sound=on"}, "option '--sound' takes no value"},
        {{"--sound-wav"}, "option '--sound-wav' needs a value"},
        {{"--sound-wav="}, "option '--sound-wav' needs a file name"},
        {{"--headless", "--sound"},
         "--sound has no effect with --headless, which plays no sound; --sound-wav FILE saves it"},
    };
    // The --headless row mirrors the inspector's: live sound is refused, and the message points to
    // the option that saves it to a file.
    for (const auto& c : bad) {
        EXPECT_FALSE(parse(c.args, false, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // options.sound is still set by the first call, so this also checks that an old value does not
    // clash with --headless.
    EXPECT_TRUE(parse({"--sound-wav", "a.wav", "--headless"}, true, &options, &error)) << error;
    for (const char* option : {"--sound", "--sound-wav FILE"})
        EXPECT_NE(full_usage("velmiran", false).find(std::string("  ") + option), std::string::npos)
            << option;
}

TEST(Usage, ListsTheAdapterOnlyInTheStandardBuild) {
    EXPECT_NE(full_usage("velmiran", false).find("--adapter"), std::string::npos);
    EXPECT_EQ(full_usage("velmiran-svga", true).find("--adapter"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The name passed in must be the one the help shows.
    EXPECT_EQ(full_usage("velmiran-svga", true).rfind("usage: velmiran-svga ", 0), 0u);
}

// Cuts the text at newlines and leaves them out. Blank lines are kept and a final newline adds no
// extra line: "a\n\nb" gives "a", "" and "b", and "a\n" gives just "a".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        // Needed for a last line without a newline. With end left at npos, end + 1 would wrap to 0
        // and the loop would start over without end.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

// The help, the manual and the completion read one table: each option a
// build takes starts a line of its help, and no line is wider than 80.
TEST(Usage, ListsEachOptionOfTheBuildWithinEightyColumns) {
    // Runs the four pairs of build and window, since both change what full_usage is asked for.
    for (bool svga : {false, true})
        for (bool window : {false, true}) {
            const char* name = svga ? "velmiran-svga" : "velmiran";
            std::vector<std::string> lines = lines_of(full_usage(name, svga, window));
            EXPECT_EQ(lines[0], std::string("usage: ") + name + " [OPTION]...");
            // The size counts bytes, so a character outside ASCII would use up more than one of
            // the 80.
            for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
            std::vector<OptionName> names = option_names(svga);
            bool adapter = false;
            for (const OptionName& option : names) adapter = adapter || option.name == "--adapter";
            // The option table must hold --adapter in the standard build and lack it in the other,
            // in step with what the parser accepts.
            EXPECT_EQ(adapter, !svga);
            for (const OptionName& option : names) {
                // An entry is the name after two spaces, followed by a space or the end of the
                // line, so --inspector is not found in the line of --inspector-png. The long and
                // short help options share the line "  -h, --help ", which is why they have
                // patterns of their own.
                bool listed = false;
                for (const std::string& line : lines)
                    listed = listed || line.rfind("  " + option.name + " ", 0) == 0 ||
                             line == "  " + option.name ||
                             line.rfind("  -h, " + option.name + " ", 0) == 0 ||
                             (option.name == "-h" && line.rfind("  -h, --help ", 0) == 0);
                EXPECT_TRUE(listed) << name << " " << option.name;
            }
        }
    std::vector<OptionName> names = option_names(false);
    auto value_of = [&](const std::string& name) {
        for (const OptionName& option : names)
            if (option.name == name) return option.value;
        // An unknown name is recorded as a failure and the lambda still returns a value, so the
        // remaining lookups are made and reported too.
        ADD_FAILURE() << name;
        return OptionValue::none;
    };
    EXPECT_EQ(value_of("--headless"), OptionValue::none);
    EXPECT_EQ(value_of("--png"), OptionValue::file);
    EXPECT_EQ(value_of("--keys-file"), OptionValue::file);
    EXPECT_EQ(value_of("--adapter"), OptionValue::adapter);
    // A number counts as plain text here; the kinds tell apart flags, files, the adapter and the
    // rest.
    EXPECT_EQ(value_of("--rate"), OptionValue::text);
}

TEST(Usage, NamesEveryOptionInTheHelp) {
    std::string help = full_usage("velmiran", false);
    // The space after "--keys" keeps --keys-file from passing for it.
    for (const char* option : {"--headless", "--keys ", "--keys-file", "--png", "--trace",
                               "--adapter", "--scale", "--fullscreen", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// Leading zeros do not make a number octal: "0010" is 10 and not 8. The value 4294967297 is 2 to
// the 32nd plus 1, so a 32-bit read that wrapped would turn it into 1 and accept it. A leading
// space is refused as well.
TEST(ParseOptions, ReadsTheRateFromOneToAMillion) {
    const struct {
        std::vector<const char*> args;
        const char* expected; // null: refused
    } cases[] = {
        {{"--rate", "1"}, "keys=[] png=[] trace=[] adapter=vga scale=0 rate=1"},
        {{"--rate=100"}, "keys=[] png=[] trace=[] adapter=vga scale=0 rate=100"},
        {{"--rate=1000000"}, "keys=[] png=[] trace=[] adapter=vga scale=0 rate=1000000"},
        {{"--rate=0010", "--headless"},
         "headless keys=[] png=[] trace=[] adapter=vga scale=0 rate=10"},
        {{"--rate=5", "--rate", "7"}, "keys=[] png=[] trace=[] adapter=vga scale=0 rate=7"},
        {{"--rate", "0"}, nullptr},
        {{"--rate", "1000001"}, nullptr},
        {{"--rate", "4294967297"}, nullptr},
        {{"--rate=-5"}, nullptr},
        {{"--rate=1e3"}, nullptr},
        {{"--rate="}, nullptr},
        {{"--rate", " 5"}, nullptr},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        // Read as the svga build, which has no --adapter; the "adapter=vga" in the expected texts
        // is just the default of the field.
        const bool parsed = parse(c.args, true, &options, &error);
        if (c.expected) {
            EXPECT_TRUE(parsed) << error;
            EXPECT_EQ(describe(options), c.expected);
        } else {
            EXPECT_FALSE(parsed) << describe(options);
            // Recovers the refused value for the message: the second word if there is one,
            // otherwise what follows the 7 characters of "--rate=". "--rate=1e3" gives "1e3" and
            // "--rate=" gives an empty string.
            std::string value = c.args.size() > 1 ? c.args[1] : std::string(c.args[0]).substr(7);
            EXPECT_EQ(error, "--rate takes a whole number from 1 to 1000000, not '" + value + "'");
        }
    }
    // Kept out of the table because a missing value has its own message, without the range.
    Options options;
    std::string error;
    EXPECT_FALSE(parse({"--rate"}, false, &options, &error));
    EXPECT_EQ(error, "option '--rate' needs a value");
}

TEST(Usage, ListsTheRateTheKeysTheMouseAndThePointerTokens) {
    std::string help = full_usage("velmiran", false);
    // The texts are matched with their exact spacing, so a line break inside "Home End PgUp PgDn"
    // would fail the test.
    for (const char* text : {"--rate N", "Home End PgUp PgDn", "A, M", "L, P", "Esc",
                             "left click or drag", "wheel", "click:X,Y", "drag:X,Y"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

} // namespace
