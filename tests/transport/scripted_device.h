// A driver's device played by the test: the real device socket, served from
// a thread of the test by a function the test gives. Every request is kept.
#pragma once

#include "platform/device/device_server.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::testing {

class ScriptedDevice {
public:
    using Answer = std::function<device::DeviceReply(const device::DeviceRequest&)>;

    ScriptedDevice(const std::string& name, Answer answer);
    ~ScriptedDevice();
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    bool serving() const { return server_.has_value(); }
    std::vector<device::DeviceRequest> requests() const;
    std::vector<device::DeviceRequest> requestsOf(std::uint32_t code) const;
    // Requests of these control codes, in order: [code, data size] pairs.
    std::vector<std::pair<std::uint32_t, std::size_t>> transcript() const;

private:
    class Handler;
    std::optional<device::DeviceServer> server_;
    std::unique_ptr<Handler> handler_;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace qel::testing
