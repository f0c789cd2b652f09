/*
 * Maps a port name to a device path: the COMn form is tried first, and what does not parse as one
 * must be an absolute path.
 */
#include "transport/serial/serial_port_name.h"

#include <cctype>
#include <charconv>

namespace qel::transport {
namespace {

std::optional<unsigned> comNumber(std::string_view name) {
    if (name.size() < 4) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    unsigned number = 0;
    auto [end, ec] = std::from_chars(name.data() + 3, name.data() + name.size(), number);
    // Digits must fill the rest: "COM1x" stops short of the end and is no number.
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return number;
}

}  // namespace

std::optional<std::string> serialDevicePath(std::string_view portName,
                                            const std::vector<std::string>& devices) {
    if (auto n = comNumber(portName)) {
        if (*n < 1 || *n > devices.size()) return std::nullopt;
        // Numbers start at 1, so COM3 is devices[2].
        return devices[*n - 1];
    }
    // Relative to the working folder a name would open whatever lies there.
    if (portName.empty() || portName.front() != '/') return std::nullopt;
    return std::string(portName);
}

}  // namespace qel::transport
