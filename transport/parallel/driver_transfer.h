// Data through the parallel-port driver's device, as every link on the port
// driver moves it: writes until all is taken, reads until something comes,
// both bounded by the link's time-out of silence.
#pragma once

#include "platform/device/device_driver.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace qel::transport {

struct TransferResult {
    std::int32_t error = 0;  // 0 when the whole block moved
    std::int32_t size = 0;   // bytes received
};

// 16013 for a failed write, 16007 once the device has taken nothing for the time-out.
// Nothing the device holds for the host is dropped, also after a request
// went unanswered.
TransferResult driverSend(device::DeviceDriver& device, const char* data, int length,
                          std::chrono::milliseconds timeOut);
// 16014 for a failed read, 16007 when nothing came within the time-out, 16009
// when fewer bytes than asked came.
TransferResult driverReceive(device::DeviceDriver& device, char* buffer, int length,
                             std::chrono::milliseconds timeOut);
// The driver's data-waiting answer, none when the request failed.
std::optional<bool> driverDataWaiting(device::DeviceDriver& device);
// Sets the driver's transfer mode.
bool driverSetMode(device::DeviceDriver& device, std::uint16_t mode);
// The driver's best mode (0 EPP, 1 ECP, 2 byte, else nibble); none when the request failed.
std::optional<std::uint16_t> driverBestMode(device::DeviceDriver& device);

}  // namespace qel::transport
