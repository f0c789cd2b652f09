/*
 * Runs the link over a tty opened non-blocking: Open takes the semaphore, then the device, then
 * sets the line, and Close gives them up again. Send and Receive try the descriptor first and go
 * to pollPumping only when it has no room or no data, under one deadline made from timeOut_ at the
 * start of the call. Receive, Poll and a failed write compare the line error counts and move them
 * on, so an error seen by one call is not seen again by the next.
 */
#include "transport/serial/serial_transport.h"

#include "transport/deadline.h"
#include "transport/pumping_wait.h"
#include "transport/serial/baud_rates.h"
#include "transport/serial/serial_port_name.h"
#include "transport/transport_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;

constexpr cc_t kXon = 0x11;
constexpr cc_t kXoff = 0x13;

// A failed query counts as nothing waiting, so Receive goes on to its deadline and poll instead of
// reading.
int bytesWaiting(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

// The other end of the line is gone (a pseudo-terminal whose master closed).
bool hungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// The port held for this link alone is let go: a device another program
// keeps open (a pseudo-terminal's server) stays exclusive after the last
// close of ours, and the next open of a user without the right to override
// that would fail.
void endExclusiveUse(int fd) { ioctl(fd, TIOCNXCL); }

}  // namespace

SerialTransport::SerialTransport() : semaphore_(qel::ipc::NamedSemaphore::open(kSerialSemaphoreName)) {
    timeOut_ = kInitialTimeOutMs;
}

SerialTransport::~SerialTransport() {
    if (semaphore_) semaphore_->release();
}

bool SerialTransport::configure(int fd, int baud) const {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    // This clears IXON among others, so the flow control bits have to be set after it.
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    tio.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
    tio.c_iflag |= INPCK | IXON | IXOFF;
    tio.c_iflag &= ~IXANY;
    tio.c_cc[VSTART] = kXon;
    tio.c_cc[VSTOP] = kXoff;
    // Reads return at once with what has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const auto rate = std::find_if(kBaudRates.begin(), kBaudRates.end(),
                                   [&](const BaudRate& r) { return r.baud == baud; });
    // Nothing has been written to the device yet, so a rate outside the table leaves its settings
    // as they were.
    if (rate == kBaudRates.end()) return false;
    if (cfsetispeed(&tio, rate->speed) != 0 || cfsetospeed(&tio, rate->speed) != 0) return false;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
    // DTR and RTS on, not as handshake; a pseudo-terminal has neither.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    return true;
}

int SerialTransport::Open(int kind, const char* text, int number) {
    if (!semaphore_ || port_) return fail(error::kCannotConnect);
    // 960 finds 9600 baud; 9600 itself is not a number in the table and is refused.
    const auto rate = baudRateForNumber(number);
    if (!rate) return fail(error::kBadParameter);
    const std::string name = (text && *text) ? text : std::string(kDefaultPortName);
    if (name.size() > kMaxPortNameLength) return fail(error::kBadParameter);

    // The parameters are checked before this, as from here on each failure has to release the
    // semaphore again.
    if (!semaphore_->wait(1ms)) return fail(error::kTargetInUse);

    const auto path = serialDevicePath(name, listSerialDevices());
    // O_NONBLOCK keeps the open from waiting for a carrier and makes a full or empty queue give
    // EAGAIN later. A name without a path becomes -1 and fails below like a device that does not
    // open.
    system::UniqueFd fd(path ? ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1);
    if (!fd || ioctl(fd.get(), TIOCEXCL) != 0) {
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    tcflush(fd.get(), TCIOFLUSH);
    if (!configure(fd.get(), rate->baud)) {
        endExclusiveUse(fd.get());
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    lineErrors_.restart(fd.get());
    // Stored last, as the other methods take a port_ that is set for a link ready to use.
    port_ = Port{std::move(fd), name, rate->baud};
    openKind_ = kind;
    return 1;
}

int SerialTransport::Close() {
    if (!port_) return 1;
    const int fd = port_->fd.get();
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIC, &dtr);
    // Output that Send has queued but the line has not carried yet is dropped here, as is unread
    // input.
    tcflush(fd, TCIOFLUSH);
    endExclusiveUse(fd);
    port_.reset();
    semaphore_->release();
    return 1;
}

// An overrun since the last look takes the place of the error given. Other line errors found here
// are cleared without being reported.
int SerialTransport::failOverrunOr(int otherError) {
    if (port_ && lineErrors_.readAndClear(port_->fd.get()).overrun) return fail(error::kOverrun);
    return fail(otherError);
}

int SerialTransport::Send(const char* data, int length) {
    if (!port_) return fail(error::kNotConnected);
    const int fd = port_->fd.get();
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::write(fd, data + sent, static_cast<std::size_t>(length - sent));
        if (n > 0) {
            // A write may take part of the block: with 60 of 100 bytes accepted, the next one
            // starts at data + 60 with 40 left.
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return failOverrunOr(error::kCannotSend);
        // The output queue is full: wait for room, but not past the time-out.
        if (deadline.passed()) return fail(error::kCannotSend);
        // A result of 0 is no failure here: the write is tried once more, and the deadline check
        // above then ends the loop.
        if (pollPumping(fd, POLLOUT, deadline, OnStop::GoesOn) < 0) return fail(error::kCannotSend);
    }
    return 1;
}

int SerialTransport::Receive(char* buffer, int length) {
    if (!port_) return fail(error::kNotConnected);
    if (length == 0) {
        lastReceiveSize_ = 0;
        return 1;
    }
    const int fd = port_->fd.get();
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    for (;;) {
        // Looked at before the bytes, which stay queued on an error; as the counts have moved on,
        // the next call can read them.
        if (lineErrors_.readAndClear(fd).any()) return fail(error::kCannotReceive);
        if (bytesWaiting(fd) > 0) {
            const ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(length));
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return failOverrunOr(error::kCannotReceive);
            }
            lastReceiveSize_ = static_cast<std::int32_t>(n);
            // There is one successful read, not a loop until the buffer is full: with 4 bytes
            // waiting and 10 asked for, the caller gets 4, lastReceiveSize_ says 4 and the result
            // is kShortBlock.
            return n == length ? 1 : fail(error::kShortBlock);
        }
        // Checked after the read, so bytes that have already arrived are handed over even when the
        // time is up.
        if (deadline.passed()) {
            lastReceiveSize_ = 0;
            return fail(error::kCannotReceive);
        }
        const int ready = pollPumping(fd, POLLIN, deadline, OnStop::Ends);
        if (ready < 0) return fail(error::kCannotReceive);
        // Nothing came before the time-out or a STOP; or the other end hung
        // up and nothing is left to read: it never will be.
        if (ready == 0 || (hungUp(fd) && bytesWaiting(fd) == 0)) {
            lastReceiveSize_ = 0;
            return fail(error::kCannotReceive);
        }
    }
}

// On an error *pending is left unwritten, so it may be used only after a return of 1.
int SerialTransport::Poll(int* pending) {
    if (!port_) return fail(error::kNotConnected);
    const auto errors = lineErrors_.readAndClear(port_->fd.get());
    if (errors.overrun) return fail(error::kOverrun);
    if (errors.other) return fail(error::kCannotConnect);
    *pending = bytesWaiting(port_->fd.get()) > 0 ? 1 : 0;
    return 1;
}

int SerialTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    return 1;
}

}  // namespace qel::transport
