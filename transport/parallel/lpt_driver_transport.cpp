/*
 * Gives one process the port for as long as the link is open. Open takes the semaphore, then the
 * device, then sets the transfer mode once, undoing the earlier steps if a later one fails. Send,
 * Receive and Poll then go straight to the driver without a lock of their own. Close shuts the
 * device before it releases the semaphore, so the next process does not meet a device still in
 * use.
 */
#include "transport/parallel/lpt_driver_transport.h"

#include "transport/parallel/driver_transfer.h"
#include "transport/parallel/lpt_port.h"
#include "transport/transport_error.h"
#include "transport/transport_kind.h"

namespace qel::transport {
namespace {

using namespace std::chrono_literals;


}  // namespace

LptDriverTransport::LptDriverTransport() : semaphore_(ipc::NamedSemaphore::open(kLptDriverSemaphoreName)) {
    timeOut_ = kInitialTimeOutMs;
}

LptDriverTransport::~LptDriverTransport() {
    if (semaphore_) semaphore_->release();
}

int LptDriverTransport::Open(int kind, const char*, int number) {
    if (kind < kind::kParallelPortFirst || kind > kind::kParallelPortLast) return fail(error::kWrongKind);
    const auto base = lpt::portBase(number);
    if (!base) return fail(error::kBadSetting);
    if (!semaphore_ || device_.isOpen()) return fail(error::kCannotConnect);
    // One millisecond is only a try: a port held by another process fails the open instead of
    // waiting for timeOut_.
    if (!semaphore_->wait(1ms)) return fail(error::kTargetInUse);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    if (!device_.open(lpt::driverDeviceName(*base))) {
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    lpt::Mode mode = lpt::modeOfOffset(kind - kind::kParallelPortFirst);
    if (kind == kind::kParallelPortLast) {
        // With no answer from the driver, nibble is used rather than failing the open.
        const auto best = driverBestMode(device_);
        mode = best ? lpt::bestModeAnswer(*best) : lpt::Mode::Nibble;
    }
    if (!driverSetMode(device_, static_cast<std::uint16_t>(mode))) {
        device_.close();
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    // The kind is rebuilt from the mode, so a request for the best mode records the kind actually
    // in use.
    openKind_ = kind::kParallelPortFirst + static_cast<int>(mode);
    return 1;
}

int LptDriverTransport::Close() {
    device_.close();
    if (semaphore_) semaphore_->release();
    return 1;
}

int LptDriverTransport::Send(const char* data, int length) {
    const auto result = driverSend(device_, data, length, std::chrono::milliseconds(timeOut_));
    return result.error ? fail(result.error) : 1;
}

int LptDriverTransport::Receive(char* buffer, int length) {
    const auto result = driverReceive(device_, buffer, length, std::chrono::milliseconds(timeOut_));
    // After a failed read or a time-out the earlier size stands; asking for 10 bytes and getting 4
    // stores 4 along with kShortBlock.
    if (result.error != error::kCannotReceive && result.error != error::kTimeOut) lastReceiveSize_ = result.size;
    return result.error ? fail(result.error) : 1;
}

int LptDriverTransport::Poll(int* pending) {
    *pending = 0;
    const auto waiting = driverDataWaiting(device_);
    if (!waiting) return 0;
    *pending = *waiting ? 1 : 0;
    return 1;
}

int LptDriverTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    return 1;
}

}  // namespace qel::transport
