/*
 * Walks the entries of a sysfs tty folder, drops those that are no serial port, sorts the bare
 * names and puts "/dev/" in front last. A folder that cannot be opened gives an empty list,
 * because the iterator is handed an error code.
 */
#include "platform/system/serial_devices.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <system_error>
#include <utility>

namespace qel::system {
namespace {

// "ttyUSB12" -> ("ttyUSB", 12) so that numbers sort as numbers.
std::pair<std::string, long> splitTrailingNumber(const std::string& name) {
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    // A name without digits gets -1 and so sorts before the same name with 0.
    long number = -1;
    if (digits < name.size()) {
        std::from_chars(name.data() + digits, name.data() + name.size(), number);
    }
    return {name.substr(0, digits), number};
}

bool hasNoUart(const std::filesystem::path& entry) {
    std::ifstream type(entry / "type");
    int value = -1;
    // A type that is missing or unreadable fails the extraction, and the port stays listed.
    return type >> value && value == 0;
}

}  // namespace

std::vector<std::string> listSerialDevices(const std::filesystem::path& sysfsTty) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sysfsTty, ec)) {
        std::error_code deviceEc;
        if (!std::filesystem::exists(entry.path() / "device", deviceEc)) continue;
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyS", 0) == 0 && hasNoUart(entry.path())) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Pairs compare text first, then number: ttyS2 comes before ttyS10.
        return splitTrailingNumber(a) < splitTrailingNumber(b);
    });
    for (auto& name : names) name = "/dev/" + name;
    return names;
}

}  // namespace qel::system
