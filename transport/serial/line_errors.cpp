/*
 * Turns the driver's running totals into errors since the last look, by keeping one snapshot and
 * comparing the next with it.
 */
#include "transport/serial/line_errors.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace qel::transport {

std::optional<LineErrorCounter::Counts> LineErrorCounter::read(int fd) {
    serial_icounter_struct counter{};
    if (ioctl(fd, TIOCGICOUNT, &counter) != 0) return std::nullopt;
    return Counts{counter.overrun, counter.buf_overrun, counter.frame, counter.parity, counter.brk};
}

void LineErrorCounter::restart(int fd) { last_ = read(fd); }

LineErrors LineErrorCounter::readAndClear(int fd) {
    auto now = read(fd);
    LineErrors errors;
    if (now && last_) {
        errors.overrun = now->overrun != last_->overrun || now->bufferOverrun != last_->bufferOverrun;
        errors.other = now->frame != last_->frame || now->parity != last_->parity || now->brk != last_->brk;
    }
    // A failed read empties last_ too, so the next call that succeeds reports nothing and only
    // sets a new base.
    last_ = now;
    return errors;
}

}  // namespace qel::transport
