// Both programs under valgrind for a few hundred steps with escapes, a pause,
// point mode, the PNG and the trace: no memory error and nothing lost.
#include <gtest/gtest.h>

#include <unistd.h>

#include "run.h"

namespace {

const char valgrind[] = "/usr/bin/valgrind";

TEST(Valgrind, BothProgramsRunCleanHeadless) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind cannot run programs built with AddressSanitizer";
#endif
#if VELMIRAN_EMULATED
    GTEST_SKIP() << "valgrind cannot look into a program that runs under an emulator";
#endif
    if (access(valgrind, X_OK) != 0) GTEST_SKIP() << valgrind << " is not installed";
    for (const char* program : {VELMIRAN_BIN, VELMIRAN_SVGA_BIN}) {
        SCOPED_TRACE(program);
        std::string dir = scratchdir();
        RunResult run = runprogram(
            valgrind, {"--quiet", "--error-exitcode=99", "--leak-check=full",
                       "--errors-for-leak-kinds=definite,indirect", program, "--headless", "--keys",
                       "Home*8 PgUp*4 A wait:300 End*24 wait:20 Space wait:20 Space Home*24 L "
                       "wait:50 q s R wait:50 Esc",
                       "--png", dir + "/screen.png", "--trace", dir + "/trace"});
        EXPECT_EQ(run.status, 255) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "\a\a\a\a\a"); // two escapes and a pause
    }
}

} // namespace
