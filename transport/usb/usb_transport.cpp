#include "transport/usb/usb_transport.h"

#include "transport/transport_error.h"
#include "transport/transport_kind.h"
#include "transport/usb/usb_requests.h"

#include <algorithm>
#include <cstring>

namespace qel::transport {

UsbTransport::UsbTransport() { timeOut_ = kInitialTimeOutMs; }

UsbTransport::~UsbTransport() = default;

bool UsbTransport::selectPipe(std::uint32_t pipe) {
    const std::uint8_t number[4] = {std::uint8_t(pipe), std::uint8_t(pipe >> 8), std::uint8_t(pipe >> 16),
                                    std::uint8_t(pipe >> 24)};
    return device_.control(usb::control::kSelectPipe, number, 0).has_value();
}

std::optional<std::vector<std::uint8_t>> UsbTransport::vendor(std::uint8_t request, std::uint16_t value,
                                                              std::uint32_t size) {
    const std::uint16_t length = request == usb::kDataWaiting ? std::uint16_t(usb::kDataWaitingReplySize) : 0;
    const auto setup = usb::setupRecord(request, value, length);
    auto reply = device_.control(usb::control::kVendor, setup, size);
    if (!reply || reply->size() < size) return std::nullopt;
    return reply;
}

int UsbTransport::Open(int kind, const char*, int number) {
    notify_ = number != 0;
    if (kind != kind::kUsb) return fail(error::kWrongKind);
    if (device_.isOpen()) return fail(error::kCannotConnect);
    if (!device_.open(usb::kDeviceName)) return fail(error::kCannotConnect);
    if (notify_) {
        const auto reply = vendor(usb::kNotify, 1, usb::kNotifyReplySize);
        if (!reply || (*reply)[0] != 1) {
            device_.close();
            return fail(error::kCannotConnect);
        }
    }
    buffer_.clear();
    bufferAt_ = 0;
    openKind_ = kind;
    return 1;
}

int UsbTransport::Close() {
    if (!device_.isOpen()) return 1;
    // The notification's outcome is not used, so a silent driver holds no close.
    if (notify_) device_.controlAndClose(usb::control::kVendor, usb::setupRecord(usb::kNotify, 0, 0), usb::kNotifyReplySize);
    device_.close();
    return 1;
}

// A device that went away fails every transfer with the transfer's own error.
int UsbTransport::Send(const char* data, int length) {
    if (!device_.isOpen()) return fail(error::kCannotSend);
    // After a request went unanswered, only the late answers to requests
    // other than bulk reads are stale. What the device holds for the host,
    // and what a late bulk read handed out, is a reply the target gave late:
    // the monitor protocol above counts it owed and passes it over, and
    // dropped here it would leave that count waiting for a reply that never
    // comes.
    device_.markSettled();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data),
                                              static_cast<std::size_t>(std::max(length, 0)));
    for (std::size_t at = 0; at < bytes.size(); at += usb::kMaxWrite) {
        const auto chunk = bytes.subspan(at, std::min(usb::kMaxWrite, bytes.size() - at));
        // A chunk never goes down a pipe that was not selected for it.
        if (!selectPipe(usb::kWritePipe)) return fail(error::kCannotSend);
        if (!device_.control(usb::control::kBulkWrite, chunk, 0)) return fail(error::kCannotSend);
    }
    // What was read before the send belongs to an earlier exchange.
    buffer_.clear();
    bufferAt_ = 0;
    return 1;
}

int UsbTransport::Receive(char* buffer, int length) {
    if (!device_.isOpen()) return fail(error::kCannotReceive);
    if (bufferAt_ >= buffer_.size()) {
        buffer_.clear();
        bufferAt_ = 0;
        if (!selectPipe(usb::kReadPipe)) return fail(error::kCannotReceive);
        auto read = device_.controlRead(usb::control::kBulkRead, usb::kReadSize);
        if (!read || read->empty()) return fail(error::kCannotReceive);
        buffer_ = std::move(*read);
    }
    const std::size_t give = std::min(buffer_.size() - bufferAt_, static_cast<std::size_t>(std::max(length, 0)));
    if (give > 0) std::memcpy(buffer, buffer_.data() + bufferAt_, give);
    bufferAt_ += give;
    lastReceiveSize_ = static_cast<std::int32_t>(give);
    return give == static_cast<std::size_t>(length) ? 1 : fail(error::kShortBlock);
}

int UsbTransport::Poll(int* pending) {
    *pending = 0;
    if (bufferAt_ < buffer_.size()) {
        *pending = 1;
        return 1;
    }
    if (!device_.isOpen()) return fail(error::kCannotReceive);
    const auto reply = vendor(usb::kDataWaiting, 0, usb::kDataWaitingReplySize);
    if (!reply) return fail(error::kCannotReceive);
    *pending = (*reply)[0] != 0 || device_.held() > 0 ? 1 : 0;
    return 1;
}

int UsbTransport::SetTimeOut(int seconds) {
    timeOut_ = seconds;
    device_.setTimeOut(std::chrono::milliseconds(secondsToMilliseconds(seconds)));
    return 1;
}

}  // namespace qel::transport
