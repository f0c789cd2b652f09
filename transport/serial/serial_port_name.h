// From the port name a caller gives to the device the serial link opens.
// A path ("/dev/ttyUSB0", a pseudo-terminal) is used as it stands; a desktop
// name "COMn" is the n-th serial device the system lists. Any other name is
// no port: the link fails to open rather than open another.
#pragma once

#include "platform/system/serial_devices.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::transport {

// The name used when the caller gives none.
inline constexpr std::string_view kDefaultPortName = "COM1";
// Characters a port name may have; the link keeps them with a terminating zero
// in a buffer of 64.
inline constexpr std::size_t kMaxPortNameLength = 63;

using system::listSerialDevices;

// The device path for a port name; empty for "COMn" beyond the list or
// n < 1, and for a name that is neither "COMn" nor an absolute path.
std::optional<std::string> serialDevicePath(std::string_view portName,
                                            const std::vector<std::string>& devices);

}  // namespace qel::transport
