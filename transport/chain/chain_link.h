// What the two turn-taking links on the port driver share: the mode code of
// a kind, the driver mode it sets while locked, and the data transfers that
// only a locked link may make.
#pragma once

#include "platform/device/device_driver.h"
#include "platform/ipc/named_semaphore.h"
#include "transport/parallel/driver_transfer.h"
#include "transport/parallel/lpt_port.h"
#include "transport/transport.h"

#include <cstdint>
#include <optional>

namespace qel::transport::chain {

// The link's mode code: 2 EPP, 3 ECP, 1 byte, 0 nibble.
enum class ModeCode : std::uint8_t { Nibble = 0, Byte = 1, Epp = 2, Ecp = 3 };

constexpr ModeCode modeCodeOf(lpt::Mode mode) {
    switch (mode) {
    case lpt::Mode::Epp: return ModeCode::Epp;
    case lpt::Mode::Ecp: return ModeCode::Ecp;
    case lpt::Mode::Byte: return ModeCode::Byte;
    case lpt::Mode::Nibble: return ModeCode::Nibble;
    }
    return ModeCode::Nibble;
}

// EPP and ECP links set the driver's mode (0 or 1) at every lock; the others none.
constexpr std::optional<std::uint16_t> lockMode(ModeCode code) {
    if (code == ModeCode::Epp) return 0;
    if (code == ModeCode::Ecp) return 1;
    return std::nullopt;
}

// Takes the port's control semaphore, waiting at most the time-out while
// another process has its turn, and keeping the message pump going meanwhile.
bool takeControl(ipc::NamedSemaphore& control, std::chrono::milliseconds timeOut);

// A transfer through the driver, refused with 16012 unless the link holds the port.
TransferResult lockedSend(bool locked, device::DeviceDriver& device, const char* data, int length,
                          std::chrono::milliseconds timeOut);
TransferResult lockedReceive(bool locked, device::DeviceDriver& device, char* buffer, int length,
                             std::chrono::milliseconds timeOut);
// Whether data waits, asked under the lock: a link not locked takes the lock
// for the question and gives it back. None when the lock or the question failed.
std::optional<bool> pollUnderLock(Transport& link, bool locked, device::DeviceDriver& device);

}  // namespace qel::transport::chain
