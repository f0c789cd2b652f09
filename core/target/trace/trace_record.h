// One recorded bus cycle as the trace views use it, and the status bits that
// classify it.
#pragma once

#include <cstdint>

namespace qel::core::trace {

struct TraceRecord {
    std::uint32_t address = 0;  // 24 bits used
    std::uint32_t data = 0;     // 16 bits used
    std::uint16_t status = 0;
    std::uint8_t extra1 = 0;
    std::uint8_t extra2 = 0;
    double time = 0;  // a 40-bit count of trace clock cycles
};

namespace bit {
inline constexpr std::uint16_t kWrite = 1u << 0;
inline constexpr std::uint16_t kIgnore = 1u << 8;
inline constexpr std::uint16_t kFetchFollow = 1u << 9;
inline constexpr std::uint16_t kByteBus = 1u << 10;
inline constexpr std::uint16_t kBusKind = 1u << 11;
inline constexpr std::uint16_t kCodeFetch = 1u << 13;
inline constexpr std::uint16_t kByteLane = 1u << 14;
inline constexpr std::uint16_t kNoWord = 1u << 15;
}  // namespace bit

// The bits that tell fetches and vector reads apart.
inline constexpr std::uint16_t kKindMask =
    bit::kIgnore | bit::kFetchFollow | bit::kBusKind | bit::kCodeFetch | bit::kByteLane;

constexpr bool isFirstFetch(std::uint16_t s) { return (s & kKindMask) == (bit::kBusKind | bit::kCodeFetch); }
constexpr bool isFollowFetch(std::uint16_t s) {
    return (s & kKindMask) == (bit::kBusKind | bit::kCodeFetch | bit::kFetchFollow);
}
constexpr bool isFetch(std::uint16_t s) { return isFirstFetch(s) || isFollowFetch(s); }
constexpr bool isVectorRead(std::uint16_t s) { return (s & kKindMask) == bit::kBusKind; }
constexpr bool isByteBus(std::uint16_t s) { return (s & bit::kByteBus) != 0; }

// The instruction-queue status a cycle's successor reports for it: n bytes
// start a new instruction, m bytes continue the current one.
struct QueueStatus {
    int n = 0;
    int m = 0;
    bool valid = false;
};

constexpr QueueStatus queueStatus(std::uint16_t nextStatus) {
    const int b2 = (nextStatus >> 2) & 1, b3 = (nextStatus >> 3) & 1;
    const int b6 = (nextStatus >> 6) & 1, b7 = (nextStatus >> 7) & 1;
    QueueStatus q{b3 * 2 + b7, b6 * 2 + b2, true};
    if ((b2 | b3 | b6 | b7) == 0) q.valid = false;
    if ((q.n == 2 && q.m == 3) || (q.n == 3 && q.m >= 2)) q.valid = false;
    return q;
}

// The low-byte bits that report a queue status of n and m.
constexpr std::uint16_t queueStatusBits(int n, int m) {
    return static_cast<std::uint16_t>(((n >> 1) & 1) << 3 | (n & 1) << 7 | ((m >> 1) & 1) << 6 | (m & 1) << 2);
}

}  // namespace qel::core::trace
