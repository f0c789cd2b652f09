// A driver's device as its user sees it: opened by name, then control
// requests, reads and writes, each answered by whoever serves the device's
// socket (here the simulated target). Every wait is bounded by the time-out;
// a broken or silent server fails the request, and the device is then closed.
#pragma once

#include "platform/device/device_channel.h"
#include "platform/device/device_message.h"
#include "platform/system/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::device {

class DeviceDriver {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeOut{4000};

    // Its waits for the server wait as `wait` does.
    explicit DeviceDriver(ReadyWait wait = pollReady) : wait_(std::move(wait)) {}

    // False when nobody serves the device, the server is another user's, or
    // it refuses another user of the device.
    bool open(std::string_view deviceName);
    void close() { fd_.reset(); }
    bool isOpen() const { return static_cast<bool>(fd_); }
    void setTimeOut(std::chrono::milliseconds timeOut) { timeOut_ = timeOut; }

    // The output of a control request, at most outputSize bytes; none when refused or failed.
    std::optional<std::vector<std::uint8_t>> control(std::uint32_t code, std::span<const std::uint8_t> input,
                                                     std::uint32_t outputSize);
    // A last control request whose answer nobody needs: sent, and the device
    // closed without waiting for the server.
    void controlAndClose(std::uint32_t code, std::span<const std::uint8_t> input, std::uint32_t outputSize);
    // At most `size` bytes; possibly none.
    std::optional<std::vector<std::uint8_t>> read(std::uint32_t size);
    // The number of bytes the device took.
    std::optional<std::size_t> write(std::span<const std::uint8_t> data);
    // A register request of a port device.
    std::optional<std::vector<std::uint8_t>> request(Operation operation, std::uint32_t code,
                                                     std::span<const std::uint8_t> data, std::uint32_t replyLimit);

private:
    system::UniqueFd fd_;
    std::chrono::milliseconds timeOut_ = kDefaultTimeOut;
    ReadyWait wait_;
};

}  // namespace qel::device
