#pragma once
// The monitor's USB device: one user at a time, a write pipe that feeds the
// monitor session and a read pipe that hands out its replies, and the vendor
// requests of the notifications and the data-waiting question.

#include <cstdint>
#include <string>

#include "platform/device/device_server.h"
#include "simtarget/monitor_session.h"

namespace qel::sim {

class UsbDevice final : public device::DeviceHandler {
public:
    explicit UsbDevice(MonitorSession& session) : session_(session) {}

    bool attach(int client) override;
    device::DeviceReply handle(int client, const device::DeviceRequest& request) override;
    void detach(int client) override;

private:
    device::DeviceReply vendor(const device::DeviceRequest& request);

    MonitorSession& session_;
    int user_ = -1;     // the one client, -1 when none
    int pipe_ = -1;     // the selected pipe, -1 before the first selection
    std::string output_;  // monitor replies not read yet
};

}  // namespace qel::sim
