// --inspector-json through the programs' own door: the numbers the inspector
// shows at the end of a run, whole or absent like every output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "run.h"

namespace {

// The text of a top-level field, as the file lays them out one a line.
std::string field(const std::string& json, const std::string& name) {
    // The leading newline and two spaces tie the match to a top-level line. The same name inside a
    // nested object, which sits on its parent's line, is passed over.
    const std::string key = "\n  \"" + name + "\": ";
    const size_t at = json.find(key);
    if (at == std::string::npos) return "missing";
    const size_t start = at + key.size(), end = json.find('\n', start);
    std::string text = json.substr(start, end - start);
    // The comma belongs to the layout, not the value, and the last field has none. Both cases give
    // the same text.
    if (!text.empty() && text.back() == ',') text.pop_back();
    return text;
}

// The value of name inside an object's text: a number, true, false, null or a string.
std::string value(const std::string& object, const std::string& name) {
    // The opening quote is part of the key, so asking for "step" cannot match the end of
    // "escape_step". The first match in the text wins.
    const std::string key = "\"" + name + "\": ";
    const size_t at = object.find(key);
    if (at == std::string::npos) return "missing";
    const size_t start = at + key.size();
    // The value stops at the first comma or closing brace. A string keeps its quotes, so expected
    // kinds are written with them, and one holding a comma would be cut short.
    return object.substr(start, object.find_first_of(",}", start) - start);
}

// Runs the program headless on a key script and returns the JSON it wrote. An empty c leaves out
// --c, so the program starts from its own default. The checks are EXPECTs because gtest's ASSERTs
// cannot be used in a function that returns a value.
std::string run_json(const std::string& c, const std::string& keys,
                     const std::string& program = VELMIRAN_BIN) {
    const std::string dir = scratchdir(), path = dir + "/inspector.json";
    std::vector<std::string> args = {"--headless", "--keys", keys, "--inspector-json", path};
    if (!c.empty()) args.insert(args.end(), {"--c", c});
    const RunResult run = runprogram(program, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return readfile(path);
}

TEST(InspectorJson, NamesTheCycleAtTheRootsAndCentresOfTheBulbsAndNoneOffTheSet) {
    // at a root the parabolic p-cycle the orbit creeps to, its multiplier a
    // q-th root of unity e^(2 pi i r/q), written r/q; at a centre the
    // component's own centre
    const struct {
        const char* name;
        const char* c;
        const char* steps;
        const char* period; // null: no cycle
        const char* kind;
        const char* rotation;
        double angle; // of the multiplier, in turns
        const char* estimated;
        const char* centre; // as the title writes it, "~" unchecked; null: none
    } cases[] = {
        {"root of period 1", "0.25,0", "200000", "1", "\"parabolic\"", "\"0/1\"", 0, "true",
         nullptr},
        {"root of period 2", "-0.75,0", "200000", "1", "\"parabolic\"", "\"1/2\"", 0.5, "true",
         nullptr},
        {"root of period 4", "-1.25,0", "200000", "2", "\"parabolic\"", "\"1/2\"", 0.5, "true",
         nullptr},
        {"root of period 8", "-1.368098939,0", "200000", "4", "\"parabolic\"", "\"1/2\"", 0.5,
         "true", nullptr},
        {"root of the 1/3 bulb", "-0.125,0.649519053", "200000", "1", "\"parabolic\"", "\"1/3\"",
         1 / 3.0, "true", nullptr},
        {"root of period 3", "-1.75,0", "200000", "3", "\"parabolic\"", "\"0/1\"", 0, "true",
         nullptr},
        {"centre of period 1", "0,0", "1000", "1", "\"attracting\"", "null", 0, "false", "0 + 0i"},
        {"centre of period 2", "-1,0", "1000", "2", "\"attracting\"", "null", -1, "false",
         "-1 + 0i"},
        {"centre of period 4", "-1.3107026413368328,0", "1000", "4", "\"attracting\"", "null", -1,
         "false", "~"},
        {"centre of period 3", "-1.7548776662466927,0", "1000", "3", "\"attracting\"", "null", -1,
         "false", "~"},
        {"the rabbit", "-0.12256116687665361,0.74486176661974424", "1000", "3", "\"attracting\"",
         "null", -1, "false", "~"},
        {"Misiurewicz point i", "0,1", "1000", "2", "\"repelling\"", "null", 0.125, "false",
         nullptr},
        {"off the set", "0.5,0", "1000", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = run_json(c.c, std::string("A wait:") + c.steps);
        ASSERT_EQ(json.substr(0, 2), "{\n");
        ASSERT_EQ(json.substr(json.size() - 2), "}\n");
        const std::string cycle = field(json, "cycle"), centre = field(json, "centre");
        if (c.centre) {
            // to the last unit or so of the centre that the case's c is
            ASSERT_NE(centre, "null");
            const double re = std::stod(value(centre, "re")), im = std::stod(value(centre, "im"));
            const std::string given = c.c, given_re = given.substr(0, given.find(','));
            EXPECT_NEAR(re, std::stod(given_re), 1e-16) << centre;
            EXPECT_NEAR(im, std::stod(given.substr(given_re.size() + 1)), 1e-16) << centre;
            if (std::string(c.centre) != "~") {
                EXPECT_EQ(value(centre, "text"), "\"" + std::string(c.centre) + "\"");
            }
        } else {
            EXPECT_EQ(centre, "null");
        }
        if (!c.period) {
            EXPECT_EQ(cycle, "null");
            EXPECT_NE(field(json, "escape_step"), "null");
            continue;
        }
        EXPECT_EQ(field(json, "escape_step"), "null");
        EXPECT_EQ(value(cycle, "period"), c.period) << cycle;
        EXPECT_EQ(value(cycle, "kind"), c.kind) << cycle;
        EXPECT_EQ(value(cycle, "rotation_number"), c.rotation) << cycle;
        EXPECT_EQ(value(cycle, "estimated"), c.estimated) << cycle;
        const double re = std::stod(value(cycle, "re")), im = std::stod(value(cycle, "im"));
        const double modulus = std::stod(value(cycle, "modulus"));
        EXPECT_NEAR(std::hypot(re, im), modulus, 1e-12) << cycle;
        if (c.angle >= 0) {
            EXPECT_NEAR(std::stod(value(cycle, "angle_turns")), c.angle, 1e-6) << cycle;
        }
        // a parabolic multiplier is e^(2 pi i angle) itself
        if (std::string(c.kind) == "\"parabolic\"") {
            EXPECT_NEAR(re, std::cos(2 * M_PI * c.angle), 1e-6) << cycle;
            EXPECT_NEAR(im, std::sin(2 * M_PI * c.angle), 1e-6) << cycle;
        }
    }
}

TEST(InspectorJson, WritesCAsTheTitleDoesBesideItsExactValue) {
    const std::string c = field(run_json("-0.12256,0.74486", "s"), "c");
    EXPECT_EQ(c, "{\"re\": -0.12256, \"im\": 0.74486, \"text\": \"-0.12256 + 0.74486i\"}");
    EXPECT_EQ(field(run_json("0,0", "s"), "c"), "{\"re\": 0, \"im\": 0, \"text\": \"0 + 0i\"}");
}

TEST(InspectorJson, TellsWhereTheDoubleOrbitPartsAndEscapes) {
    // the start points whose escape steps the program's tests pin, in
    // extended precision and in plain double
    const struct {
        const char* c;
        int step, double_step;
    } cases[] = {
        {"-1.3671875,0.017578125", 742, 879}, {"-0.6328125,0.4453125", 632, 708},
        {"-0.390625,0.59375", 895, 1006},     {"-0.578125,0.453125", 1192, 1023},
        {"-0.6484375,0.3671875", 1326, 623},  {"-0.5234375,0.5", 1519, 1355},
        {"-0.0859375,0.65625", 1552, 1483},   {"0.0703125,0.6171875", 1680, 1871},
        {"-0.21875,0.765625", 2007, 1967},    {"-0.6015625,0.421875", 2402, 1553},
        {"-0.59375,0.4296875", 2538, 3249},   {"-0.203125,0.8125", 3291, 3263},
        {"0.25,0.5625", 3638, 5260},          {"-0.7109375,0.2265625", 4610, 7100},
        {"-1.2421875,0.0625", 6942, 15125},   {"-0.9375,0.2421875", 8350, 4802},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        const std::string json = run_json(c.c, "A wait:20000");
        EXPECT_EQ(field(json, "escape_step"), std::to_string(c.step));
        const std::string orbit = field(json, "double");
        EXPECT_EQ(value(orbit, "escape_step"), std::to_string(c.double_step)) << orbit;
        EXPECT_EQ(value(orbit, "parted"), "true");
        const int parts = std::stoi(value(orbit, "parted_at_step"));
        EXPECT_GT(parts, 0);
        EXPECT_LT(parts, std::min(c.step, c.double_step));
        const double by = std::stod(value(orbit, "parted_by"));
        EXPECT_GT(by, 0);
        EXPECT_LT(by, 1e-14);
        EXPECT_EQ(value(orbit, "back_on_the_same_cycle"), "false");
        EXPECT_EQ(value(orbit, "still_apart_by"), "null");
    }
    // the same orbit in both arithmetics, which never parts; one that parts
    // and comes back onto the exact cycle; one that stays a few bits away
    const struct {
        const char *c, *parted, *back, *apart;
    } settled[] = {
        {"0,0", "false", "false", "null"},
        {"-1.3107026413368328,0", "true", "true", "null"},
        {"-1.1,0.1", "true", "false", "2.220446049250313e-16"},
    };
    for (const auto& c : settled) {
        SCOPED_TRACE(c.c);
        const std::string orbit = field(run_json(c.c, "A wait:5000"), "double");
        EXPECT_EQ(value(orbit, "parted"), c.parted) << orbit;
        EXPECT_EQ(value(orbit, "back_on_the_same_cycle"), c.back) << orbit;
        EXPECT_EQ(value(orbit, "still_apart_by"), c.apart) << orbit;
        EXPECT_EQ(value(orbit, "escape_step"), "null");
    }
}

TEST(InspectorJson, GivesTheParameterPlanesViewOnEachScreensFrame) {
    // VGA: columns 0 to 639 at 155 pixels a unit, 0 at column 319, row 233;
    // the high-resolution screen has its own
    const std::string vga = field(run_json("", "s"), "plane");
    // The width runs from the first column's centre to the last's: 639 / 155 = 4.12258. The middle
    // is column 319.5 and row 233.5, half a pixel from 0 each way: 0.5 / 155 = 0.0032258, negative
    // in im because rows count downwards.
    EXPECT_EQ(vga, "{\"centre\": {\"re\": 0.0032258064516129032, \"im\": "
                   "-0.0032258064516129032}, \"width\": 4.122580645161291}");
    const std::string svga = field(run_json("", "s", VELMIRAN_SVGA_BIN), "plane");
    EXPECT_NE(svga, vga);
    // The inequality above would also hold for "missing"; here std::stod would throw on it.
    EXPECT_GT(std::stod(value(svga, "width")), 3);
}

TEST(InspectorJson, ZoomsThePlaneFromTheScreensFrameByTheTokenAndTheOption) {
    // VGA's frame is 639 / 155 wide; each step of zoom:N a square root of 2
    const double frame = 639.0 / 155;
    const struct {
        const char* keys;
        double width;
    } cases[] = {
        {"zoom:4 s", frame / 4},
        {"zoom:-2 s", frame * 2},
        {"s zoom:4 zoom:2 s", frame / 2},
        {"zoom:4 zoom:0 s", frame},
        {"zoom:-200 s", frame * 2 * std::sqrt(2)}, // no further out than the whole set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string plane = field(run_json("", c.keys), "plane");
        EXPECT_NEAR(std::stod(value(plane, "width")), c.width, 1e-12 * c.width) << plane;
    }
    // the option is the token first, after --c
    const std::string dir = scratchdir(), path = dir + "/zoomed.json";
    const RunResult run =
        runprogram(VELMIRAN_BIN, {"--headless", "--c", "-0.125,0.649519053", "--inspector-zoom",
                                  "6", "--keys", "A wait:10", "--inspector-json", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(field(readfile(path), "plane"),
              field(run_json("-0.125,0.649519053", "zoom:6 A wait:10"), "plane"));
    EXPECT_NE(field(readfile(path), "plane"),
              field(run_json("-0.125,0.649519053", "A wait:10"), "plane"));
}

TEST(InspectorJson, TheCentreTokenMovesCToTheCentreOfItsComponentAsATypedC) {
    const struct {
        const char* c;
        const char* centre; // c afterwards, as the title writes it; null: c stays
    } cases[] = {
        {"-1.1,0.1", "-1 + 0i"}, {"-0.3,0.2", "0 + 0i"}, {"-0.1,0.8", "-0.1225611668766536"},
        {"0.5,0", nullptr},   // off the set: no cycle, no centre
        {"-0.75,0", nullptr}, // a root: the cycle is parabolic, no component's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        const std::string dir = scratchdir(), json = dir + "/i.json", trace = dir + "/t.txt";
        const RunResult run = runprogram(
            VELMIRAN_BIN, {"--headless", "--c", c.c, "--keys", "A wait:3000 centre wait:10",
                           "--inspector-json", json, "--trace", trace});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string at = value(field(readfile(json), "c"), "text"), calls = readfile(trace);
        const size_t first = calls.find("set_c("), second = calls.find("set_c(", first + 1);
        if (!c.centre) {
            EXPECT_EQ(second, std::string::npos) << calls.substr(second);
            continue;
        }
        EXPECT_EQ(at.substr(1, std::string(c.centre).size()), c.centre) << at;
        ASSERT_NE(second, std::string::npos);
        // the trace line of a typed c, the orbit restarted there
        const std::string line = calls.substr(second, calls.find('\n', second) - second);
        std::string re = value(field(readfile(json), "c"), "re");
        EXPECT_EQ(line.substr(0, 6 + re.size() + 2), "set_c(" + re + ", ") << line;
        EXPECT_EQ(field(readfile(json), "step"), "10");
    }
}

TEST(InspectorJson, IsTheSameBesideTheInspectorsPicture) {
    // beside --inspector-png the numbers come from its inspector, fed once
    const std::string dir = scratchdir();
    // The JSON path has to stay last, since the second run's list is a copy with only its back()
    // replaced.
    const std::vector<std::string> args = {
        "--headless",       "--c",         "-1.3671875,0.017578125",
        "--keys",           "A wait:1000", "--inspector-json",
        dir + "/alone.json"};
    std::vector<std::string> beside = args;
    beside.back() = dir + "/beside.json";
    beside.insert(beside.end(), {"--inspector-png", dir + "/inspector.png"});
    ASSERT_EQ(runprogram(VELMIRAN_BIN, args).status, 0);
    ASSERT_EQ(runprogram(VELMIRAN_BIN, beside).status, 0);
    EXPECT_TRUE(fileexists(dir + "/inspector.png"));
    EXPECT_EQ(readfile(dir + "/beside.json"), readfile(dir + "/alone.json"));
    // Two equal files could be wrong alike, so the step is also held to the one the table above
    // gives for this c.
    EXPECT_EQ(field(readfile(dir + "/alone.json"), "escape_step"), "742");
}

// Status 1 is for a file that cannot be written, 2 for a command line that is refused. The missing
// directory fails on opening, while /dev/full opens and fails only once data is written.
TEST(InspectorJson, IsWholeOrAbsent) {
    const std::string dir = scratchdir();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--inspector-json", dir + "/no/i.json"},
         1,
         "velmiran: cannot write " + dir + "/no/i.json: No such file or directory\n"},
        {{"--inspector-json", ""}, 2, "velmiran: option '--inspector-json' needs a file name\n"},
        {{"--inspector-json", "/dev/full"},
         1,
         "velmiran: cannot write /dev/full: No space left on device\n"},
        {{"--inspector-json", dir + "/same", "--inspector-png", dir + "/same"}, 2, "velmiran: "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--keys", "s s"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = runprogram(VELMIRAN_BIN, args);
        EXPECT_EQ(run.status, c.status) << c.args[1] << ": " << run.err;
        // Only the start of the message is compared, so the last case asks for no more than the
        // program's name.
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << c.args[1];
        // Two outputs naming one file are refused before either creates it.
        EXPECT_FALSE(fileexists(dir + "/same"));
    }
    // standard output, as for every output
    const RunResult run =
        runprogram(VELMIRAN_BIN, {"--headless", "--keys", "s", "--inspector-json", "-"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(field(run.out, "step"), "1");
}

} // namespace
