// What the parallel-port links share: the port bases, the transfer modes of
// the kinds and the port driver's device and requests. The simulated port
// driver answers the same table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace qel::transport::lpt {

inline constexpr std::uint32_t kBaseAny = 0xFFFF;
inline constexpr std::uint32_t kBaseFirst = 0x278;
inline constexpr std::uint32_t kBaseSecond = 0x378;

// The base a number argument names: 0x278 or 0x378, 0xFFFF meaning 0x378.
constexpr std::optional<std::uint32_t> portBase(int number) {
    if (number == int(kBaseAny)) return kBaseSecond;
    if (number == int(kBaseFirst) || number == int(kBaseSecond)) return std::uint32_t(number);
    return std::nullopt;
}

// The driver's transfer modes.
enum class Mode : std::uint16_t { Epp = 0, Ecp = 1, Byte = 2, Nibble = 3 };

// Kinds 6 to 9 (and 12 to 15, 17 to 20) name the modes in this order.
constexpr Mode modeOfOffset(int offset) {
    return offset == 0 ? Mode::Epp : offset == 1 ? Mode::Ecp : offset == 2 ? Mode::Byte : Mode::Nibble;
}
// The driver's best-mode answer: 0 EPP, 1 ECP, 2 byte, anything else nibble.
constexpr Mode bestModeAnswer(std::uint16_t answer) {
    return answer <= 2 ? Mode(answer) : Mode::Nibble;
}

namespace request {
inline constexpr std::uint32_t kBestMode = 0x222004;  // out: 16-bit mode
inline constexpr std::uint32_t kSetMode = 0x222008;   // in: 16-bit mode
inline constexpr std::uint32_t kPoll = 0x22200C;      // out: 16-bit, 1 when data waits
// The emulator chain's requests.
inline constexpr std::uint32_t kInitChain = 0x22201C;
inline constexpr std::uint32_t kSelect = 0x222020;    // in: 32-bit index, 4 more bytes
inline constexpr std::uint32_t kEndTurn = 0x222024;
inline constexpr std::uint32_t kQueryChain = 0x222028;  // out: count, selection (-1 none), 4 bytes
inline constexpr std::uint32_t kReleasePort = 0x22202C;
}  // namespace request

// The port driver's device for a base: "Tlptdrv2\isa\io" and the base in
// upper-case hexadecimal.
inline std::string driverDeviceName(std::uint32_t base) {
    char name[40];
    std::snprintf(name, sizeof name, "Tlptdrv2\\isa\\io%X", static_cast<unsigned>(base));
    return name;
}

}  // namespace qel::transport::lpt
