// The program: start-up, then the main loop over the keys until Esc.
// Built twice; VELMIRAN_SVGA selects the high-resolution graphics set-up.
#include <cstdio>

#include "furniture.h"
#include "graphics.h"
#include "platform.h"
#include "velmiran.h"

#ifdef VELMIRAN_SVGA
static const bool svga_build = true;
#else
static const bool svga_build = false;
#endif

// initgraph leaves a negative error code in the driver number when it fails.
static bool graphicsfailed(void) {
    if (nowimage.grdriv >= 0) return false;
    std::fprintf(stderr, "%s: cannot open graphics: %s\n", VELMIRAN_NAME,
                 grapherrormsg(nowimage.grdriv));
    return true;
}

static bool opengraphics(void) {
    registerbgifont(small_font);
#ifdef VELMIRAN_SVGA
    nowimage.grdriv = installuserdriver("SVGA16", nullptr);
    nowimage.grmod = 5;
    initgraph(&nowimage.grdriv, &nowimage.grmod, "");
    if (graphicsfailed()) return false;
    setusercharsize(2, 1, 2, 1);
    linsize = 22;
#else
    registerbgidriver(CGA_driver);
    registerbgidriver(EGAVGA_driver);
    nowimage.grdriv = DETECT;
    initgraph(&nowimage.grdriv, &nowimage.grmod, "");
    if (graphicsfailed()) return false;
    if (nowimage.grdriv == CGA) {
        // detection picks the two-colour high mode; the four-colour one reads better
        closegraph();
        nowimage.grmod = 1;
        initgraph(&nowimage.grdriv, &nowimage.grmod, "");
        if (graphicsfailed()) return false;
    }
    linsize = 12;
#endif
    return true;
}

// Start-up, then the main loop; returns -1 after Esc, 1 when it cannot run.
static int explore(void) {
    ManualShow = -1;
    nowimage = NOIMAGE;
    CMPLX center = {0.0, 0.0};
    CMPLX curpoint = center;
    STEP = 0.001953125;
    if (!opengraphics()) return 1;
    settextstyle(2, 0, 0);
    setgeometry(&nowimage);
    maxcol = getmaxcolor();
    ORBPNT cqhead = buildring();
    if (!cqhead) {
        closegraph();
        std::fprintf(stderr, "%s: out of memory for the orbit trail\n", VELMIRAN_NAME);
        return 1;
    }
    mainloop(cqhead, &center, &curpoint);
    closegraph();
    return -1;
}

int main(int argc, char** argv) {
    int status = platform_start(argc, argv, ProgramInfo{VELMIRAN_NAME, svga_build});
    if (status >= 0) return status;
    try {
        status = explore() & 0xFF;
    } catch (const RunEnded&) {
        status = 0;
    }
    return platform_finish(status);
}
