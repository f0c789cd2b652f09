/*
 * Turns requests and replies into length-prefixed little-endian messages and back. The encoders
 * write the length word themselves, while the decoders take a body from which it has been cut;
 * between the two, messageLength tells a receiver from the first four bytes how many more to
 * collect. Each decoder checks the body's size before it reads at a fixed offset, which get32
 * relies on, since it does no check of its own.
 */
#include "platform/device/device_message.h"

namespace qel::device {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get32(std::span<const std::uint8_t> in) {
    // The top byte is widened to unsigned first: 0x80 or more shifted by 24 would not fit an int,
    // while the lower three do.
    return in[0] | (in[1] << 8) | (in[2] << 16) | (std::uint32_t(in[3]) << 24);
}

bool knownOperation(std::uint8_t op) { return op >= 1 && op <= 5; }

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeRequest(const DeviceRequest& request) {
    // Taking the fields off the constant keeps the sum from wrapping; the most data that passes is
    // 65552 - 13 = 65539 bytes.
    if (request.data.size() > kMaxMessage - kRequestFields) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(kLengthSize + kRequestFields + request.data.size());
    put32(out, static_cast<std::uint32_t>(kRequestFields + request.data.size()));
    put32(out, request.number);
    out.push_back(static_cast<std::uint8_t>(request.operation));
    put32(out, request.code);
    put32(out, request.replyLimit);
    out.insert(out.end(), request.data.begin(), request.data.end());
    return out;
}

std::vector<std::uint8_t> encodeReply(const DeviceReply& reply) {
    // Unlike a request, an oversized reply is cut, at 65552 - 5 = 65547 bytes, so there is always
    // a message to send.
    const std::size_t size = std::min(reply.data.size(), kMaxMessage - kReplyFields);
    std::vector<std::uint8_t> out;
    out.reserve(kLengthSize + kReplyFields + size);
    put32(out, static_cast<std::uint32_t>(kReplyFields + size));
    put32(out, reply.number);
    out.push_back(reply.done ? 1 : 0);
    out.insert(out.end(), reply.data.begin(), reply.data.begin() + static_cast<std::ptrdiff_t>(size));
    return out;
}

std::optional<std::size_t> messageLength(std::span<const std::uint8_t, kLengthSize> head) {
    const std::uint32_t length = get32(head);
    if (length == 0 || length > kMaxMessage) return std::nullopt;
    return length;
}

std::optional<DeviceRequest> decodeRequest(std::span<const std::uint8_t> body) {
    if (body.size() < kRequestFields || body.size() > kMaxMessage || !knownOperation(body[4])) return std::nullopt;
    DeviceRequest request;
    request.number = get32(body.subspan(0, 4));
    request.operation = static_cast<Operation>(body[4]);
    request.code = get32(body.subspan(5, 4));
    request.replyLimit = get32(body.subspan(9, 4));
    // A larger limit would promise more data than one reply message can carry.
    if (request.replyLimit > kMaxMessage - kReplyFields) return std::nullopt;
    request.data.assign(body.begin() + kRequestFields, body.end());
    return request;
}

std::optional<DeviceReply> decodeReply(std::span<const std::uint8_t> body) {
    if (body.size() < kReplyFields || body.size() > kMaxMessage || body[4] > 1) return std::nullopt;
    return DeviceReply{body[4] == 1, {body.begin() + kReplyFields, body.end()}, get32(body.subspan(0, 4))};
}

}  // namespace qel::device
