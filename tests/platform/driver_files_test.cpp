// The driver files the platform finds and reads for the graphics layer.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_files.h"
#include "driver_fixture.h"
#include "graphics.h"

namespace {

// Works in another directory while it lives.
class InDirectory {
public:
    // The old directory has to be read before the change. A constructor cannot use the ASSERT
    // macros, which return from the function, so failures here are recorded and the test goes on.
    explicit InDirectory(const std::string& dir) {
        EXPECT_NE(getcwd(previous_, sizeof previous_), nullptr);
        EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    }
    // Runs when the test body ends, before TearDown removes the directory the test may be standing
    // in. The working directory belongs to the whole process, so later tests would otherwise
    // inherit it.
    ~InDirectory() { EXPECT_EQ(chdir(previous_), 0); }

private:
    // An absolute path, as getcwd gives it, so the way back does not depend on where the test
    // went.
    char previous_[PATH_MAX] = {};
};

// A fresh directory for driver files, removed afterwards.
class DriverFiles : public Drivers {
protected:
    void SetUp() override {
        Drivers::SetUp();
        // Empties the list of driver directories, which belongs to no object and would otherwise
        // carry over from an earlier test.
        driver_files_use({});
        std::string pattern = (std::filesystem::temp_directory_path() / "drivers-XXXXXX").string();
        // mkdtemp overwrites the X's in place, which is why it gets the string's own buffer and
        // dir is set afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Drivers::TearDown();
    }
    // Puts a driver file in a subdirectory of dir and returns its path. Binary mode keeps "\r\n"
    // and NUL bytes as given, and the temporary stream closes at the end of its statement, so the
    // text is on disk before a driver is opened. Writing the same name again replaces the file,
    // which the table tests rely on.
    std::string write(const std::string& subdir, const std::string& text,
                      const std::string& name = "SVGA16.BGI") {
        std::filesystem::create_directories(dir + "/" + subdir);
        std::string path = dir + "/" + subdir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Registers the driver by name at every call, then opens it. Doing so repeatedly is harmless
    // to the tests' expectations: the number stays 11 throughout the loop over good modes.
    Opened open_svga(int16_t mode, const std::string& path) {
        return open(installuserdriver("SVGA16", nullptr), mode, path.c_str());
    }
    std::string dir;
};

TEST_F(DriverFiles, AGoodFileGivesItsModes) {
    // One file with the variations the format allows: whole-line and trailing comments, blank
    // lines, tabs between fields, a "\r\n" ending, modes in no order and a last line without a
    // newline. Modes 0 and 255 and sizes 1 and 4096 are the ends of their ranges.
    write("a", "# a test driver\n"
               "\n"
               "0 320 200 16   # low\r\n"
               "   \t\n"
               "7\t800 600 4\n"
               "255 1 4096 2\n"
               "3 4096 1 16");
    // The colour count picks the palette: 16 gives the full PC palette, 4 a palette of four
    // entries and 2 just black and white.
    const struct {
        int16_t mode;
        int width, height;
        std::vector<uint32_t> palette;
    } cases[] = {
        {0, 320, 200, pc_palette},
        {7, 800, 600, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
        {255, 1, 4096, {0x000000, 0xFFFFFF}},
        {3, 4096, 1, pc_palette},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Opened o = open_svga(c.mode, dir + "/a");
        ASSERT_EQ(o.result, grOk) << o.message;
        EXPECT_EQ(o.driver, 11);
        EXPECT_EQ(o.mode, c.mode);
        const Framebuffer* fb = graph_screen();
        EXPECT_EQ(fb->width, c.width);
        EXPECT_EQ(fb->height, c.height);
        EXPECT_EQ(palette_of(*fb), c.palette);
    }
}

TEST_F(DriverFiles, TheShippedDriverHasMode5At1024By768) {
    driver_files_use({VELMIRAN_DATA_DIR});
    // The given path has no driver, so the search falls through to the data directory.
    Opened o = open_svga(5, "/nonexistent");
    ASSERT_EQ(o.result, grOk) << o.message;
    EXPECT_EQ(o.driver, 11);
    EXPECT_EQ(o.mode, 5);
    // The largest coordinates and colour are one less than the counts: 1024 by 768 in 16 colours
    // gives 1023, 767 and 15.
    EXPECT_EQ(getmaxx(), 1023);
    EXPECT_EQ(getmaxy(), 767);
    EXPECT_EQ(getmaxcolor(), 15);
    EXPECT_EQ(palette_of(*graph_screen()), pc_palette);
}

TEST_F(DriverFiles, MalformedFilesNameTheLineAndTheFault) {
    const struct {
        std::string text;
        int line;
        const char* fault;
    } cases[] = {
        {"0 640 480\n", 1, "expected: mode width height colours"},
        {"# modes\n5 1024 768 16\n6 800 six 16\n", 3, "expected: mode width height colours"},
        {"0 640 480 16 9\n", 1, "expected: mode width height colours"},
        {"\n\n-1 640 480 16\n", 3, "expected: mode width height colours"},
        {"0 640 480 16x\n", 1, "expected: mode width height colours"},
        {"0x10 640 480 16\n", 1, "expected: mode width height colours"},
        {"0 +640 480 16\n", 1, "expected: mode width height colours"},
        {"0,640,480,16\n", 1, "expected: mode width height colours"},
        {"mode width height colours\n", 1, "expected: mode width height colours"},
        {std::string("0 640 480 1\0"
                     "6\n",
                     14),
         1, "expected: mode width height colours"},
        {"256 640 480 16\n", 1, "mode 256 is not in 0..255"},
        {"99999999999999 640 480 16\n", 1, "mode 99999999999999 is not in 0..255"},
        {"1 2 3 16\n0 0 480 16\n", 2, "width 0 is not in 1..4096"},
        {"0 4097 480 16\n", 1, "width 4097 is not in 1..4096"},
        {"0 640 0 16\n", 1, "height 0 is not in 1..4096"},
        {"0 640 4097 16\n", 1, "height 4097 is not in 1..4096"},
        {"0 640 480 8\n", 1, "colours 8 is not 2, 4 or 16"},
        {"0 640 480 256\n", 1, "colours 256 is not 2, 4 or 16"},
        {"1 640 480 16\n2 320 200 4\n# again\n1 320 200 4\n", 4,
         "mode 1 given twice (first on line 1)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = write("m", c.text);
        Opened o = open_svga(2, dir + "/m");
        EXPECT_EQ(o.driver, grInvalidDriver);
        EXPECT_EQ(o.mode, 2);
        EXPECT_EQ(o.result, grInvalidDriver);
        EXPECT_EQ(o.message, path + " line " + std::to_string(c.line) + ": " + c.fault);
        // No opening in this test succeeds, so there is no earlier picture to keep.
        EXPECT_EQ(graph_screen(), nullptr);
    }
}

TEST_F(DriverFiles, EmptyOrOverlongFilesAreMalformed) {
    // The tail "\n2 640 480 16\n" is 14 bytes, so the two long files come to 65536 and 65537
    // bytes, on either side of the limit. A null fault marks a file that must open.
    const struct {
        std::string text;
        const char* fault;
    } cases[] = {
        {"", "no modes"},
        {"# nothing but comments\n\n", "no modes"},
        {std::string(65536 - 14, '#') + "\n2 640 480 16\n", nullptr}, // 65536 bytes exactly
        {std::string(65536 - 13, '#') + "\n2 640 480 16\n", "longer than 65536 bytes"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        std::string path = write("e", c.text);
        Opened o = open_svga(2, dir + "/e");
        if (!c.fault) {
            EXPECT_EQ(o.result, grOk) << o.message;
            continue;
        }
        EXPECT_EQ(o.driver, grInvalidDriver);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the path.
        EXPECT_EQ(o.message.rfind(path + ": ", 0), 0u) << o.message;
        EXPECT_NE(o.message.find(c.fault), std::string::npos) << o.message;
    }
}

TEST_F(DriverFiles, AnAbsentModeIsAnInvalidMode) {
    std::string path = write("n", "4 1024 768 16\n0 320 200 2\n");
    Opened o = open_svga(5, dir + "/n");
    EXPECT_EQ(o.driver, grInvalidMode);
    EXPECT_EQ(o.mode, 5);
    EXPECT_EQ(o.result, grInvalidMode);
    // The modes are listed in the order of the file, 4 before 0, not sorted.
    EXPECT_EQ(o.message, path + " has no mode 5 (its modes: 4 0)");
}

TEST_F(DriverFiles, TheFileIsSoughtInThePathThenTheDriverDirectories) {
    // Every file has its own width, so getmaxx, one less than the width, tells which was read: 99
    // for given, 199 for first, 299 for second, 399 for its OTHER.BGI and 499 for the current
    // directory.
    write("given", "1 100 50 16\n");
    write("first", "1 200 50 16\n");
    write("second", "1 300 50 16\n");
    write("second", "1 400 50 16\n", "OTHER.BGI");
    write("cwd", "1 500 50 16\n");
    write("cwd", "1 600 50 16\n", "OTHER.BGI");
    InDirectory cwd(dir + "/cwd");

    driver_files_use({dir + "/first", dir + "/second"});
    EXPECT_EQ(open_svga(1, dir + "/given").result, grOk);
    EXPECT_EQ(getmaxx(), 99);
    EXPECT_EQ(open_svga(1, dir + "/given/").result, grOk);
    EXPECT_EQ(getmaxx(), 99);
    EXPECT_EQ(open_svga(1, "").result, grOk); // the current directory
    EXPECT_EQ(getmaxx(), 499);
    // This path does not exist, so the driver directories are tried in order and first wins with
    // 199.
    EXPECT_EQ(open_svga(1, dir + "/elsewhere").result, grOk);
    EXPECT_EQ(getmaxx(), 199);
    // A missing directory is passed over, and with second now ahead of first the answer changes to
    // 299.
    driver_files_use({dir + "/nothing", dir + "/second", dir + "/first"});
    EXPECT_EQ(open_svga(1, dir + "/elsewhere").result, grOk);
    EXPECT_EQ(getmaxx(), 299);
    // the name as given, upper-cased: other.bgi is never looked for
    EXPECT_EQ(open(installuserdriver("other", nullptr), 1, "/nonexistent").result, grOk);
    EXPECT_EQ(getmaxx(), 399);
    // a path given means the current directory is not searched
    driver_files_use({});
    Opened o = open_svga(1, dir + "/elsewhere");
    // The current directory still holds an SVGA16.BGI, so finding nothing shows that it was left
    // out.
    EXPECT_EQ(o.result, grFileNotFound);
}

TEST_F(DriverFiles, AMissingFileListsWhereItWasSought) {
    driver_files_use({dir + "/one", "/nonexistent/two"});
    Opened o = open_svga(5, dir + "/given");
    EXPECT_EQ(o.driver, grFileNotFound);
    EXPECT_EQ(o.mode, 5);
    EXPECT_EQ(o.result, grFileNotFound);
    EXPECT_EQ(o.message, "SVGA16.BGI not found; looked in " + dir + "/given, " + dir +
                             "/one, /nonexistent/two");
    driver_files_use({});
    // Nothing was written in this test, so dir has no driver file and the search here must fail.
    InDirectory empty(dir);
    o = open_svga(5, "");
    EXPECT_EQ(o.message, "SVGA16.BGI not found; looked in the current directory");
}

TEST_F(DriverFiles, AnUnreadableFileIsNotFound) {
    std::filesystem::create_directories(dir + "/d/SVGA16.BGI"); // a directory cannot be read
    // A good file further along the search, which must not be used: an entry with the right name
    // ends the search even when it cannot be read.
    write("later", "5 1024 768 16\n");
    driver_files_use({dir + "/later"});
    Opened o = open_svga(5, dir + "/d");
    EXPECT_EQ(o.driver, grFileNotFound);
    EXPECT_EQ(o.message, "cannot read " + dir + "/d/SVGA16.BGI: not a regular file");
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a loader
// that simply opened the file would hang the test.
TEST_F(DriverFiles, AFifoInTheDriversPlaceIsRefusedWithoutWaiting) {
    std::filesystem::create_directories(dir + "/p");
    ASSERT_EQ(mkfifo((dir + "/p/SVGA16.BGI").c_str(), 0600), 0);
    Opened o = open_svga(5, dir + "/p");
    EXPECT_EQ(o.driver, grFileNotFound);
    EXPECT_EQ(o.message, "cannot read " + dir + "/p/SVGA16.BGI: not a regular file");
}

TEST_F(DriverFiles, AFailedOpeningKeepsThePreviousPicture) {
    write("g", "0 8 4 16\n");
    ASSERT_EQ(open_svga(0, dir + "/g").result, grOk);
    putpixel(2, 1, 9);
    closegraph();
    // The file has mode 0 alone, so this opening fails after the file has been read.
    EXPECT_EQ(open_svga(3, dir + "/g").result, grInvalidMode);
    const Framebuffer* fb = graph_screen();
    ASSERT_NE(fb, nullptr);
    // Pixels lie row by row at the screen's width of 8, so x 2, y 1 is index 10. The framebuffer
    // still holds the 9, while getpixel gives 0 because closegraph has ended graphics.
    EXPECT_EQ(fb->pixels[1 * 8 + 2], 9);
    EXPECT_EQ(getpixel(2, 1), 0); // graphics is closed
    ASSERT_EQ(open_svga(0, dir + "/g").result, grOk);
    // A successful opening starts from a blank screen, 8 times 4 pixels of zero, and the old 9 is
    // gone.
    EXPECT_EQ(graph_screen()->pixels, std::vector<uint8_t>(32, 0));
}

} // namespace
