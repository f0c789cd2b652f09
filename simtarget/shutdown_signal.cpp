/*
 * Turns a signal into a readable descriptor: install() makes a pipe, onSignal() writes a byte to
 * it, and requested() polls the reading end. Nothing here reads the byte back, so a request, once
 * made, stays visible.
 */
#include "simtarget/shutdown_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace qel::sim {

namespace {
// The one descriptor a signal handler may touch.
volatile sig_atomic_t gWriteFd = -1;

void onSignal(int) {
    const char mark = 1;
    if (gWriteFd >= 0) {
        ssize_t ignored = ::write(gWriteFd, &mark, 1);
        (void)ignored;
    }
}
}  // namespace

ShutdownSignal& shutdownSignal() {
    static ShutdownSignal instance;
    return instance;
}

bool ShutdownSignal::install(bool endWithParent) {
    int fds[2];
    // Non-blocking, so a handler that finds the pipe full returns at once; the bytes already in it
    // keep it readable.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    readFd_ = fds[0];
    gWriteFd = fds[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    if (endWithParent) {
        // Taken before the request, so that a parent lost in between shows as a changed id.
        const pid_t parent = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have gone before the request took hold.
        if (::getppid() != parent) onSignal(SIGTERM);
    }
    return true;
}

bool ShutdownSignal::requested() const {
    pollfd p{readFd_, POLLIN, 0};
    return readFd_ >= 0 && ::poll(&p, 1, 0) > 0;
}

}  // namespace qel::sim
