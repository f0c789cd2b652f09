#pragma once
// The peripheral at the far end of a parallel port, register by register:
// it answers the host's control lines as an IEEE 1284 peripheral does
// (negotiation, nibble and byte reverse transfers, EPP, ECP with its FIFO,
// termination) for the modes it is given, and feeds the bytes it receives
// to the monitor session. Registers nobody has read 0xFF.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device_server.h"
#include "simtarget/monitor_session.h"
#include "transport/parallel/lpt_port.h"

namespace qel::sim {

class LptPortDevice final : public device::DeviceHandler {
public:
    LptPortDevice(MonitorSession& session, uint32_t base, std::vector<transport::lpt::Mode> modes);

    bool attach(int client) override;
    device::DeviceReply handle(int client, const device::DeviceRequest& request) override;
    void detach(int) override {}

    uint8_t read(uint32_t address);
    void write(uint32_t address, uint8_t value);

private:
    enum class Phase {
        Compatible,    // no mode; compatible-mode strobes carry bytes in
        Requested,     // the host asked for a mode
        Strobed,       // and strobed the request
        Refused,
        RefusedAck,
        Idle,          // in the negotiated mode, between bytes
        NibbleLow,     // low nibble shown
        NibbleGap,
        NibbleHigh,    // high nibble shown
        ByteShown,
        ByteTaken,
        Terminating,
        TerminatingAck,
    };
    bool offers(transport::lpt::Mode mode) const;
    uint8_t statusLevels() const;
    void onControl(uint8_t levels);
    void feed(uint8_t byte);
    void pop();
    void reset();

    MonitorSession& session_;
    const uint32_t base_;
    const std::vector<transport::lpt::Mode> modes_;
    Phase phase_ = Phase::Compatible;
    std::optional<transport::lpt::Mode> mode_;  // the negotiated mode
    uint8_t request_ = 0;      // the extensibility byte asked for
    uint8_t control_ = 0x0F;   // control lines as levels
    uint8_t hostData_ = 0;     // what the host drives on the data lines
    uint8_t peripheralData_ = 0xFF;
    uint8_t ecr_ = 0x15;
    bool busy_ = false;        // compatible mode: a byte is being taken
    bool eppTimeOut_ = false;
    bool ecpForward_ = false;  // ECP: PError high, the host sends
    std::string output_;       // monitor replies not sent yet
};

}  // namespace qel::sim
