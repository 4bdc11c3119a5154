/*
 * Checks what a process does about closed standard descriptors, a broken pipe and termination
 * signals. The cases close descriptors, change signal handling or end the process, so each runs in
 * a forked child to keep the test runner intact. The child answers only through its exit status,
 * which the parent then compares.
 */
#include "streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "output_file.h"

namespace {

// Runs body in a child process and returns its exit status, -1 when it was killed.
template <typename Body>
int in_child(Body body) {
    // _exit skips exit handlers and stdio flushing, so output the parent had buffered before the
    // fork is not written twice.
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool is_null_device(int fd) {
    struct stat status, null;
    return fstat(fd, &status) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(status.st_mode) &&
           status.st_rdev == null.st_rdev;
}

TEST(Streams, ClosedStandardDescriptorsBecomeTheNullDevice) {
    const struct {
        bool closed[3];
    } cases[] = {
        {{false, true, false}}, {{false, false, true}}, {{true, false, false}},
        {{true, true, true}},   {{false, true, true}},
    };
    for (const auto& c : cases) {
        int status = in_child([&] {
            struct stat before[3];
            for (int fd = 0; fd < 3; ++fd) {
                if (c.closed[fd]) close(fd);
                else if (fstat(fd, &before[fd]) != 0) return 10 + fd;
            }
            streams_fill_closed();
            for (int fd = 0; fd < 3; ++fd) {
                struct stat now;
                if (fstat(fd, &now) != 0) return 20 + fd;
                if (c.closed[fd] && !is_null_device(fd)) return 30 + fd;
                // The tens digit of the status tells the failed check and the units digit the
                // descriptor: 41 means descriptor 1 was open but now leads to another file.
                if (!c.closed[fd] && now.st_ino != before[fd].st_ino) return 40 + fd;
            }
            // the next file opened takes a number above the standard three
            return open("/dev/null", O_RDONLY) > 2 ? 0 : 50;
        });
        EXPECT_EQ(status, 0) << c.closed[0] << c.closed[1] << c.closed[2];
    }
}

TEST(Streams, AWriteToAPipeNoOneReadsFailsInsteadOfKilling) {
    int status = in_child([] {
        int ends[2];
        if (pipe(ends) != 0) return 10;
        close(ends[0]);
        streams_ignore_sigpipe();
        // Were SIGPIPE not ignored, this write would kill the child and in_child would give -1.
        return write(ends[1], "\a", 1) == -1 && errno == EPIPE ? 0 : 11;
    });
    EXPECT_EQ(status, 0);
}

TEST(Streams, TheFirstSignalIsNotedAndASecondEndsAtOnce) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        std::string dir =
            (std::filesystem::temp_directory_path() / "velmiran-streams-XXXXXX").string();
        ASSERT_NE(mkdtemp(&dir[0]), nullptr);
        const std::string target = dir + "/out";
        int status = in_child([&] {
            // A signal ignored on entry stays ignored, so the default is restored before catching.
            std::signal(number, SIG_DFL);
            signals_catch();
            OutputFile out;
            std::string error;
            if (!output_open(target, &out, &error)) return 10;
            if (signal_caught() != 0) return 11;
            raise(number);
            if (signal_caught() != number) return 12;
            // The second signal differs from the first, so the status shows which one ended the
            // process: SIGINT, then SIGTERM, gives 128 + 15 = 143.
            raise(number == SIGINT ? SIGTERM : SIGINT);
            return 13; // not reached: the second signal ends the process
        });
        EXPECT_EQ(status, 128 + (number == SIGINT ? SIGTERM : SIGINT)) << number;
        // rmdir succeeds only on an empty directory, so a leftover temporary file fails here.
        EXPECT_EQ(rmdir(dir.c_str()), 0) << "the temporary file is left in " << dir;
    }
}

TEST(Streams, ASignalIgnoredOnEntryStaysIgnored) {
    int status = in_child([] {
        std::signal(SIGHUP, SIG_IGN);
        signals_catch();
        raise(SIGHUP);
        return signal_caught();
    });
    EXPECT_EQ(status, 0);
}

} // namespace
