/*
 * Holds the lock rules of the links that take turns on a port: a wait for the control semaphore,
 * transfers refused before the device is touched when unlocked, and a poll that can borrow the
 * lock.
 */
#include "transport/chain/chain_link.h"

#include "transport/pumping_wait.h"
#include "transport/transport_error.h"

namespace qel::transport::chain {

bool takeControl(ipc::NamedSemaphore& control, std::chrono::milliseconds timeOut) {
    // Each try returns at once, which leaves the waiting to waitPumping.
    return waitPumping(Deadline{timeOut}, OnStop::GoesOn, [&] { return control.wait(std::chrono::milliseconds::zero()); });
}

TransferResult lockedSend(bool locked, device::DeviceDriver& device, const char* data, int length,
                          std::chrono::milliseconds timeOut) {
    if (!locked) return {error::kConnectionClosed};
    return driverSend(device, data, length, timeOut);
}

TransferResult lockedReceive(bool locked, device::DeviceDriver& device, char* buffer, int length,
                             std::chrono::milliseconds timeOut) {
    if (!locked) return {error::kConnectionClosed};
    return driverReceive(device, buffer, length, timeOut);
}

std::optional<bool> pollUnderLock(Transport& link, bool locked, device::DeviceDriver& device) {
    // A lock already held is kept; a borrowed one is returned even when the question failed.
    if (!locked && link.Lock() != 1) return std::nullopt;
    const auto waiting = driverDataWaiting(device);
    if (!locked) link.UnLock();
    return waiting;
}

}  // namespace qel::transport::chain
