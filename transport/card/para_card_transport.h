// The parallel interface card through its driver (kinds 4 and 5 where the
// card driver is served): every register access is a driver request. The
// semaphore "parlexDLL_PARA_NT_Semaphore" keeps other processes off the card.
#pragma once

#include "platform/device/device_driver.h"
#include "platform/ipc/named_semaphore.h"
#include "transport/card/card_protocol.h"
#include "transport/pumping_wait.h"
#include "transport/transport.h"

#include <optional>

namespace qel::transport {

inline constexpr const char* kParaCardSemaphoreName = "parlexDLL_PARA_NT_Semaphore";

class ParaCardTransport final : public Transport {
public:
    ParaCardTransport();
    ~ParaCardTransport() override;

    // kind 4 (PC card) or 5 (ISA card); number: the card's base.
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    int Send(const char* data, int length) override;
    // One byte per receive: asking more gives the one byte and 16009.
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    int SetTimeOut(int seconds) override;

private:
    class DriverRegisters final : public CardRegisters {
    public:
        explicit DriverRegisters(device::DeviceDriver& driver) : driver_(driver) {}
        // A request answered with anything but exactly one byte reads as 0;
        // one not answered at all reads as nothing.
        std::optional<std::uint8_t> read(std::uint32_t offset) override;
        bool write(std::uint32_t offset, std::uint8_t value) override;

    private:
        device::DeviceDriver& driver_;
    };

    // Semantics of the fields:
    // semaphore_: held from a successful open to the close.
    std::optional<ipc::NamedSemaphore> semaphore_;
    // device_: the card driver's device, open while the link is.
    device::DeviceDriver device_{pollDevicePumping};
    DriverRegisters registers_{device_};
};

}  // namespace qel::transport
