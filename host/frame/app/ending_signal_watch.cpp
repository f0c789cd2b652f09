/*
 * Carries SIGTERM and SIGHUP out of signal context into the event loop: a byte through a
 * non-blocking pipe wakes a socket notifier, which calls take() to empty the pipe and run the
 * callback. The handler reaches the pipe only through wakeFd.
 */
#include "host/frame/app/ending_signal_watch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace qel::host {
namespace {

constexpr std::array<int, 2> kEndingSignals{SIGTERM, SIGHUP};

volatile std::sig_atomic_t wakeFd = -1;

void wake(int) {
    // The write may change errno under the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request to end.
    if (wakeFd >= 0) (void)!::write(wakeFd, &byte, 1);
    errno = saved;
}

}  // namespace

EndingSignalWatch::EndingSignalWatch(std::function<void()> ending) : ending_(std::move(ending)) {
    int ends[2];
    // Without a pipe no handler is installed, and the signals keep their former effect.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_.reset(ends[0]);
    write_.reset(ends[1]);
    // Set before the handlers go in, so the first signal already finds the pipe.
    wakeFd = ends[1];
    notifier_ = new QSocketNotifier(read_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { take(); });
    struct sigaction action {};
    action.sa_handler = &wake;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        ::sigaction(kEndingSignals[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler == SIG_IGN) continue;
        installed_[i] = ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

EndingSignalWatch::~EndingSignalWatch() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (installed_[i]) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    // Cleared after the former handlers are back and before the members close the pipe.
    wakeFd = -1;
}

void EndingSignalWatch::take() {
    char bytes[16];
    bool came = false;
    while (::read(read_.get(), bytes, sizeof bytes) > 0) came = true;
    if (came && ending_) ending_();
}

}  // namespace qel::host
