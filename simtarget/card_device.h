#pragma once
// The parallel interface card: four registers that read 0xFF until the
// initialisation sequence has been written to the control register, then a
// one-byte handshake each way with the monitor session. Reached either
// through the card driver's register requests or as port registers.

#include <cstdint>
#include <string>

#include "platform/device/device_server.h"
#include "simtarget/monitor_session.h"

namespace qel::sim {

class CardDevice final : public device::DeviceHandler {
public:
    // `throughDriver`: answers the driver's requests by offset; otherwise port
    // accesses by address from `base`.
    CardDevice(MonitorSession& session, uint32_t base, bool throughDriver)
        : session_(session), base_(base), throughDriver_(throughDriver) {}

    bool attach(int client) override;
    device::DeviceReply handle(int client, const device::DeviceRequest& request) override;
    void detach(int) override {}

private:
    uint8_t read(uint32_t offset);
    void write(uint32_t offset, uint8_t value);

    MonitorSession& session_;
    const uint32_t base_;
    const bool throughDriver_;
    std::size_t initialised_ = 0;  // how much of the sequence came in order
    std::string output_;
};

}  // namespace qel::sim
