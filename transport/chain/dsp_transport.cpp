/*
 * Lets processes take turns on the port by holding control_ from Lock to UnLock. Open borrows
 * control_ only to open the device and settle mode_, and leaves the link unlocked. The driver is
 * told the mode when Lock takes the port, not at Open, because another process may have set its
 * own in between.
 */
#include "transport/chain/dsp_transport.h"

#include "transport/parallel/driver_transfer.h"
#include "transport/transport_error.h"
#include "transport/transport_kind.h"

namespace qel::transport {

DspTransport::DspTransport() : control_(ipc::NamedSemaphore::open(kDspControlSemaphoreName)) {
    timeOut_ = kInitialTimeOutMs;
}

DspTransport::~DspTransport() {
    if (control_) control_->release();
}

int DspTransport::Open(int kind, const char*, int number) {
    if (!control_ || device_.isOpen()) return fail(error::kCannotConnect);
    if (kind < kind::kDspFirst || kind > kind::kDspLast) return fail(error::kWrongKind);
    const auto base = lpt::portBase(number);
    if (!base) return fail(error::kBadSetting);
    if (!chain::takeControl(*control_, std::chrono::milliseconds(timeOut_))) return fail(error::kCannotConnect);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    if (!device_.open(lpt::driverDeviceName(*base))) {
        control_->release();
        return fail(error::kCannotConnect);
    }
    // The last kind is replaced by a concrete one: a best-mode answer of 1 means ECP and gives
    // kind 18, while a failed request falls back to nibble, kind 20.
    if (kind == kind::kDspLast) {
        const auto best = driverBestMode(device_);
        kind = kind::kDspFirst + static_cast<int>(best ? lpt::bestModeAnswer(*best) : lpt::Mode::Nibble);
    }
    mode_ = chain::modeCodeOf(lpt::modeOfOffset(kind - kind::kDspFirst));
    control_->release();
    openKind_ = kind;
    return 1;
}

int DspTransport::Lock() {
    if (locked_) return 1;
    if (!control_ || !chain::takeControl(*control_, std::chrono::milliseconds(timeOut_))) return fail(error::kTimeOut);
    // A mode that cannot be set gives the turn back, so a failed Lock leaves control_ free.
    if (const auto mode = chain::lockMode(mode_); mode && !driverSetMode(device_, *mode)) {
        control_->release();
        return fail(error::kConnectionClosed);
    }
    locked_ = true;
    return 1;
}

int DspTransport::UnLock() {
    if (!locked_) return 1;
    // Mirrors the mode set in Lock, so byte and nibble links send nothing. It comes before the
    // semaphore's release, while the port is still this link's.
    if (chain::lockMode(mode_)) device_.control(lpt::request::kReleasePort, {}, 0);
    control_->release();
    locked_ = false;
    return 1;
}

int DspTransport::Close() {
    // Has to precede the device's close, as releasing the port is a request to the open device.
    UnLock();
    device_.close();
    return 1;
}

int DspTransport::Send(const char* data, int length) {
    const auto result = chain::lockedSend(locked_, device_, data, length, std::chrono::milliseconds(timeOut_));
    return result.error ? fail(result.error) : 1;
}

int DspTransport::Receive(char* buffer, int length) {
    const auto result = chain::lockedReceive(locked_, device_, buffer, length, std::chrono::milliseconds(timeOut_));
    // A receive refused for want of the lock sets the size to 0; a failed read or a time-out
    // leaves it alone.
    if (result.error != error::kCannotReceive && result.error != error::kTimeOut) lastReceiveSize_ = result.size;
    return result.error ? fail(result.error) : 1;
}

int DspTransport::Poll(int* pending) {
    const auto waiting = chain::pollUnderLock(*this, locked_, device_);
    *pending = waiting && *waiting ? 1 : 0;
    return waiting ? 1 : 0;
}

int DspTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    return 1;
}

}  // namespace qel::transport
