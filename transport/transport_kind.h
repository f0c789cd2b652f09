// The numbered kinds of link that COM_Open accepts (TransportKind).
#pragma once

namespace qel::transport::kind {

inline constexpr int kSerial = 1;
inline constexpr int kLanEmulator = 2;
inline constexpr int kTcpOrSimulator = 3;
inline constexpr int kParallelCardFirst = 4;
inline constexpr int kParallelPortFirst = 6;
inline constexpr int kParallelPortLast = 10;
inline constexpr int kUsb = 11;
inline constexpr int kMultiEmulatorFirst = 12;
inline constexpr int kMultiEmulatorLast = 15;
inline constexpr int kDspFirst = 17;
inline constexpr int kDspLast = 21;

}  // namespace qel::transport::kind
