#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "julia.h"
#include "test_clock.h"

namespace {

// The slow way: std::complex, one pixel at a time, no vectors, no threads.
int reference_count(std::complex<double> c, std::complex<double> z) {
    const double bailout = std::max(4.0, std::norm(c));
    for (int n = 0; n < julia_iterations; ++n) {
        if (!(std::norm(z) <= bailout)) return n;
        z = z * z + c;
    }
    return julia_iterations;
}

struct CaseC {
    const char* name;
    double re, im;
    bool has_interior;
};
const CaseC cases[] = {
    {"zero, the unit disc", 0, 0, true},
    {"basilica", -1, 0, true},
    {"real, in the cardioid", 0.2, 0, true},
    {"real, parabolic", 0.25, 0, true},
    {"minus two, a segment", -2, 0, false},
    {"i, a dendrite", 0, 1, false},
    {"rabbit", -0.1225611669, 0.7448617670, true},
    {"complex, in the cardioid", -0.5, 0.25, true},
    {"outside, a dust", 0.5, 0, false},
    {"outside, beyond radius two", -2.5, 0.5, false},
};

WorkerPool& pool() {
    static WorkerPool shared(4);
    return shared;
}

TEST(Julia, CountsEqualTheSlowReferenceForEveryC) {
    // The kernel does the reference's operations in its order, without fused
    // multiply-adds, so no lane may differ: the tolerance is zero.
    for (const CaseC& c : cases) {
        JuliaImage image;
        image.size = 136; // not a whole number of vector groups a row
        julia_render(image, c.re, c.im, pool());
        int differ = 0, interior = 0;
        for (int row = 0; row < image.size; ++row)
            for (int column = 0; column < image.size; ++column) {
                const int count = image.counts[static_cast<size_t>(row) * image.size + column];
                const std::complex<double> z(julia_plane_x(column, image.size),
                                             julia_plane_y(row, image.size));
                differ += count != reference_count({c.re, c.im}, z);
                interior += count == julia_iterations;
            }
        EXPECT_EQ(differ, 0) << c.name;
        EXPECT_EQ(interior > 0, c.has_interior) << c.name << ": " << interior << " interior pixels";
    }
}

TEST(Julia, ZeroGivesExactlyTheUnitDisc) {
    JuliaImage image;
    image.size = julia_size;
    julia_render(image, 0, 0, pool());
    int wrong = 0;
    for (int row = 0; row < image.size; ++row)
        for (int column = 0; column < image.size; ++column) {
            const double x = julia_plane_x(column, image.size), y = julia_plane_y(row, image.size);
            const double r2 = x * x + y * y;
            if (std::fabs(r2 - 1) < 1e-6) continue; // on the circle itself
            const bool inside =
                image.counts[static_cast<size_t>(row) * image.size + column] == julia_iterations;
            wrong += inside != (r2 < 1);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Julia, PictureIsSymmetricUnderZToMinusZ) {
    // K_c = -K_c, and the pixel grid is symmetric about 0 exactly: a flipped
    // row or column shows at once for a c off the axes.
    JuliaImage image;
    image.size = 200;
    julia_render(image, -0.1225611669, 0.7448617670, pool());
    int asymmetric = 0, differs_from_mirror = 0;
    const int n = image.size;
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            const uint16_t here = image.counts[static_cast<size_t>(row) * n + column];
            asymmetric +=
                here != image.counts[static_cast<size_t>(n - 1 - row) * n + (n - 1 - column)];
            differs_from_mirror +=
                here != image.counts[static_cast<size_t>(row) * n + (n - 1 - column)];
        }
    EXPECT_EQ(asymmetric, 0);
    EXPECT_GT(differs_from_mirror, 1000); // the rabbit is not symmetric left to right
}

TEST(Julia, KernelEqualsScalarLoopForAnyStrideAndTail) {
    for (int count : {1, 15, 16, 17, 33, 64}) {
        for (int stride : {1, 2, 3}) {
            std::vector<uint16_t> vec(static_cast<size_t>(count)), scalar(vec.size());
            std::vector<float> vec_r(vec.size()), scalar_r(vec.size());
            julia_points(-0.8, 0.156, 0.1234, 256, 5, stride, count, vec.data(), vec_r.data());
            julia_points_scalar(-0.8, 0.156, 0.1234, 256, 5, stride, count, scalar.data(),
                                scalar_r.data());
            EXPECT_EQ(vec, scalar) << count << " points, stride " << stride;
            EXPECT_EQ(vec_r, scalar_r) << count << " points, stride " << stride;
        }
    }
}

TEST(Julia, ProgressiveRefinesInFourPassesToTheOnePassPicture) {
    JuliaImage whole;
    whole.size = julia_size;
    julia_render(whole, -0.8, 0.156, pool());

    JuliaProgress progress;
    julia_start(progress, -0.8, 0.156);
    ASSERT_TRUE(julia_refine(progress, pool()));
    // The first pass: blocks of 8 x 8, each the colour of its corner pixel.
    const JuliaImage& image = progress.image;
    int wrong_blocks = 0;
    for (int row = 0; row < julia_size; ++row)
        for (int column = 0; column < julia_size; ++column) {
            const size_t corner = static_cast<size_t>(row / 8 * 8) * julia_size + column / 8 * 8;
            const size_t at = static_cast<size_t>(row) * julia_size + column;
            wrong_blocks +=
                image.counts[at] != whole.counts[corner] || image.rgb[at] != whole.rgb[corner];
        }
    EXPECT_EQ(wrong_blocks, 0);
    int passes = 1;
    while (julia_refine(progress, pool())) ++passes;
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(progress.block, 1);
    EXPECT_EQ(image.counts, whole.counts);
    EXPECT_EQ(image.rgb, whole.rgb);

    julia_start(progress, 0.3, 0.5);
    EXPECT_EQ(progress.block, 0);
    EXPECT_TRUE(julia_refine(progress, pool()));
}

// Without threads a pass is split over frames: a call with a budget renders
// tasks of eight grid rows until the budget is spent, but always the whole
// first pass, and ends at the same picture.
TEST(Julia, ABudgetSplitsThePassesAndEndsAtTheOnePassPicture) {
    JuliaImage whole;
    whole.size = julia_size;
    julia_render(whole, -0.8, 0.156, pool());
    WorkerPool alone(1);
    struct Case {
        WorkerPool& pool;
        double budget;
        uint64_t (*now_ns)();
        int calls; // with a budget no task fits in: one task a thread a call
    };
    // the tasks of the passes of 8, 4, 2 and 1, and the calls they take a few threads at a time
    auto tasks = [](int block) { return julia_size / block / julia_rows_per_task; };
    auto calls_of = [&](int threads) {
        int calls = 1; // the first pass whole
        for (int block : {4, 2, 1}) calls += (tasks(block) + threads - 1) / threads;
        return calls;
    };
    const Case budgets[] = {
        {alone, 1e-12, steady_now_ns, calls_of(1)},
        {pool(), 1e-12, steady_now_ns, calls_of(pool().threads())},
        {alone, 1e3, steady_now_ns, 1},
        // the budget is spent by the clock given, not by another
        {alone, 0.5, a_second_a_read_ns, calls_of(1)},
        // a clock that sees no time pass cannot stop the work
        {alone, 1e-12, stopped_ns, 1},
    };
    for (const Case& c : budgets) {
        JuliaProgress progress;
        julia_start(progress, -0.8, 0.156);
        ASSERT_TRUE(julia_refine(progress, c.pool, c.budget, c.now_ns));
        EXPECT_EQ(progress.block, c.calls == 1 ? 1 : 8) << c.budget;
        EXPECT_EQ(progress.done, c.calls == 1 ? tasks(1) : tasks(8)) << "the first pass whole";
        int calls = 1;
        while (julia_refine(progress, c.pool, c.budget, c.now_ns)) {
            ++calls;
            EXPECT_EQ(julia_whole(progress), progress.block == 1 && progress.done == tasks(1));
        }
        EXPECT_EQ(calls, c.calls) << c.pool.threads() << " threads, budget " << c.budget;
        EXPECT_TRUE(julia_whole(progress));
        EXPECT_EQ(progress.image.counts, whole.counts);
        EXPECT_EQ(progress.image.rgb, whole.rgb);
    }

    // A call without a budget finishes the pass under way.
    JuliaProgress progress;
    julia_start(progress, -0.8, 0.156);
    julia_refine(progress, alone, 1e-12, a_second_a_read_ns);
    julia_refine(progress, alone, 1e-12, a_second_a_read_ns);
    ASSERT_EQ(progress.block, 4);
    ASSERT_EQ(progress.done, 1);
    ASSERT_TRUE(julia_refine(progress, alone));
    EXPECT_EQ(progress.block, 4);
    EXPECT_EQ(progress.done, tasks(4));
    int passes = 0;
    while (julia_refine(progress, pool())) ++passes;
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(progress.image.rgb, whole.rgb);
}

TEST(Julia, ShadingIsSmoothAcrossBandsAndInteriorIsOneColour) {
    // Continuous escape time for c = 0: a point that leaves after 5 steps just
    // beyond |z| = 2 lies beside one that was just inside then and leaves a
    // step later at |z|^2 = 16; the two shade alike.
    const float low = julia_smooth(5, 4.0001f, 0, 0), high = julia_smooth(6, 15.999f, 0, 0);
    EXPECT_NEAR(low, high, 0.01f);
    EXPECT_LT(julia_smooth(3, 5.0f, 0, 0), julia_smooth(10, 5.0f, 0, 0));

    JuliaImage image;
    image.size = 64;
    julia_render(image, -1, 0, pool());
    for (size_t n = 0; n < image.counts.size(); ++n)
        if (image.counts[n] == julia_iterations) ASSERT_EQ(image.rgb[n], julia_interior);
        else ASSERT_NE(image.rgb[n], julia_interior);
}

// Every pixel has the palette's colour of its own escape, shaded four at a
// time or one by one: the first pass's rows of 17 points leave one over.
TEST(Julia, EveryPixelHasTheShadeOfItsEscape) {
    constexpr int size = 136;
    for (const CaseC& c : cases) {
        JuliaProgress progress;
        julia_start(progress, c.re, c.im, size);
        for (int block : {8, 1}) {
            // the first pass, then the three others
            while (julia_refine(progress, pool()) && progress.block != block) {
            }
            const int points = size / block;
            std::vector<uint16_t> counts(static_cast<size_t>(points));
            std::vector<float> radii(counts.size());
            int wrong = 0;
            for (int row = 0; row < size; row += block) {
                julia_points(c.re, c.im, julia_plane_y(row, size), size, 0, block, points,
                             counts.data(), radii.data());
                for (int k = 0; k < points; ++k) {
                    const uint32_t shade =
                        counts[k] == julia_iterations
                            ? julia_interior
                            : julia_shade(julia_smooth(counts[k], radii[k], c.re, c.im));
                    wrong +=
                        progress.image.rgb[static_cast<size_t>(row) * size + k * block] != shade;
                }
            }
            EXPECT_EQ(wrong, 0) << c.name << ", blocks of " << block;
        }
    }
}

TEST(WorkerPool, RunsEveryTaskOnceOnEveryPoolSize) {
    for (int threads : {1, 2, 7}) {
        WorkerPool workers(threads);
        EXPECT_EQ(workers.threads(), threads);
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> runs(97);
            workers.run(
                97,
                [](void* context, int i) {
                    (*static_cast<std::vector<std::atomic<int>>*>(
                        context))[static_cast<size_t>(i)]++;
                },
                &runs);
            for (auto& r : runs) ASSERT_EQ(r.load(), 1) << threads << " threads";
        }
    }
}

// A task that throws on a worker, as one out of memory does, is the caller's
// exception once the others are done, and the pool goes on working.
TEST(WorkerPool, ATaskThatThrowsIsThrownOnTheCaller) {
    for (int threads : {1, 2, 7}) {
        WorkerPool workers(threads);
        for (int thrower : {0, 50, 96}) {
            EXPECT_THROW(workers.run(
                             97,
                             [](void* context, int i) {
                                 if (i == *static_cast<int*>(context)) throw std::bad_alloc();
                             },
                             &thrower),
                         std::bad_alloc)
                << threads << " threads, task " << thrower;
            std::atomic<int> runs{0};
            workers.run(
                97, [](void* context, int) { (*static_cast<std::atomic<int>*>(context))++; },
                &runs);
            EXPECT_EQ(runs.load(), 97);
        }
    }
}

} // namespace

namespace {

// The critical orbit of c from z_1 = c, the slow way: the parameter plane's count.
int reference_parameter_count(std::complex<double> c) {
    std::complex<double> z = c;
    for (int n = 0; n < julia_iterations; ++n) {
        if (!(std::norm(z) <= parameter_bailout)) return n;
        z = z * z + c;
    }
    return julia_iterations;
}

struct PlaneView {
    const char* name;
    double re, im, width;
};
const PlaneView plane_views[] = {
    {"the screen's frame", 0.5 / 155, -0.5 / 155, 639.0 / 155},
    {"seahorse valley", -0.75, 0.1, 0.05},
    {"off the set", 3, 3, 1},
    {"inside the cardioid", -0.1, 0.05, 0.01},
};

TEST(ParameterPlane, CountsEqualTheSlowReferenceInEveryView) {
    for (const PlaneView& v : plane_views) {
        JuliaImage image;
        image.size = 136;
        parameter_render(image, v.re, v.im, v.width, pool());
        int differ = 0, interior = 0;
        const double step = v.width / image.size;
        for (int row = 0; row < image.size; ++row)
            for (int column = 0; column < image.size; ++column) {
                const int count = image.counts[static_cast<size_t>(row) * image.size + column];
                const std::complex<double> c(v.re - v.width / 2 + (column + 0.5) * step,
                                             v.im + v.width / 2 - (row + 0.5) * step);
                differ += count != reference_parameter_count(c);
                interior += count == julia_iterations;
            }
        EXPECT_EQ(differ, 0) << v.name;
        EXPECT_EQ(interior == 0, std::string(v.name) == "off the set") << v.name;
        EXPECT_EQ(interior == image.size * image.size, std::string(v.name) == "inside the cardioid")
            << v.name;
    }
}

TEST(ParameterPlane, KernelEqualsScalarLoopForAnyTail) {
    for (int count : {1, 15, 16, 17, 33, 64, 301}) {
        std::vector<double> x, y;
        for (int k = 0; k < count; ++k) {
            x.push_back(-1.5 + 1.9 * k / count);
            y.push_back(0.6 - 0.5 * k / count);
        }
        std::vector<uint16_t> vec(static_cast<size_t>(count)), scalar(vec.size());
        std::vector<float> vec_r(vec.size()), scalar_r(vec.size());
        parameter_escape(x.data(), y.data(), count, vec.data(), vec_r.data());
        parameter_escape_scalar(x.data(), y.data(), count, scalar.data(), scalar_r.data());
        EXPECT_EQ(vec, scalar) << count;
        EXPECT_EQ(vec_r, scalar_r) << count;
    }
}

TEST(ParameterPlane, IsSymmetricAboutTheRealAxisAndRefinesToTheOnePassPicture) {
    // M is its own mirror image in the real axis; a flipped row shows.
    JuliaImage whole;
    whole.size = 200;
    parameter_render(whole, -0.6, 0, 2.8, pool());
    int asymmetric = 0;
    const size_t n = 200;
    for (size_t row = 0; row < n; ++row)
        for (size_t column = 0; column < n; ++column)
            asymmetric +=
                whole.counts[row * n + column] != whole.counts[(n - 1 - row) * n + column];
    EXPECT_EQ(asymmetric, 0);

    JuliaProgress progress;
    parameter_start(progress, -0.6, 0.2, 0.4, 200);
    whole.size = 200;
    parameter_render(whole, -0.6, 0.2, 0.4, pool());
    while (julia_refine(progress, pool(), 0.0005, steady_now_ns)) {
    }
    EXPECT_EQ(progress.image.counts, whole.counts);
    EXPECT_EQ(progress.image.rgb, whole.rgb);
}

} // namespace
