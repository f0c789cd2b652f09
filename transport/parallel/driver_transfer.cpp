#include "transport/parallel/driver_transfer.h"

#include "transport/deadline.h"
#include "transport/parallel/lpt_port.h"
#include "transport/pumping_wait.h"
#include "transport/transport_error.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace qel::transport {
namespace {

// Between reads that found nothing, so a waiting receive does not spin.
constexpr auto kReadPause = std::chrono::milliseconds(1);

std::optional<std::uint16_t> answer16(const std::optional<std::vector<std::uint8_t>>& reply) {
    if (!reply || reply->size() != 2) return std::nullopt;
    return static_cast<std::uint16_t>((*reply)[0] | ((*reply)[1] << 8));
}

}  // namespace

TransferResult driverSend(device::DeviceDriver& device, const char* data, int length,
                          std::chrono::milliseconds timeOut) {
    // After a request went unanswered, only the late answers to requests
    // other than reads are stale. What the device holds for the host, and
    // what a late read handed out, is a reply the target gave late: the
    // monitor protocol above counts it owed and passes it over, and dropped
    // here it would leave that count waiting for a reply that never comes.
    device.markSettled();
    Deadline deadline{timeOut};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    const auto total = static_cast<std::size_t>(std::max(length, 0));
    std::size_t sent = 0;
    PumpingWait wait(OnStop::GoesOn);
    while (sent < total) {
        const auto taken = device.write({bytes + sent, total - sent});
        if (!taken) return {error::kCannotSend};
        // A device that takes bytes is not silent: a long block over a slow
        // device goes whole, and only a device that takes nothing for the
        // time-out ends the send.
        if (*taken > 0) deadline = Deadline{timeOut};
        sent += *taken;
        if (sent < total && deadline.passed()) return {error::kTimeOut};
        wait.serve();
    }
    return {};
}

TransferResult driverReceive(device::DeviceDriver& device, char* buffer, int length,
                             std::chrono::milliseconds timeOut) {
    const Deadline deadline{timeOut};
    const auto asked = static_cast<std::uint32_t>(std::max(length, 0));
    PumpingWait wait(OnStop::Ends);
    for (;;) {
        const auto got = device.read(asked);
        if (!got) return {error::kCannotReceive};
        if (!got->empty() || asked == 0) {
            std::memcpy(buffer, got->data(), got->size());
            const auto size = static_cast<std::int32_t>(got->size());
            return {got->size() == asked ? 0 : error::kShortBlock, size};
        }
        // A STOP that ends the wait: as if nothing came.
        if (deadline.passed() || !wait.serve()) return {error::kTimeOut};
        std::this_thread::sleep_for(kReadPause);
    }
}

std::optional<bool> driverDataWaiting(device::DeviceDriver& device) {
    const auto answer = answer16(device.control(lpt::request::kPoll, {}, 2));
    if (!answer) return std::nullopt;
    return *answer == 1 || device.held() > 0;
}

bool driverSetMode(device::DeviceDriver& device, std::uint16_t mode) {
    const std::uint8_t code[2] = {static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(mode >> 8)};
    return device.control(lpt::request::kSetMode, code, 0).has_value();
}

std::optional<std::uint16_t> driverBestMode(device::DeviceDriver& device) {
    return answer16(device.control(lpt::request::kBestMode, {}, 2));
}

}  // namespace qel::transport
