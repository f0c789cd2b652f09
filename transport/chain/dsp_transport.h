// The DSP control link (kinds 17 to 21) on the parallel-port driver: several
// processes take turns on the port, each holding the control semaphore
// "parlexDLL_DSPV_CTRL_Semaphore" from Lock to UnLock; transfers need the lock.
#pragma once

#include "platform/device/device_driver.h"
#include "platform/ipc/named_semaphore.h"
#include "transport/chain/chain_link.h"
#include "transport/pumping_wait.h"
#include "transport/transport.h"

#include <optional>

namespace qel::transport {

inline constexpr const char* kDspControlSemaphoreName = "parlexDLL_DSPV_CTRL_Semaphore";

class DspTransport final : public Transport {
public:
    DspTransport();
    ~DspTransport() override;

    // kind 17 EPP, 18 ECP, 19 byte, 20 nibble, 21 the driver's best; number: the port base.
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    // 16012 unless locked.
    int Send(const char* data, int length) override;
    int Receive(char* buffer, int length) override;
    // Locks for the question when not locked, and leaves the lock as it was.
    int Poll(int* pending) override;
    int SetTimeOut(int seconds) override;
    // Waits the time-out for the port (16007).
    int Lock() override;
    int UnLock() override;

    bool locked() const { return locked_; }

private:
    // Semantics of the fields:
    // control_: the port's turn, held while locked_.
    std::optional<ipc::NamedSemaphore> control_;
    bool locked_ = false;
    device::DeviceDriver device_{pollDevicePumping};
    chain::ModeCode mode_ = chain::ModeCode::Nibble;
};

}  // namespace qel::transport
