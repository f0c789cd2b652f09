// How both card links move bytes, whichever way they reach the registers:
// one byte per handshake on the status bits, waits that poll a fixed number
// of times and then until the time-out.
#pragma once

#include "transport/pumping_wait.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace qel::transport {

// A card's registers by offset from its base.
class CardRegisters {
public:
    virtual ~CardRegisters() = default;
    virtual std::uint8_t read(std::uint32_t offset) = 0;
    virtual void write(std::uint32_t offset, std::uint8_t value) = 0;
};

class CardProtocol {
public:
    static constexpr int kFirstPhasePolls = 65520;

    explicit CardProtocol(CardRegisters& registers) : registers_(registers) {}

    void initialise();
    // True when a card answers: its status does not read as nothing.
    bool present();
    // Every byte, or false once a wait ran out.
    bool send(const std::uint8_t* data, int length, std::chrono::milliseconds timeOut);
    // One byte, or none once the wait ran out.
    std::optional<std::uint8_t> receive(std::chrono::milliseconds timeOut);
    bool byteWaiting();

private:
    bool waitFor(std::uint8_t bit, std::chrono::milliseconds timeOut, OnStop onStop);

    CardRegisters& registers_;
};

}  // namespace qel::transport
