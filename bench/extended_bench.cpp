// The orbit's arithmetic alone, the step's formula and its mapping to the
// screen, with the FPU's long double and with the software type.
#include <benchmark/benchmark.h>

#include "orbitmath.h"

namespace {

const CMPLX points[] = {{-0.5, 0.25}, {-0.1875, 0.09375}, {-1.9921875, 0.0}};
const char* const names[] = {"converging", "spiral", "chaotic"};

template <typename T>
void BM_Arithmetic(benchmark::State& state) {
    IMAGE im{};
    im.maxx = im.x2 = 639;
    im.maxy = im.y2 = 467;
    im.midx = 319;
    im.midy = 233;
    im.diff = 155;
    im.xfact = 1;
    // converted once, as the program does for each screen
    const PlaneMap<T> map = planemapof<T>(&im);
    const CMPLX c = points[state.range(0)];
    CMPLX z = c;
    for (auto _ : state) {
        z = orbitsquare<T>(z, c);
        const int16_t x = columnof(map, z.real), y = rowof(map, z.imag);
        if (x >= im.x2 || x <= im.x1 || y >= im.y2 || y <= im.y1) z = c;
        benchmark::DoNotOptimize(z);
    }
    state.SetLabel(names[state.range(0)]);
}
#if VELMIRAN_X87
BENCHMARK_TEMPLATE(BM_Arithmetic, long double)->DenseRange(0, 2);
#endif
BENCHMARK_TEMPLATE(BM_Arithmetic, softext)->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
