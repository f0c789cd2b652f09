// What the USB link asks of the monitor's USB device: its control codes and
// the vendor requests of its set-up record. The simulated device answers the
// same table.
#pragma once

#include <array>
#include <cstdint>

namespace qel::transport::usb {

inline constexpr const char* kDeviceName = "USBMON0";

namespace control {
inline constexpr std::uint32_t kSelectPipe = 0x222018;  // 32-bit pipe number
inline constexpr std::uint32_t kBulkWrite = 0x222012;
inline constexpr std::uint32_t kBulkRead = 0x222001;
inline constexpr std::uint32_t kVendor = 0x222008;      // 12-byte set-up record
}  // namespace control

inline constexpr std::uint32_t kWritePipe = 1;
inline constexpr std::uint32_t kReadPipe = 0;
inline constexpr std::size_t kMaxWrite = 4096;
inline constexpr std::size_t kReadSize = 1024;

inline constexpr std::uint8_t kVendorRequestType = 0xC2;
inline constexpr std::uint8_t kNotify = 0x20;        // value 1 open, 0 close
inline constexpr std::uint8_t kDataWaiting = 0x30;
inline constexpr std::uint32_t kNotifyReplySize = 10;
inline constexpr std::uint32_t kDataWaitingReplySize = 8;
inline constexpr std::size_t kSetupSize = 12;

// Request type, request, value, index, length (16-bit, least significant
// byte first) and a 32-bit zero.
constexpr std::array<std::uint8_t, kSetupSize> setupRecord(std::uint8_t request, std::uint16_t value,
                                                           std::uint16_t length) {
    return {kVendorRequestType, request, std::uint8_t(value), std::uint8_t(value >> 8), 0, 0,
            std::uint8_t(length), std::uint8_t(length >> 8), 0, 0, 0, 0};
}

}  // namespace qel::transport::usb
