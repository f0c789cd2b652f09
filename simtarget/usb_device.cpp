/*
 * Connects device requests to the monitor session for a single attached client. The client selects
 * a pipe, then bulk writes feed the session and its replies collect in a buffer that bulk reads
 * drain in order. Requests that do not fit the selected pipe or the expected sizes get a default
 * reply.
 */
#include "simtarget/usb_device.h"

#include "transport/usb/usb_requests.h"

#include <algorithm>

namespace qel::sim {

namespace usb = transport::usb;

bool UsbDevice::attach(int client) {
    if (user_ >= 0) return false;
    user_ = client;
    // The pipe selection and unread output of the previous user are discarded, so a new one must
    // select a pipe first.
    pipe_ = -1;
    output_.clear();
    session_.restart();
    return true;
}

void UsbDevice::detach(int client) {
    // A client that was refused does not release the current user's hold.
    if (client == user_) user_ = -1;
}

device::DeviceReply UsbDevice::vendor(const device::DeviceRequest& request) {
    const auto& setup = request.data;
    if (setup.size() != usb::kSetupSize || setup[0] != usb::kVendorRequestType) return {};
    // The reply fills the whole requested length, with zeros after the first byte.
    std::vector<uint8_t> reply(request.replyLimit, 0);
    if (setup[1] == usb::kNotify && request.replyLimit >= usb::kNotifyReplySize) {
        reply[0] = 1;
        return {true, reply};
    }
    if (setup[1] == usb::kDataWaiting && request.replyLimit >= usb::kDataWaitingReplySize) {
        reply[0] = output_.empty() ? 0 : 1;
        return {true, reply};
    }
    return {};
}

device::DeviceReply UsbDevice::handle(int, const device::DeviceRequest& request) {
    if (request.operation != device::Operation::Control) return {};
    switch (request.code) {
    case usb::control::kSelectPipe:
        if (request.data.size() != 4 || request.data[0] > 1 || request.data[1] || request.data[2] || request.data[3])
            return {};
        pipe_ = request.data[0];
        return {true, {}};
    case usb::control::kBulkWrite:
        if (pipe_ != int(usb::kWritePipe) || request.data.size() > usb::kMaxWrite) return {};
        output_ += session_.receive(request.data);
        return {true, {}};
    case usb::control::kBulkRead: {
        if (pipe_ != int(usb::kReadPipe)) return {};
        // With no output waiting this is zero, and the read succeeds with an empty reply.
        const std::size_t size = std::min<std::size_t>({output_.size(), request.replyLimit, usb::kReadSize});
        device::DeviceReply reply{true, {output_.begin(), output_.begin() + std::ptrdiff_t(size)}};
        output_.erase(0, size);
        session_.handedOut(size);
        return reply;
    }
    case usb::control::kVendor: return vendor(request);
    default: return {};
    }
}

}  // namespace qel::sim
