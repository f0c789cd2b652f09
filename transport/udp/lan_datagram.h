// The LAN emulator's datagrams: an 18-byte header (code, more flag, 16-bit
// sequence number most significant byte first, 14 zero bytes) and up to 452
// payload bytes. Both the link and the simulated emulator build and read
// them here, so the two sides cannot drift apart. Pure functions over bytes:
// nothing here trusts a length it did not check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qel::transport::lan {

inline constexpr std::size_t kHeaderSize = 18;
inline constexpr std::size_t kMaxPayload = 452;
inline constexpr std::size_t kMaxDatagram = kHeaderSize + kMaxPayload;  // 470
// A query answer shorter than this lacks the front end's port; longer ones
// are read up to kQueryAnswerRead bytes.
inline constexpr std::size_t kQueryAnswerMinimum = 34;
inline constexpr std::size_t kQueryAnswerRead = 37;

namespace code {
// Host to emulator.
inline constexpr std::uint8_t kData = 0;
inline constexpr std::uint8_t kConnect = 1;
inline constexpr std::uint8_t kDisconnect = 2;
inline constexpr std::uint8_t kRequestData = 9;
inline constexpr std::uint8_t kPoll = 10;
inline constexpr std::uint8_t kQuery = 128;     // to the query port
inline constexpr std::uint8_t kTakeOver = 129;  // to the query port
// Emulator to host.
inline constexpr std::uint8_t kDataDone = 3;
inline constexpr std::uint8_t kDataWorking = 4;
inline constexpr std::uint8_t kConnectDone = 5;
inline constexpr std::uint8_t kConnectWorking = 6;
inline constexpr std::uint8_t kDisconnectDone = 7;
inline constexpr std::uint8_t kDisconnectWorking = 8;
inline constexpr std::uint8_t kDataReady = 11;
inline constexpr std::uint8_t kWait = 12;  // nothing yet
inline constexpr std::uint8_t kQueryDone = 130;
inline constexpr std::uint8_t kQueryWorking = 131;
inline constexpr std::uint8_t kTakeOverDone = 132;
inline constexpr std::uint8_t kTakeOverWorking = 133;
}  // namespace code

// The accepted answers of an acknowledged command.
struct AnswerCodes {
    std::uint8_t done;
    std::uint8_t working;
};

// The answers of the commands that are acknowledged; none for the others.
constexpr std::optional<AnswerCodes> answerCodes(std::uint8_t command) {
    switch (command) {
    case code::kData: return AnswerCodes{code::kDataDone, code::kDataWorking};
    case code::kConnect: return AnswerCodes{code::kConnectDone, code::kConnectWorking};
    case code::kDisconnect: return AnswerCodes{code::kDisconnectDone, code::kDisconnectWorking};
    case code::kQuery: return AnswerCodes{code::kQueryDone, code::kQueryWorking};
    case code::kTakeOver: return AnswerCodes{code::kTakeOverDone, code::kTakeOverWorking};
    default: return std::nullopt;
    }
}

struct Header {
    std::uint8_t code = 0;
    std::uint8_t more = 0;
    std::uint16_t sequence = 0;
};

// A whole datagram; the payload is cut at kMaxPayload.
inline std::vector<std::uint8_t> encode(const Header& header, std::span<const std::uint8_t> payload = {}) {
    const std::size_t size = payload.size() < kMaxPayload ? payload.size() : kMaxPayload;
    std::vector<std::uint8_t> out(kHeaderSize + size, 0);
    out[0] = header.code;
    out[1] = header.more;
    out[2] = static_cast<std::uint8_t>(header.sequence >> 8);
    out[3] = static_cast<std::uint8_t>(header.sequence);
    for (std::size_t i = 0; i < size; ++i) out[kHeaderSize + i] = payload[i];
    return out;
}

// The header of a datagram of a valid size (18 to 470 bytes), else none.
inline std::optional<Header> decode(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < kHeaderSize || datagram.size() > kMaxDatagram) return std::nullopt;
    return Header{datagram[0], datagram[1],
                  static_cast<std::uint16_t>((datagram[2] << 8) | datagram[3])};
}

inline std::span<const std::uint8_t> payloadOf(std::span<const std::uint8_t> datagram) {
    return datagram.size() > kHeaderSize ? datagram.subspan(kHeaderSize) : std::span<const std::uint8_t>{};
}

// Sequence numbers compare as 16-bit serial numbers: a is before b when b is
// less than half the number space ahead of it, so the counter wraps cleanly.
constexpr bool sequenceBefore(std::uint16_t a, std::uint16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a - b)) < 0;
}

// The emulator's answer to a query: who holds it, if anyone. Multi-byte
// values are stored least significant byte first.
struct QueryAnswer {
    std::uint8_t code = code::kQueryDone;
    std::uint16_t inUse = 0;
    std::array<std::uint16_t, 3> ethernet{};
    std::uint32_t ipv4 = 0;  // as a number: 127.0.0.1 is 0x7F000001
    std::uint16_t port = 0;
};

namespace query_offset {
inline constexpr std::size_t kInUse = 18;
inline constexpr std::size_t kEthernet = 20;
inline constexpr std::size_t kIpv4 = 28;
inline constexpr std::size_t kPort = 32;
}  // namespace query_offset

inline std::vector<std::uint8_t> encodeQueryAnswer(const QueryAnswer& answer) {
    std::vector<std::uint8_t> out = encode(Header{answer.code, 0, 0});
    out.resize(kQueryAnswerRead - 1, 0);  // through the port, as the emulator sends it
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(query_offset::kInUse, answer.inUse);
    for (std::size_t i = 0; i < 3; ++i) put16(query_offset::kEthernet + 2 * i, answer.ethernet[i]);
    put16(query_offset::kIpv4, static_cast<std::uint16_t>(answer.ipv4));
    put16(query_offset::kIpv4 + 2, static_cast<std::uint16_t>(answer.ipv4 >> 16));
    put16(query_offset::kPort, answer.port);
    return out;
}

// A query answer of at least kQueryAnswerMinimum bytes, else none.
inline std::optional<QueryAnswer> decodeQueryAnswer(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < kQueryAnswerMinimum || datagram.size() > kMaxDatagram) return std::nullopt;
    auto get16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(datagram[at] | (datagram[at + 1] << 8));
    };
    QueryAnswer answer;
    answer.code = datagram[0];
    answer.inUse = get16(query_offset::kInUse);
    for (std::size_t i = 0; i < 3; ++i) answer.ethernet[i] = get16(query_offset::kEthernet + 2 * i);
    answer.ipv4 = get16(query_offset::kIpv4) | (std::uint32_t(get16(query_offset::kIpv4 + 2)) << 16);
    answer.port = get16(query_offset::kPort);
    return answer;
}

}  // namespace qel::transport::lan
