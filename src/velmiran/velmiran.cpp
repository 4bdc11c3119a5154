// The program: start-up, then the main loop over the keys until Esc.
#include <cstdio>
#include <new>

#include "furniture.h"
#include "graphics.h"
#include "platform.h"
#include "velmiran.h"

// initgraph leaves a negative error code in the driver number when it fails.
static bool graphicsfailed(const ProgramInfo& info) {
    if (nowimage.grdriv >= 0) return false;
    std::fprintf(stderr, "%s: cannot open graphics: %s\n", info.name,
                 grapherrormsg(nowimage.grdriv));
    return true;
}

static const char svga_driver[] = "SVGA16";

// The high-resolution build opens its driver file's 1024 x 768 mode with
// text at twice the size; the standard one detects the adapter.
static bool opengraphics(const ProgramInfo& info) {
    registerbgifont(small_font);
    if (info.svga_build) {
        nowimage.grdriv = installuserdriver(svga_driver, nullptr);
        nowimage.grmod = 5;
        initgraph(&nowimage.grdriv, &nowimage.grmod, "");
        if (graphicsfailed(info)) return false;
        setusercharsize(2, 1, 2, 1);
        linsize = 22;
        return true;
    }
    registerbgidriver(CGA_driver);
    registerbgidriver(EGAVGA_driver);
    nowimage.grdriv = DETECT;
    initgraph(&nowimage.grdriv, &nowimage.grmod, "");
    if (graphicsfailed(info)) return false;
    if (nowimage.grdriv == CGA) {
        // detection picks the two-colour high mode; the four-colour one reads better
        closegraph();
        nowimage.grmod = 1;
        initgraph(&nowimage.grdriv, &nowimage.grmod, "");
        if (graphicsfailed(info)) return false;
    }
    linsize = 12;
    return true;
}

// The width of the screen opengraphics will open, for the window, which opens
// before it: the driver file's mode 5 is 1024 wide, CGA's four-colour mode 320.
static int standardwidth(Adapter adapter) { return adapter == Adapter::cga ? 320 : 640; }
static int svgawidth(Adapter) { return 1024; }

CMPLX nowcenter;

// Start-up, then the main loop; returns -1 after Esc, 1 when it cannot run.
static int explore(const ProgramInfo& info) {
    ManualShow = -1;
    nowimage = NOIMAGE;
    CMPLX& center = nowcenter;
    center = {0.0, 0.0};
    CMPLX curpoint = center;
    STEP = 0.001953125;
    if (!opengraphics(info)) return 1;
    settextstyle(2, 0, 0);
    setgeometry(&nowimage);
    maxcol = getmaxcolor();
    ORBPNT cqhead = buildring();
    if (!cqhead) {
        closegraph();
        std::fprintf(stderr, "%s: out of memory for the orbit trail\n", info.name);
        return 1;
    }
    mainloop(cqhead, &center, &curpoint);
    closegraph();
    return -1;
}

int velmiran_run(int argc, char** argv, const ProgramInfo& info) {
    ProgramInfo reads = info;
    if (info.svga_build) reads.user_driver = svga_driver;
    reads.trail_colours = colors;
    reads.screen_width = info.svga_build ? svgawidth : standardwidth;
    int status;
    try {
        status = platform_start(argc, argv, reads);
    } catch (const std::bad_alloc&) {
        platform_report("out of memory");
        return 1;
    }
    if (status >= 0) return status;
    try {
        status = explore(info) & 0xFF;
    } catch (const RunEnded& end) {
        status = end.status;
    } catch (const std::bad_alloc&) {
        // under a memory limit, from the program or the inspector's threads
        platform_report("out of memory");
        status = 1;
    }
    return platform_finish(status);
}
