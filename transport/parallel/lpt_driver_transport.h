// The parallel port through its driver (kinds 6 to 10): the driver does the
// IEEE 1284 work; the link sets the mode, moves data with the device's reads
// and writes and asks the driver whether data waits. The semaphore
// "parlexDLL_LPT_NT_Semaphore" keeps other processes off the port.
#pragma once

#include "platform/device/device_driver.h"
#include "platform/ipc/named_semaphore.h"
#include "transport/pumping_wait.h"
#include "transport/transport.h"

#include <optional>

namespace qel::transport {

inline constexpr const char* kLptDriverSemaphoreName = "parlexDLL_LPT_NT_Semaphore";

class LptDriverTransport final : public Transport {
public:
    LptDriverTransport();
    ~LptDriverTransport() override;

    // kind 6 to 10 (10: the driver's best mode, which becomes the open kind);
    // number: the port base.
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    // Writes until all is taken; 16007 once a partial write outlasts the time-out.
    int Send(const char* data, int length) override;
    // Reads until something comes, for at most the time-out (16007).
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    int SetTimeOut(int seconds) override;

private:
    // Semantics of the fields:
    // semaphore_: held from a successful open to the close.
    std::optional<ipc::NamedSemaphore> semaphore_;
    // device_: the driver's device of the port, open while the link is.
    device::DeviceDriver device_{pollDevicePumping};
};

}  // namespace qel::transport
