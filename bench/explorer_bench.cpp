// The inner operations of the explorer, and the floor a step is measured
// against: the same pixels written into a plain array with no layers at all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "furniture.h"
#include "graphics.h"
#include "keys.h"
#include "platform.h"
#include "velmiran.h"

namespace {

struct StartPoint {
    const char* name;
    CMPLX c;
};
const StartPoint points[] = {
    {"converging", {-0.5, 0.25}},
    {"spiral", {-0.1875, 0.09375}},
    {"chaotic", {-1.9921875, 0.0}},
};

// Runs a whole program headless, as its main does, with keys as its script.
void runprogram(bool svga, const char* keys) {
    const char* argv[] = {"velmiran_bench", "--headless", "--keys", keys, nullptr};
    velmiran_run(4, const_cast<char**>(argv), ProgramInfo{"velmiran_bench", svga});
}

// What to run inside the program, once its start-up has drawn the screen.
std::function<void()> inside;

// The first frame of a run comes at its first key call, with start-up done:
// there the body runs, then the run ends.
void runinside(const Framebuffer&, double) {
    if (!inside) return; // the body's own key calls
    std::function<void()> body = std::move(inside);
    inside = nullptr;
    body();
    throw RunEnded{};
}

// Runs body on the screen of a build (false: 640 x 480, true: 1024 x 768) as
// the program itself opened it, with a key source that never runs out.
void inbuild(bool svga, std::function<void()> body) {
    inside = std::move(body);
    platform_on_frame(runinside);
    runprogram(svga, "wait:1000000000");
    platform_on_frame(nullptr);
}

struct Orbit {
    ORBPNT cqhead = buildring();
    CMPLX center, curpoint;
    explicit Orbit(CMPLX c) : center(c), curpoint(c) { restart(cqhead, &curpoint, &center); }
    // One pass of automatic mode: the poll, the step, the trail and the counter.
    void step() {
        keystruck();
        if (onestep(&curpoint, &center, &nowimage, cqhead)) restart(cqhead, &curpoint, &center);
        cqhead = cqhead->next;
        draworbit(&nowimage, cqhead);
    }
};

// The keys that move c from 0 to each start point (the step is 2^-9) and
// switch to automatic mode.
const char* const startkeys[] = {
    "Home*8 PgUp*4 A wait:1000000000",
    "Home*3 PgUp Up*16 A wait:1000000000",
    "Home*31 Left*28 A wait:1000000000",
};

benchmark::State* timed = nullptr;
int warmup = 0;

// Headless every pass of automatic mode polls once, and each poll is a frame:
// the timed loop advances one pass a frame.
void timepass(const Framebuffer&, double) {
    if (ManualShow != 0 || warmup-- > 0) return;
    if (!timed->KeepRunning()) throw RunEnded{};
}

// One pass of automatic mode as the program runs it: the poll, the key
// dispatch, the step, the trail and the counter.
void BM_Step(benchmark::State& state) {
    timed = &state;
    warmup = 1000; // past the start
    platform_on_frame(timepass);
    runprogram(state.range(1) != 0, startkeys[state.range(0)]);
    platform_on_frame(nullptr);
    state.SetLabel(points[state.range(0)].name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Step)->ArgsProduct({{0, 1, 2}, {0, 1}});

// What one step of an orbit writes, recorded from the real program. Kept
// compact and contiguous, so replaying them reads from the nearest caches:
// the floor is the cost of the pixels, not of fetching a replay log.
struct StepPixels {
    struct Segment {
        int16_t x1, y1, x2, y2;
        uint8_t colour;
    };
    Segment segments[TRAIL_LENGTH];
    int segment_count = 0;
    char counter[sizeof string];
};
constexpr size_t recorded_steps = 1024; // a power of two; the counter's last digits all vary

std::vector<StepPixels> recordsteps(CMPLX c) {
    Orbit orbit(c);
    for (int n = 0; n < 1000; n++) orbit.step();
    std::vector<StepPixels> steps(recorded_steps);
    for (StepPixels& s : steps) {
        orbit.step();
        ORBPNT p = orbit.cqhead->next;
        for (int age = 0; age < TRAIL_LENGTH; age++, p = p->next)
            if (p->ok)
                s.segments[s.segment_count++] = {p->x1, p->y1, p->x2, p->y2, uint8_t(colors[age])};
        std::snprintf(s.counter, sizeof s.counter, "%s", string);
    }
    return steps;
}

// Each character's pixels as offsets from its pen position, taken from the
// real text so the floor writes exactly the program's strokes.
struct Glyphs {
    std::vector<ptrdiff_t> offsets[128];
    int advance[128] = {};
};

Glyphs recordglyphs() {
    Glyphs g;
    const Framebuffer* fb = graph_screen();
    for (int c = 32; c < 127; c++) {
        char text[2] = {char(c), 0};
        setfillstyle(1, 0);
        bar(0, 0, 60, 40);
        setcolor(15);
        outtextxy(10, 10, text);
        for (int y = 0; y <= 40; y++)
            for (int x = 0; x <= 60; x++)
                if (fb->pixels[size_t(y) * fb->width + x])
                    g.offsets[c].push_back(ptrdiff_t(y - 10) * fb->width + (x - 10));
        g.advance[c] = textwidth(text);
    }
    return g;
}

void plainline(uint8_t* screen, int width, int x1, int y1, int x2, int y2, uint8_t colour) {
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
    for (;;) {
        screen[y1 * width + x1] = colour;
        if (x1 == x2 && y1 == y2) return;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void BM_Floor(benchmark::State& state) {
    Glyphs glyphs;
    std::vector<StepPixels> steps;
    inbuild(state.range(1) != 0, [&] {
        glyphs = recordglyphs();
        steps = recordsteps(points[state.range(0)].c);
    });
    const int width = nowimage.maxx + 1, height = nowimage.maxytxt + 1;
    std::vector<uint8_t> screen(size_t(width) * height);
    size_t n = 0;
    for (auto _ : state) {
        const StepPixels& s = steps[n++ & (recorded_steps - 1)];
        for (int k = 0; k < s.segment_count; k++) {
            const StepPixels::Segment& seg = s.segments[k];
            plainline(screen.data(), width, seg.x1, seg.y1, seg.x2, seg.y2, seg.colour);
        }
        int textwidth = 0;
        for (const char* c = s.counter; *c; c++) textwidth += glyphs.advance[int(*c)];
        for (int y = nowimage.maxy; y <= nowimage.maxytxt; y++)
            std::memset(&screen[size_t(y) * width + nowimage.midx], 0, size_t(textwidth) + 1);
        uint8_t* pen = &screen[size_t(nowimage.maxy + 1) * width + nowimage.midx];
        for (const char* c = s.counter; *c; c++) {
            for (ptrdiff_t o : glyphs.offsets[int(*c)]) pen[o] = 15;
            pen += glyphs.advance[int(*c)];
        }
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetLabel(points[state.range(0)].name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor)->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_Restart(benchmark::State& state) {
    inbuild(state.range(0) != 0, [&] {
        Orbit orbit(points[0].c);
        for (auto _ : state) restart(orbit.cqhead, &orbit.curpoint, &orbit.center);
    });
}
BENCHMARK(BM_Restart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Line(benchmark::State& state) {
    inbuild(false, [&] {
        setcolor(15);
        int16_t n = 0;
        for (auto _ : state) {
            line(int16_t(n % 640), 0, int16_t(639 - n % 640), 467);
            n = int16_t(n + 7);
        }
    });
}
BENCHMARK(BM_Line);

void BM_Bar(benchmark::State& state) {
    inbuild(false, [&] {
        setfillstyle(1, 0);
        for (auto _ : state) bar(319, 467, 420, 479);
    });
}
BENCHMARK(BM_Bar);

void BM_OutTextXY(benchmark::State& state) {
    inbuild(state.range(0) != 0, [&] {
        setcolor(15);
        for (auto _ : state)
            outtextxy(nowimage.midx, int16_t(nowimage.maxy + 1), "orbit:    123456  ");
    });
}
BENCHMARK(BM_OutTextXY)->Arg(0)->Arg(1);

void BM_GetPutPixel(benchmark::State& state) {
    inbuild(false, [&] {
        int16_t n = 0;
        for (auto _ : state) {
            int16_t x = int16_t(n % 640), y = int16_t(n % 480);
            putpixel(x, y, int16_t(getpixel(x, y) ^ 15));
            n++;
        }
    });
}
BENCHMARK(BM_GetPutPixel);

} // namespace

BENCHMARK_MAIN();
