// The parallel port's registers as pin levels: the hardware inverts some
// lines, and these helpers undo that so the IEEE 1284 phases read as the
// standard describes them. Status: bit 0 EPP time-out, 3 nFault, 4 Select,
// 5 PError, 6 nAck, 7 Busy. Control: bit 0 nStrobe, 1 nAutoFd, 2 nInit,
// 3 nSelectIn, 5 data direction in. The simulated port keeps the same table.
#pragma once

#include <cstdint>

namespace qel::transport::lpt {

namespace offset {
inline constexpr std::uint32_t kData = 0;
inline constexpr std::uint32_t kStatus = 1;
inline constexpr std::uint32_t kControl = 2;
inline constexpr std::uint32_t kEppAddress = 3;
inline constexpr std::uint32_t kEppData = 4;
inline constexpr std::uint32_t kEcpFifo = 0x400;
inline constexpr std::uint32_t kExtendedControl = 0x402;
}  // namespace offset

namespace status {
inline constexpr std::uint8_t kEppTimeOut = 0x01;
inline constexpr std::uint8_t kNFault = 0x08;
inline constexpr std::uint8_t kSelect = 0x10;
inline constexpr std::uint8_t kPError = 0x20;
inline constexpr std::uint8_t kNAck = 0x40;
inline constexpr std::uint8_t kBusy = 0x80;
}  // namespace status

namespace control {
inline constexpr std::uint8_t kNStrobe = 0x01;
inline constexpr std::uint8_t kNAutoFd = 0x02;
inline constexpr std::uint8_t kNInit = 0x04;
inline constexpr std::uint8_t kNSelectIn = 0x08;
inline constexpr std::uint8_t kDirectionIn = 0x20;
inline constexpr std::uint8_t kIdle = 15;          // all four lines high
inline constexpr std::uint8_t kCompatible = 7;     // idle with nSelectIn low
}  // namespace control

namespace ecr {
inline constexpr std::uint8_t kStandard = 0x15;
inline constexpr std::uint8_t kByte = 0x35;
inline constexpr std::uint8_t kEcp = 0x75;
inline constexpr std::uint8_t kFifoEmpty = 0x01;
inline constexpr std::uint8_t kFifoFull = 0x02;
}  // namespace ecr

// Extensibility bytes of the negotiation.
inline constexpr std::uint8_t kRequestEpp = 0x40;
inline constexpr std::uint8_t kRequestEcp = 0x10;
inline constexpr std::uint8_t kRequestByte = 0x01;
inline constexpr std::uint8_t kRequestNibble = 0x00;

constexpr std::uint8_t statusFromRaw(std::uint8_t raw) { return (raw ^ 0x80) & ~0x06; }
constexpr std::uint8_t statusToRaw(std::uint8_t levels) { return (levels ^ 0x86) & ~0x06; }
constexpr std::uint8_t controlFromRaw(std::uint8_t raw) { return (raw ^ 0x0B) & ~0xC0; }
constexpr std::uint8_t controlToRaw(std::uint8_t levels) { return (levels ^ 0x0B) & ~0xD0; }
// The four data bits of a nibble: nFault, Select, PError and, for the
// fourth, Busy in place of nAck.
constexpr std::uint8_t nibbleOf(std::uint8_t statusLevels) {
    return ((statusLevels >> 3) & 0x07) | ((statusLevels >> 4) & 0x08);
}

}  // namespace qel::transport::lpt
