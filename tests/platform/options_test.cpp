#include <gtest/gtest.h>

#include "options.h"

namespace {

const char* adapter_name(Adapter adapter) {
    return adapter == Adapter::vga ? "vga" : adapter == Adapter::ega ? "ega" : "cga";
}

// Every field, so a table row shows at a glance what it expects.
std::string describe(const Options& o) {
    std::string text;
    if (o.help) text += "help ";
    if (o.version) text += "version ";
    if (o.headless) text += "headless ";
    text += (o.keys_from_file ? "keys-file=[" : "keys=[") + o.keys + "] ";
    text += "png=[" + o.png_path + "] trace=[" + o.trace_path + "] ";
    text += std::string("adapter=") + adapter_name(o.adapter) + " scale=" +
            std::to_string(o.scale);
    if (o.fullscreen) text += " fullscreen";
    return text;
}

bool parse(std::vector<const char*> args, bool svga, Options* options, std::string* error) {
    args.insert(args.begin(), "velmiran");
    return parse_options(static_cast<int>(args.size()), args.data(), svga, options, error);
}

TEST(ParseOptions, ReadsGoodCommandLines) {
    const struct {
        std::vector<const char*> args;
        const char* expected;
    } cases[] = {
        {{}, "keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--headless"}, "headless keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys", "A wait:3 Esc"}, "keys=[A wait:3 Esc] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys=A=B"}, "keys=[A=B] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys="}, "keys=[] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys", "--headless"}, "keys=[--headless] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys-file", "k.txt"}, "keys-file=[k.txt] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys-file=k.txt", "--keys", "x"}, "keys=[x] png=[] trace=[] adapter=vga scale=0"},
        {{"--keys", "x", "--keys-file", "k"}, "keys-file=[k] png=[] trace=[] adapter=vga scale=0"},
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
        {{"--headless", "--version", "x"}, "version headless keys=[] png=[] trace=[] adapter=vga scale=0"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_TRUE(parse(c.args, false, &options, &error)) << error;
        EXPECT_EQ(describe(options), c.expected);
    }
}

TEST(ParseOptions, ExplainsUsageErrors) {
    const struct {
        std::vector<const char*> args;
        bool svga;
        const char* error;
    } cases[] = {
        {{"--bogus"}, false, "unknown option '--bogus'"},
        {{"--bogus=1"}, false, "unknown option '--bogus'"},
        {{"--headless", "--bogus", "--help"}, false, "unknown option '--bogus'"},
        {{"-h"}, false, "unknown option '-h'"},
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
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(parse(c.args, c.svga, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(ParseOptions, ReadsTheInspectorsOptions) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"--inspector-png=a.png", "--inspector", "--inspector-png", "b.png"}, true, &options,
                      &error))
        << error;
    EXPECT_TRUE(options.inspector);
    EXPECT_EQ(options.inspector_png_path, "b.png");
    EXPECT_EQ(describe(options), "keys=[] png=[] trace=[] adapter=vga scale=0");
    EXPECT_FALSE(parse({"--inspector=yes"}, false, &options, &error));
    EXPECT_EQ(error, "option '--inspector' takes no value");
    EXPECT_FALSE(parse({"--inspector-png"}, false, &options, &error));
    EXPECT_EQ(error, "option '--inspector-png' needs a value");
    EXPECT_NE(full_usage("velmiran", false).find("--inspector-png FILE"), std::string::npos);
    EXPECT_NE(short_usage("velmiran-svga", true).find("[--inspector]"), std::string::npos);
}

TEST(Usage, ListsTheAdapterOnlyInTheStandardBuild) {
    EXPECT_NE(short_usage("velmiran", false).find("--adapter"), std::string::npos);
    EXPECT_EQ(short_usage("velmiran-svga", true).find("--adapter"), std::string::npos);
    EXPECT_NE(full_usage("velmiran", false).find("--adapter"), std::string::npos);
    EXPECT_EQ(full_usage("velmiran-svga", true).find("--adapter"), std::string::npos);
    EXPECT_EQ(full_usage("velmiran-svga", true).rfind("usage: velmiran-svga ", 0), 0u);
}

TEST(Usage, NamesEveryOptionInTheHelp) {
    std::string help = full_usage("velmiran", false);
    for (const char* option : {"--headless", "--keys ", "--keys-file", "--png", "--trace",
                               "--adapter", "--scale", "--fullscreen", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

} // namespace
