// The parallel interface card by its registers (kinds 4 and 5 where no card
// driver is served). The semaphore "parlexDLL_PARA_9X_Semaphore" keeps other
// processes off the card.
#pragma once

#include "platform/device/port_io.h"
#include "platform/ipc/named_semaphore.h"
#include "transport/card/card_protocol.h"
#include "transport/pumping_wait.h"
#include "transport/transport.h"

#include <optional>

namespace qel::transport {

inline constexpr const char* kParaPortSemaphoreName = "parlexDLL_PARA_9X_Semaphore";

class ParaPortTransport final : public Transport {
public:
    ParaPortTransport();
    ~ParaPortTransport() override;

    // kind 4 (PC card) or 5 (ISA card); number: the card's base.
    int Open(int kind, const char* text, int number) override;
    int Close() override;
    int Send(const char* data, int length) override;
    // One byte per receive: asking more gives the one byte and 16009.
    int Receive(char* buffer, int length) override;
    int Poll(int* pending) override;
    int SetTimeOut(int seconds) override;

private:
    class PortRegisters final : public CardRegisters {
    public:
        PortRegisters(std::uint32_t base) : port(base, pollDevicePumping), base_(base) {}
        std::optional<std::uint8_t> read(std::uint32_t offset) override;
        bool write(std::uint32_t offset, std::uint8_t value) override;
        device::PortIo port;

    private:
        std::uint32_t base_;
    };

    // Semantics of the fields:
    // semaphore_: held from a successful open to the close (lockHeld_).
    std::optional<ipc::NamedSemaphore> semaphore_;
    bool lockHeld_ = false;
    // registers_: the card's registers while open.
    std::optional<PortRegisters> registers_;
};

}  // namespace qel::transport
