// The transport's error numbers (TransportError). Their texts live in the
// command language's error table; the library only reports the numbers.
#pragma once

#include <cstdint>

namespace qel::transport {

namespace error {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kAlreadyConnected = 16000;
inline constexpr std::int32_t kWrongKind = 16003;
inline constexpr std::int32_t kNotConnected = 16004;
inline constexpr std::int32_t kCannotConnect = 16005;
inline constexpr std::int32_t kTimeOut = 16007;
inline constexpr std::int32_t kShortBlock = 16009;
inline constexpr std::int32_t kBadParameter = 16010;
inline constexpr std::int32_t kConnectionClosed = 16012;
inline constexpr std::int32_t kCannotSend = 16013;
inline constexpr std::int32_t kCannotReceive = 16014;
inline constexpr std::int32_t kTargetInUse = 16015;
inline constexpr std::int32_t kNotSupported = 16016;
inline constexpr std::int32_t kBadSetting = 16019;
inline constexpr std::int32_t kOverrun = 16020;
// A raw block, an open or a close begun by a handler that a pump below other
// target work ran: refused as on a running target, nothing sent.
inline constexpr std::int32_t kTargetBusy = 16213;
}  // namespace error

}  // namespace qel::transport
