// The messages between a device's user and the program that stands in for
// its driver, over a per-user Unix-domain socket. Every message is a 32-bit
// length (little-endian) and that many bytes:
//   request: number (32-bit), operation (1 byte), code (32-bit), reply limit
//            (32-bit), data
//   reply:   number (32-bit), result (1 byte: 1 done, 0 refused), data (at
//            most the limit)
// A reply carries the number of the request it answers (the greeting, which
// answers none, carries 0), so that the user tells a late answer to a
// request it gave up on from the answer to the one it waits for.
// Operations: a control request (code = control code), a read (the limit is
// the buffer size), a write (data), a register read (code = address) and a
// register write (code = address, one data byte). Pure functions over bytes;
// every length is checked against kMaxMessage before anything is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qel::device {

enum class Operation : std::uint8_t { Control = 1, Read = 2, Write = 3, PortIn = 4, PortOut = 5 };

// The most any message may carry after its length word: a 64 KB block and
// the request's fields.
inline constexpr std::size_t kMaxMessage = 65536 + 16;
inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kRequestFields = 13;
inline constexpr std::size_t kReplyFields = 5;

struct DeviceRequest {
    Operation operation = Operation::Control;
    std::uint32_t code = 0;
    std::uint32_t replyLimit = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t number = 0;
};

struct DeviceReply {
    bool done = false;
    std::vector<std::uint8_t> data;
    std::uint32_t number = 0;
};

// Whole messages, length word included; nullopt when the data would exceed kMaxMessage.
std::optional<std::vector<std::uint8_t>> encodeRequest(const DeviceRequest& request);
std::vector<std::uint8_t> encodeReply(const DeviceReply& reply);

// The length a message's first four bytes announce, when it is within kMaxMessage.
std::optional<std::size_t> messageLength(std::span<const std::uint8_t, kLengthSize> head);
// A message body (after its length word): nullopt when malformed.
std::optional<DeviceRequest> decodeRequest(std::span<const std::uint8_t> body);
std::optional<DeviceReply> decodeReply(std::span<const std::uint8_t> body);

}  // namespace qel::device
