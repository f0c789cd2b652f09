#pragma once
// The parallel-port driver's device: the transfer modes the port offers, the
// data-waiting question, and the requests of an emulator chain. Behind the
// port sit one or more emulators, each with a board of its own; reads and
// writes reach the one selected (the only one, without a chain). Several
// programs may use the device at once: taking turns is their business.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/device_server.h"
#include "simtarget/execution_thread.h"
#include "simtarget/simulated_board.h"
#include "transport/parallel/lpt_port.h"

namespace qel::sim {

class LptDriverDevice final : public device::DeviceHandler {
public:
    // `modes`: those the port offers, best first; `emulators`: 1 without a chain.
    LptDriverDevice(const SimOptions& options, std::vector<transport::lpt::Mode> modes, int emulators);
    ~LptDriverDevice() override;

    bool attach(int client) override;
    device::DeviceReply handle(int client, const device::DeviceRequest& request) override;
    void detach(int client) override;

private:
    struct Emulator {
        explicit Emulator(const SimOptions& options) : board(options), execution(board.run) {}
        SimulatedBoard board;
        ExecutionThread execution;
        std::string output;  // replies not read yet
    };
    device::DeviceReply control(const device::DeviceRequest& request);
    Emulator* selected();

    std::vector<transport::lpt::Mode> modes_;
    std::vector<std::unique_ptr<Emulator>> emulators_;
    bool chain_ = false;
    // selected_: the emulator reads and writes reach; always 0 without a chain.
    int selected_ = 0;
};

}  // namespace qel::sim
