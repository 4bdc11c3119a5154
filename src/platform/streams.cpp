#include "streams.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "output_file.h"

volatile sig_atomic_t first_signal = 0;

namespace {

#if defined(__GLIBC__) && defined(SIGEV_THREAD_ID)
// After the first signal the run has this long to finish its outputs; then
// the deadline's signal cuts short a write that blocks (into a stalled pipe),
// and again every 50 ms after, for a write that blocks later. A cut write
// fails, and its output is abandoned as any output a signal cuts short.
constexpr struct itimerspec finish_within = {{0, 50000000}, {1, 0}};

// Aimed at the program's own thread, which alone writes outputs: a signal
// to the process could go to a library's thread and cut nothing short.
timer_t deadline;
volatile sig_atomic_t deadline_made = 0;

void make_deadline(void) {
    if (deadline_made) return;
    struct sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    deadline_made = timer_create(CLOCK_MONOTONIC, &event, &deadline) == 0 ? 1 : 0;
}

void arm_deadline(void) {
    if (deadline_made) timer_settime(deadline, 0, &finish_within, nullptr); // async-signal-safe
}
#else
// No per-thread timers (the browser, where no signal comes): no deadline.
void make_deadline(void) {}
void arm_deadline(void) {}
#endif

void on_deadline(int) {}

void on_stopping_signal(int number) {
    if (first_signal) {
        output_unlink_temps();
        _exit(128 + number);
    }
    first_signal = number;
    arm_deadline();
}

} // namespace

void streams_start(void) {
    streams_fill_closed();
    streams_ignore_sigpipe();
    streams_ignore_sigxfsz();
    signals_catch();
}

void streams_fill_closed(void) {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        // the lowest free number, which is fd: the ones below it are open
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

void streams_ignore_sigpipe(void) { std::signal(SIGPIPE, SIG_IGN); }

void streams_ignore_sigxfsz(void) { std::signal(SIGXFSZ, SIG_IGN); }

void signals_catch(void) {
    struct sigaction cut = {};
    cut.sa_handler = on_deadline; // no SA_RESTART: the blocked call returns EINTR
    sigemptyset(&cut.sa_mask);
    sigaction(SIGALRM, &cut, nullptr);
    make_deadline();
    struct sigaction action = {};
    action.sa_handler = on_stopping_signal;
    // No SA_RESTART: an open or a write blocked on a FIFO that no one opens
    // or reads fails with EINTR, and the run ends. Writes to files are never
    // cut short, and a signal during the finish is a second one, which exits.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, number);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        // one ignored on entry (nohup, a background job) stays ignored
        struct sigaction before;
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
}
