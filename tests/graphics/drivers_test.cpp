/*
 * Drives the graphics layer through its public calls: registering drivers and fonts, detecting an
 * adapter, opening modes and installing user drivers. Screens are opened by the fixture's open,
 * which passes initgraph its own copies of driver and mode and hands back what the call left in
 * them, with graphresult's code and its message. The layer's state is global, so the order inside
 * a test counts: registrations, adapter and reader must be set before the open they affect. User
 * drivers get their modes as text from a reader callback, here one that answers from a string in
 * memory.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_fixture.h"
#include "graphics.h"

namespace {

TEST_F(Drivers, RegistrationReturnsTheDriverAndFontNumbers) {
    // One driver serves both EGA and VGA and reports the VGA number, 9. Failures return the error
    // code itself, which graphresult then repeats.
    EXPECT_EQ(registerbgidriver(CGA_driver), 1);
    EXPECT_EQ(registerbgidriver(EGAVGA_driver), 9);
    EXPECT_EQ(registerbgifont(small_font), 2);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(registerbgidriver(BgiDriver{5, "EGAMONO_driver"}), grInvalidDriver);
    EXPECT_EQ(graphresult(), grInvalidDriver);
    EXPECT_EQ(registerbgifont(BgiFont{1, "triplex_font"}), grInvalidFontNum);
    EXPECT_EQ(graphresult(), grInvalidFontNum);
}

TEST_F(Drivers, DetectionFindsTheAdapterAndItsBestMode) {
    const struct {
        Adapter adapter;
        int16_t driver, mode;
        int width, height, colours;
    } cases[] = {
        {Adapter::vga, 9, 2, 640, 480, 16},
        {Adapter::ega, 3, 1, 640, 350, 16},
        {Adapter::cga, 1, 4, 640, 200, 2},
    };
    register_both();
    for (auto& c : cases) {
        SCOPED_TRACE(c.driver);
        graph_set_adapter(c.adapter);
        // Mode 7 is the answer in none of the cases, so a match shows that detection picks the
        // mode itself and writes it back.
        Opened o = open(DETECT, 7);
        EXPECT_EQ(o.result, grOk) << o.message;
        EXPECT_EQ(o.driver, c.driver);
        EXPECT_EQ(o.mode, c.mode);
        const Framebuffer* fb = graph_screen();
        ASSERT_NE(fb, nullptr);
        EXPECT_EQ(fb->width, c.width);
        EXPECT_EQ(fb->height, c.height);
        EXPECT_EQ(fb->colours, c.colours);
        closegraph();
    }
}

TEST_F(Drivers, UnregisteredDriversFailAsIfTheirFileWereMissing) {
    const struct {
        bool cga, egavga;
        Adapter adapter;
        int16_t driver, mode;
        const char* file;
    } cases[] = {
        {false, false, Adapter::vga, DETECT, 0, "EGAVGA.BGI"},
        {true, false, Adapter::vga, DETECT, 0, "EGAVGA.BGI"},
        {true, false, Adapter::ega, DETECT, 0, "EGAVGA.BGI"},
        {false, true, Adapter::cga, DETECT, 0, "CGA.BGI"},
        {false, true, Adapter::vga, CGA, 1, "CGA.BGI"},
        {true, false, Adapter::vga, VGA, 2, "EGAVGA.BGI"},
        {true, false, Adapter::vga, EGA, 0, "EGAVGA.BGI"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Registrations outlive an open: without the reset, CGA registered for the second case
        // would still be there in the fourth, which expects CGA.BGI to be missing.
        graph_reset();
        if (c.cga) registerbgidriver(CGA_driver);
        if (c.egavga) registerbgidriver(EGAVGA_driver);
        graph_set_adapter(c.adapter);
        Opened o = open(c.driver, c.mode);
        // A failed open puts the error code in the caller's driver variable but leaves the mode as
        // it was passed.
        EXPECT_EQ(o.driver, grFileNotFound);
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.result, grFileNotFound);
        EXPECT_NE(o.message.find(c.file), std::string::npos) << o.message;
        EXPECT_EQ(graph_screen(), nullptr);
        EXPECT_EQ(getmaxx(), 0);
    }
}

TEST_F(Drivers, BuiltInModesAndTheirPalettes) {
    const std::vector<uint32_t> mono = {0x000000, 0xFFFFFF};
    // In CGA modes 0 and 1 the colours after black are the bright entries 10, 12, 14 and 11, 13,
    // 15 of pc_palette; modes 2 and 3 take the dim ones, 2, 4, 6 and 3, 5, 7.
    const struct {
        int16_t driver, mode;
        int width, height;
        std::vector<uint32_t> palette;
    } cases[] = {
        {CGA, 0, 320, 200, {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}},
        {CGA, 1, 320, 200, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
        {CGA, 2, 320, 200, {0x000000, 0x00AA00, 0xAA0000, 0xAA5500}},
        {CGA, 3, 320, 200, {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},
        {CGA, 4, 640, 200, mono},
        {EGA, 0, 640, 200, pc_palette},
        {EGA, 1, 640, 350, pc_palette},
        {VGA, 0, 640, 200, pc_palette},
        {VGA, 1, 640, 350, pc_palette},
        {VGA, 2, 640, 480, pc_palette},
    };
    register_both();
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.driver << " mode " << c.mode);
        Opened o = open(c.driver, c.mode);
        ASSERT_EQ(o.result, grOk) << o.message;
        EXPECT_EQ(o.driver, c.driver);
        EXPECT_EQ(o.mode, c.mode);
        const Framebuffer* fb = graph_screen();
        EXPECT_EQ(fb->width, c.width);
        EXPECT_EQ(fb->height, c.height);
        EXPECT_EQ(palette_of(*fb), c.palette);
        // Colours and coordinates count from 0, so a palette of 4 gives 3 and a width of 320 gives
        // 319.
        EXPECT_EQ(getmaxcolor(), static_cast<int16_t>(c.palette.size() - 1));
        EXPECT_EQ(getmaxx(), c.width - 1);
        EXPECT_EQ(getmaxy(), c.height - 1);
    }
}

TEST_F(Drivers, ModesAndDriversThatDoNotExist) {
    const struct {
        int16_t driver, mode, code;
        const char* says;
    } cases[] = {
        {CGA, 5, grInvalidMode, "no mode 5"},         {CGA, -1, grInvalidMode, "no mode -1"},
        {EGA, 2, grInvalidMode, "no mode 2"},         {VGA, 3, grInvalidMode, "no mode 3"},
        {2, 0, grInvalidDriver, "driver number 2"},   {10, 0, grInvalidDriver, "driver number 10"},
        {11, 0, grInvalidDriver, "driver number 11"}, // no user driver installed
        {-4, 0, grInvalidDriver, "driver number -4"},
    };
    register_both();
    for (auto& c : cases) {
        SCOPED_TRACE(c.says);
        Opened o = open(c.driver, c.mode);
        // The code has replaced the number asked for in the caller's variable, so the message is
        // what still names the wrong mode or driver.
        EXPECT_EQ(o.driver, c.code);
        EXPECT_EQ(o.result, c.code);
        EXPECT_NE(o.message.find(c.says), std::string::npos) << o.message;
    }
}

// ---- user drivers ----

TEST_F(Drivers, UserDriversAreNumberedFromElevenByName) {
    // A number belongs to the name's first installation: repeating SVGA16 in either case gives 11
    // again and uses up nothing, so the third new name gets 13. That name has eight characters,
    // the longest allowed.
    EXPECT_EQ(installuserdriver("SVGA16", nullptr), 11);
    EXPECT_EQ(installuserdriver("VESA", nullptr), 12);
    EXPECT_EQ(installuserdriver("SVGA16", nullptr), 11);
    EXPECT_EQ(installuserdriver("svga16", nullptr), 11); // DOS names know no case
    EXPECT_EQ(installuserdriver("A1234567", nullptr), 13);
    EXPECT_EQ(graphresult(), grOk);
}

TEST_F(Drivers, UserDriverNamesAreShortDosNames) {
    // The name becomes the stem of a file name, as in SVGA16.BGI, so separators, dots, blanks and
    // bytes beyond ASCII are refused, and so is a ninth character.
    for (const char* name : {"", "NINECHARS", "../SVGA16", "A.B", "A B", "a/b", "/tmp", "\xC4X",
                             "SVGA16.BGI", "-", "A\tB"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(installuserdriver(name, nullptr), grInvalidDriver);
        EXPECT_EQ(graphresult(), grInvalidDriver);
        EXPECT_NE(std::string(grapherrormsg(grInvalidDriver)).find("1 to 8 letters or digits"),
                  std::string::npos);
    }
    EXPECT_EQ(installuserdriver("OK", nullptr), 11); // the failures took no number
}

TEST_F(Drivers, AtMostTenUserDrivers) {
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(installuserdriver(("D" + std::to_string(i)).c_str(), nullptr), 11 + i);
    // D0 to D9 have taken 11 to 20. A full table refuses new names but still finds old ones, so D3
    // gives 11 + 3 = 14.
    EXPECT_EQ(installuserdriver("ELEVENTH", nullptr), grError);
    EXPECT_EQ(installuserdriver("D3", nullptr), 14);
}

// The layer reads no files: a driver's bytes come from the reader.
const char* reader_text = nullptr;

bool read_from_memory(const std::string& file, const char* path, std::string* bytes,
                      std::string* where, std::string* error) {
    // A reader that fails fills only the error text, which becomes the layer's message; one that
    // succeeds fills the bytes and the place that parse errors quote.
    if (!reader_text) {
        *error = "no " + file + " in " + path;
        return false;
    }
    *bytes = reader_text;
    *where = std::string(path) + "/" + file;
    return true;
}

TEST_F(Drivers, UserDriversComeFromTheReadersBytes) {
    Opened o = open(installuserdriver("SVGA16", nullptr), 5, "here");
    EXPECT_EQ(o.result, grFileNotFound);
    EXPECT_EQ(o.message, "SVGA16.BGI not found; no driver files can be read");

    graph_set_driver_reader(read_from_memory);
    reader_text = "5 64 48 16\n";
    // The line reads mode, width, height, colours. Installing the name again keeps its number, and
    // the next open asks the reader afresh, which is how the changed texts below take effect.
    o = open(installuserdriver("SVGA16", nullptr), 5, "here");
    ASSERT_EQ(o.result, grOk) << o.message;
    EXPECT_EQ(getmaxx(), 63);
    EXPECT_EQ(getmaxy(), 47);

    reader_text = "5 64 48 3\n";
    o = open(installuserdriver("SVGA16", nullptr), 5, "here");
    EXPECT_EQ(o.result, grInvalidDriver);
    EXPECT_EQ(o.message, "here/SVGA16.BGI line 1: colours 3 is not 2, 4 or 16");

    reader_text = nullptr;
    o = open(installuserdriver("SVGA16", nullptr), 5, "there");
    EXPECT_EQ(o.result, grFileNotFound);
    EXPECT_EQ(o.message, "no SVGA16.BGI in there");
    graph_reset(); // forgets the reader
    // reader_text is still null, so a reader left in place would answer "no SVGA16.BGI in here";
    // the other message shows that it is gone.
    o = open(installuserdriver("SVGA16", nullptr), 5, "here");
    EXPECT_EQ(o.message, "SVGA16.BGI not found; no driver files can be read");
}

} // namespace
