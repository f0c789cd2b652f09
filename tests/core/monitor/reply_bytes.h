// Reply bytes as a monitor sends them: the data of a binary section escaped
// as they travel, and the checksum digits after it.
#pragma once

#include "core/target/monitor/link/binary_frames.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace qel::core::monitor::test {

inline std::string escaped(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (isReservedByte(byte)) {
            out.push_back(kEscape);
            out.push_back(static_cast<char>(byte + 0x40));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

inline std::string checksumDigits(const std::string& travelled, int digits) {
    std::uint32_t sum = 0;
    for (const char c : travelled) sum += static_cast<std::uint8_t>(c);
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, checksumOf(sum, digits));
    return text;
}

}  // namespace qel::core::monitor::test

namespace qel::core::monitor::test {

// The dump the host sends to prove the link in step, the `count`th probe
// owed at once (counted from 1), with no configuration known: at `at`, the
// start of a byte dump this link read, else the top `count` bytes of the
// address space.
inline std::string probeFrame(unsigned count = 1, std::optional<std::uint32_t> at = {}) {
    char text[32];
    std::snprintf(text, sizeof text, "(41%06X0%04X)", at.value_or(0x1000000u - count), count);
    return text;
}
// A monitor's answer to it, the memory there holding `fill`.
inline std::string probeAnswer(unsigned count = 1, char fill = '\x5A') {
    const std::string travelled = escaped(std::string(count, fill));
    return "(0" + travelled + checksumDigits(travelled, 2) + ")";
}

}  // namespace qel::core::monitor::test
