// The probe-answer target's input: the configuration reply the probe asks
// for again (its length in one byte, then its bytes; none when the link has
// not read it), the number of dumps of the probe (one byte, taken modulo
// three), each dump's count (two bytes, least significant first), then the
// bytes the link brings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::fuzz::probe_answer {

inline std::string input(const std::string& configuration, const std::vector<std::uint16_t>& counts,
                         const std::string& arriving) {
    std::string bytes(1, static_cast<char>(configuration.size()));
    bytes += configuration;
    bytes.push_back(static_cast<char>(counts.size()));
    for (const std::uint16_t count : counts) {
        bytes.push_back(static_cast<char>(count & 0xFF));
        bytes.push_back(static_cast<char>(count >> 8));
    }
    return bytes + arriving;
}

}  // namespace qel::fuzz::probe_answer
