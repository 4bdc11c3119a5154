#include "streams.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "output_file.h"

volatile sig_atomic_t first_signal = 0;

namespace {

void on_stopping_signal(int number) {
    if (first_signal) {
        output_unlink_temps();
        _exit(128 + number);
    }
    first_signal = number;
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
