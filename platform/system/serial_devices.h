// The serial devices of this machine, as the serial link opens them and the
// link settings list them: one scan of sysfs for both.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qel::system {

// Serial devices under sysfsTty (normally /sys/class/tty) as "/dev/<name>":
// those backed by a device, without 8250-style ports that have no UART,
// in natural order (ttyS0, ttyS1, ..., ttyS10, ttyUSB0).
std::vector<std::string> listSerialDevices(const std::filesystem::path& sysfsTty = "/sys/class/tty");

}  // namespace qel::system
