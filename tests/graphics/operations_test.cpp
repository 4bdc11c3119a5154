/*
 * Checks the drawing library through its public calls: a test opens a small made-up screen or the
 * 640 x 480 one, calls the drawing functions, and compares the framebuffer, the returned values or
 * the trace text with what it expects. The calls share global state, namely the open screen, the
 * colours and styles, the pending error and the driver reader, so the fixture resets the library
 * before and after a test. Styles must be set before the shapes that use them. Reading graphresult
 * clears the pending error, so the order of those reads matters too.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "font.h"
#include "graphics.h"
#include "picture.h"
#include "trace.h"

namespace {

// Collects the trace lines written while it lives.
class TraceCapture {
public:
    // open_memstream gives a stream that grows a heap buffer and reports its address and size
    // through the two pointers.
    TraceCapture() { trace_file = stream_ = open_memstream(&buffer_, &size_); }
    ~TraceCapture() {
        // The global goes first, so that no later call writes to a closed stream. The buffer is
        // freed last, because fclose still flushes into it and may move it.
        trace_file = nullptr;
        std::fclose(stream_);
        std::free(buffer_);
    }
    std::vector<std::string> lines() {
        // buffer_ and size_ are up to date only after a flush or a close.
        std::fflush(stream_);
        std::vector<std::string> out;
        std::istringstream in(std::string(buffer_, size_));
        // getline drops the newline, and the newline that ends the last line does not produce an
        // extra empty entry.
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* stream_ = nullptr;
};

// A driver reader that knows one file, TINY.BGI, in any directory.
bool read_tiny(const std::string& file, const char* path, std::string* bytes, std::string* where,
               std::string* error) {
    // The trace test expects this message word for word from grapherrormsg, so a change of wording
    // here breaks it.
    if (file != "TINY.BGI") {
        *error = file + " not found; looked in " + path;
        return false;
    }
    *bytes = "0 12 8 16\n1 12 8 4\n2 12 8 2\n";
    *where = std::string(path) + "/" + file;
    return true;
}

// Small screens from a driver file of its own: mode 0 has 16 colours, mode 1
// four and mode 2 two, all 12 x 8.
class Operations : public testing::Test {
protected:
    // The reader is set after the reset, so whatever the reset clears, the reader stays in place
    // for the test.
    void SetUp() override {
        graph_reset();
        graph_set_driver_reader(read_tiny);
    }
    void TearDown() override { graph_reset(); }
    // installuserdriver hands out a driver number, and initgraph overwrites it with a negative
    // code on failure, which is why driver is checked afterwards. A failed ASSERT leaves just this
    // helper, so the calling test carries on.
    void open_tiny(int16_t mode) {
        int16_t driver = installuserdriver("TINY", nullptr);
        initgraph(&driver, &mode, dir.c_str());
        ASSERT_GE(driver, 0) << grapherrormsg(driver);
    }
    // The driver is registered from memory first, so the empty path is enough. Mode 2 is the 640 x
    // 480 one.
    void open_vga() {
        registerbgidriver(EGAVGA_driver);
        int16_t driver = VGA, mode = 2;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(driver, VGA) << grapherrormsg(driver);
    }
    // Needs a screen to have been opened since the last reset, as graph_screen() is null until
    // then. After closegraph it still works.
    const Framebuffer& screen() { return *graph_screen(); }
    std::string dir = "/drivers";
};

TEST_F(Operations, EachCallWritesOneTraceLine) {
    std::vector<std::string> lines;
    int width;
    {
        // The inner block ends the capture before the comparisons. The lines are copied out inside
        // it, because the buffer dies with the object.
        TraceCapture trace;
        registerbgifont(small_font);
        registerbgidriver(CGA_driver);
        registerbgidriver(EGAVGA_driver);
        // DETECT is traced as 0. With both drivers registered it picks driver 9 in mode 2, so the
        // sizes read next are 639 and 479.
        int16_t driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        getmaxx();
        getmaxy();
        getmaxcolor();
        setcolor(14);
        setfillstyle(1, 0);
        setlinestyle(0, 0xFFFF, 1);
        settextstyle(2, 0, 0);
        setusercharsize(2, 1, 2, 1);
        bar(0, 0, 639, 467);
        line(0, 233, 639, 233);
        ellipse(106, 233, 45, 315, 4, 4);
        putpixel(3, 4, 15);
        getpixel(3, 4);
        getpixel(-1, 32767);
        outtextxy(0, 468, "text");
        // Quotes and the newline must come out escaped, or this call would spread over two trace
        // lines.
        outtextxy(-32768, 32767, "say \"hi\"\n");
        width = textwidth("text");
        graphresult();
        closegraph();
        // The new driver gets number 11, while a name with a path in it is refused with -4.
        // Opening 11 then fails with -3, since read_tiny knows no SVGA16.BGI, and mode keeps its
        // 5.
        int16_t user = installuserdriver("SVGA16", nullptr);
        installuserdriver("../x", nullptr);
        mode = 5;
        initgraph(&user, &mode, (dir + "/none").c_str());
        graphresult();
        grapherrormsg(-3);
        lines = trace.lines();
    }
    // Calls without a result have no arrow. initgraph shows its arguments as they were before the
    // call and, after the arrow, the driver and mode it left behind.
    const std::vector<std::string> expected = {
        "registerbgifont(small_font) -> 2",
        "registerbgidriver(CGA_driver) -> 1",
        "registerbgidriver(EGAVGA_driver) -> 9",
        "initgraph(0, 0, \"\") -> 9, 2",
        "getmaxx() -> 639",
        "getmaxy() -> 479",
        "getmaxcolor() -> 15",
        "setcolor(14)",
        "setfillstyle(1, 0)",
        "setlinestyle(0, 65535, 1)",
        "settextstyle(2, 0, 0)",
        "setusercharsize(2, 1, 2, 1)",
        "bar(0, 0, 639, 467)",
        "line(0, 233, 639, 233)",
        "ellipse(106, 233, 45, 315, 4, 4)",
        "putpixel(3, 4, 15)",
        "getpixel(3, 4) -> 15",
        "getpixel(-1, 32767) -> 0",
        "outtextxy(0, 468, \"text\")",
        "outtextxy(-32768, 32767, \"say \\\"hi\\\"\\n\")",
        "textwidth(\"text\") -> " + std::to_string(font_text_width("text", {2, 1, 2, 1})),
        "graphresult() -> 0",
        "closegraph()",
        "installuserdriver(\"SVGA16\", NULL) -> 11",
        "installuserdriver(\"../x\", NULL) -> -4",
        "initgraph(11, 5, \"" + dir + "/none\") -> -3, 5",
        "graphresult() -> -3",
        "grapherrormsg(-3) -> \"SVGA16.BGI not found; looked in " + dir + "/none\"",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(width, font_text_width("text", {2, 1, 2, 1}));
}

TEST_F(Operations, InitgraphStartsFromACleanScreenAndDefaults) {
    open_tiny(0);
    setcolor(3);
    setfillstyle(0, 5);
    setusercharsize(3, 1, 3, 1);
    bar(0, 0, 11, 7);
    putpixel(1, 1, 9);
    // Opened again without closegraph, so the colours, the character size and the pixels set above
    // would show if anything were carried over.
    open_tiny(0);
    // 96 is 12 x 8, one byte for a pixel.
    EXPECT_EQ(screen().pixels, std::vector<uint8_t>(96, 0));
    line(0, 0, 3, 0);
    bar(0, 2, 1, 3);
    // clang-format off
    EXPECT_TRUE(same_pixels({"FFFF........",
                             "............",
                             "FF..........",
                             "FF..........",
                             "............",
                             "............",
                             "............",
                             "............"},
                            screen()));
    // clang-format on
    EXPECT_EQ(textwidth("Velmiran"), font_text_width("Velmiran", {1, 1, 1, 1}));

    // The default colours follow the mode: the highest of four is 3, where the 16-colour screen
    // had 15.
    open_tiny(1);
    line(0, 0, 3, 0);
    bar(0, 2, 1, 3);
    // clang-format off
    EXPECT_TRUE(same_pixels({"3333........",
                             "............",
                             "33..........",
                             "33..........",
                             "............",
                             "............",
                             "............",
                             "............"},
                            screen()));
    // clang-format on
}

TEST_F(Operations, DrawingCallsMakeTheirShapes) {
    open_tiny(0);
    setfillstyle(1, 2);
    // The corners are given in reverse; the bar still covers columns 1 to 10 and rows 1 to 6.
    bar(10, 6, 1, 1); // an "F" in colour 2 with a blue arm and a yellow dot
    // Style 0 fills with colour 0 and ignores the 9, so the next two bars cut holes that leave the
    // letter.
    setfillstyle(0, 9);
    bar(4, 2, 11, 3);
    bar(4, 5, 11, 6);
    setfillstyle(1, 1);
    bar(4, 4, 8, 4);
    setcolor(12);
    line(11, 7, 0, 7);
    line(0, 0, 0, 7);
    putpixel(11, 0, 14);
    // Without a bounds check this would land at index 12, the start of row 1, and the next call at
    // index 35, the end of row 2.
    putpixel(12, 0, 15);
    putpixel(-1, 3, 15);
    setcolor(6);
    // Radius 1 lights just the four neighbours of (9, 2) and leaves the centre as it was.
    ellipse(9, 2, 0, 360, 1, 1);
    // clang-format off
    EXPECT_TRUE(same_pixels({"C..........E",
                             "C2222222262.",
                             "C222....6.6.",
                             "C222.....6..",
                             "C2221111122.",
                             "C222........",
                             "C222........",
                             "CCCCCCCCCCCC"},
                            screen()));
    // clang-format on
    EXPECT_EQ(getpixel(11, 0), 14);
    EXPECT_EQ(getpixel(8, 2), 6);
    EXPECT_EQ(getpixel(5, 4), 1);
    for (auto [x, y] : std::vector<std::pair<int16_t, int16_t>>{
             {-1, 0}, {0, -1}, {12, 0}, {0, 8}, {-32768, -32768}, {32767, 32767}})
        EXPECT_EQ(getpixel(x, y), 0) << x << "," << y;
}

TEST_F(Operations, ExtremeArgumentsStayOnTheScreen) {
    open_tiny(0);
    // Runs through the points where x equals y, so it enters at (0, 0) and leaves at (7, 7).
    line(-32768, -32768, 32767, 32767);
    setcolor(4);
    // On this diagonal x + y is -1, so it passes just outside the top left corner and draws
    // nothing.
    line(-32768, 32767, 32767, -32768);
    setcolor(7);
    // The rightmost point is -32768 + 32767 = -1, one column off the screen.
    ellipse(-32768, 3, -32768, 32767, 32767, -32768);
    ellipse(32767, 32767, 32767, -32768, -32768, 32767);
    putpixel(-32768, 32767, 1);
    setfillstyle(1, 5);
    // Reversed corners that reach the screen at the single pixel (11, 0). The bar after it ends at
    // column -1 and leaves no mark.
    bar(32767, -32768, 11, 0);
    bar(-32768, 7, -1, 32767);
    // clang-format off
    EXPECT_TRUE(same_pixels({"F..........5",
                             ".F..........",
                             "..F.........",
                             "...F........",
                             "....F.......",
                             ".....F......",
                             "......F.....",
                             ".......F...."},
                            screen()));
    // clang-format on
}

TEST_F(Operations, ColoursAboveTheHighestAreMaskedToTheMode) {
    // clang-format off
    const struct {
        int16_t mode;
        std::vector<std::string> art;
    } cases[] = {
        {0, {"EEEE........", "F.F.........", "..F0........", "66..........",
             "............", "............", "............", "............"}},
        {1, {"2222........", "3.3.........", "..30........", "22..........",
             "............", "............", "............", "............"}},
        {2, {"............", "1.1.........", "..10........", "............",
             "............", "............", "............", "............"}},
    };
    // clang-format on
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode);
        open_tiny(c.mode);
        EXPECT_EQ(getmaxcolor(), c.mode == 0 ? 15 : c.mode == 1 ? 3 : 1);
        setcolor(30); // 14 of sixteen colours, 2 of four, 0 of two
        line(0, 0, 3, 0);
        putpixel(0, 1, 15);
        putpixel(2, 1, -1);
        // -17 has bit 4 clear and the low four bits set, so it gives 15, 3 and 1 in the three
        // modes.
        putpixel(2, 2, -17);
        // 16 becomes 0 rather than the highest colour, so masking and clamping can be told apart.
        putpixel(3, 2, 16);
        // 22 is 10110 in binary: 6 of sixteen colours, 2 of four, 0 of two.
        setfillstyle(1, 22);
        bar(0, 3, 1, 3);
        EXPECT_TRUE(same_pixels(c.art, screen()));
    }
}

TEST_F(Operations, WhileClosedNothingIsDrawn) {
    EXPECT_EQ(graph_screen(), nullptr);
    line(0, 0, 5, 5);
    EXPECT_EQ(graphresult(), grNoInitGraph);
    open_tiny(0);
    putpixel(2, 2, 9);
    closegraph();
    // A copy, since screen() refers to the live buffer.
    std::vector<uint8_t> before = screen().pixels;
    setcolor(1);
    setfillstyle(1, 1);
    bar(0, 0, 11, 7);
    line(0, 0, 11, 7);
    ellipse(5, 5, 0, 360, 3, 3);
    putpixel(3, 3, 1);
    outtextxy(0, 0, "A");
    EXPECT_EQ(screen().pixels, before); // still there for the platform to show
    EXPECT_EQ(graphresult(), grNoInitGraph);
    // The read before this one returned the error and cleared it.
    EXPECT_EQ(graphresult(), grOk);
    // The buffer still holds 9 here, but a closed screen reads as 0.
    EXPECT_EQ(getpixel(2, 2), 0);
    EXPECT_EQ(getmaxx(), 0);
    EXPECT_EQ(getmaxy(), 0);
    EXPECT_EQ(getmaxcolor(), 0);
}

TEST_F(Operations, StyleCallsCheckTheirArguments) {
    open_tiny(0);
    const struct {
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*call)();
        int16_t code;
    } bad[] = {
        {[] { settextstyle(1, 0, 0); }, grInvalidFont},
        {[] { settextstyle(0, 0, 4); }, grInvalidFont},
        {[] { settextstyle(2, 1, 0); }, grError},
        {[] { settextstyle(2, 0, 11); }, grError},
        {[] { settextstyle(2, 0, -1); }, grError},
        {[] { setusercharsize(1, 0, 1, 1); }, grError},
        {[] { setusercharsize(1, 1, -2, 1); }, grError},
        {[] { setfillstyle(12, 1); }, grError},
        {[] { setfillstyle(-1, 1); }, grError},
        {[] { setlinestyle(5, 0, 1); }, grError},
        {[] { setlinestyle(0, 0, 2); }, grError},
    };
    // Settings unlike the defaults, so that a refused call that still changed something would show
    // in the checks after the loop.
    settextstyle(2, 0, 3);
    setfillstyle(1, 4);
    for (auto& b : bad) {
        b.call();
        // Also clears the code, so a row cannot pass on the error left by the row before.
        EXPECT_EQ(graphresult(), b.code);
    }
    EXPECT_EQ(textwidth("Fig"), font_text_width("Fig", {3, 1, 3, 1})); // unchanged
    bar(0, 0, 0, 0);
    EXPECT_EQ(getpixel(0, 0), 4);
    setlinestyle(1, 0x5555, 3); // accepted; lines stay solid and thin
    line(0, 1, 11, 1);
    EXPECT_EQ(graphresult(), grOk);
    // Unbroken in spite of the 0x5555 pattern, and the check below finds no second row in spite of
    // thickness 3.
    for (int16_t x = 0; x < 12; x++) EXPECT_EQ(getpixel(x, 1), 15);
    EXPECT_EQ(getpixel(0, 2), 0);
}

TEST_F(Operations, TextUsesTheCharacterSizeOrTheUserSize) {
    open_tiny(0);
    const char* text = "Orbit 42";
    setusercharsize(2, 1, 2, 1); // before settextstyle, as the program does
    settextstyle(2, 0, 0);
    EXPECT_EQ(textwidth(text), font_text_width(text, {2, 1, 2, 1}));
    settextstyle(2, 0, 3);
    EXPECT_EQ(textwidth(text), font_text_width(text, {3, 1, 3, 1}));
    setusercharsize(3, 2, 1, 1); // kept for when the size is 0 again
    EXPECT_EQ(textwidth(text), font_text_width(text, {3, 1, 3, 1}));
    settextstyle(2, 0, 0);
    EXPECT_EQ(textwidth(text), font_text_width(text, {3, 2, 1, 1}));
    // Guards the check above: if both ratios gave the same width, it would pass without any
    // scaling.
    EXPECT_NE(font_text_width(text, {3, 2, 1, 1}), font_text_width(text, {1, 1, 1, 1}));
}

TEST_F(Operations, OuttextxyDrawsInTheCurrentColourAndSize) {
    open_vga();
    // There is no settextstyle call here, so this also shows that the user size applies by
    // default.
    setusercharsize(2, 1, 2, 1);
    setcolor(30);
    // Starting at -3 cuts off the left columns of the first letter.
    outtextxy(-3, 5, "Fy");
    Framebuffer expected = blank_screen(640, 480);
    // 14 is 30 masked to sixteen colours, passed already masked because this call goes round the
    // public functions.
    font_draw_text(expected, -3, 5, "Fy", {2, 1, 2, 1}, 14);
    EXPECT_TRUE(same_pixels(expected, screen()));
    // Two blank screens would also match, so some text pixels must really be there.
    EXPECT_GT(std::count(screen().pixels.begin(), screen().pixels.end(), 14), 20);
}

} // namespace
