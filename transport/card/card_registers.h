// The parallel interface card: four registers from its base, the sequence
// that initialises it, the bases each kind accepts, and its driver's two
// requests. The simulated card answers the same table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qel::transport::card {

inline constexpr int kPcCard = 4;
inline constexpr int kIsaCard = 5;

namespace offset {
inline constexpr std::uint32_t kDataIn = 0;
inline constexpr std::uint32_t kDataOut = 2;
inline constexpr std::uint32_t kStatus = 4;
inline constexpr std::uint32_t kControl = 6;
}  // namespace offset

inline constexpr std::uint8_t kReadyToTake = 0x01;  // status bit 0
inline constexpr std::uint8_t kByteWaiting = 0x08;  // status bit 3
inline constexpr std::uint8_t kNoCard = 0xFF;       // what the status of no card reads
inline constexpr std::array<std::uint8_t, 4> kInitialisation{0xB5, 0x05, 0x09, 0x0C};

inline constexpr const char* kDriverDevice = "pcx7715";
namespace request {
inline constexpr std::uint32_t kWriteRegister = 0x9C40A440;  // 32-bit offset, the byte
inline constexpr std::uint32_t kReadRegister = 0x9C406400;   // 32-bit offset; out: one byte
}  // namespace request

// The base a number argument gives a kind: 0xFFFF chooses 0xFFD0 for the PC
// card and 0x100 for the ISA card; a PC card's base ends in 0xD0, an ISA
// card's has bits 1 and 2 clear and is at most 0xFFF9.
constexpr std::optional<std::uint32_t> cardBase(int kind, int number) {
    if (kind != kPcCard && kind != kIsaCard) return std::nullopt;
    if (number == 0xFFFF) return kind == kPcCard ? 0xFFD0u : 0x100u;
    if (number < 0 || number > 0xFFFF) return std::nullopt;
    const auto base = static_cast<std::uint32_t>(number);
    if (kind == kPcCard) return (base & 0xFF) == 0xD0 ? std::optional(base) : std::nullopt;
    return (base & 0x06) == 0 && base <= 0xFFF9 ? std::optional(base) : std::nullopt;
}

}  // namespace qel::transport::card
