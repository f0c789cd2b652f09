// How both card links move bytes, whichever way they reach the registers:
// one byte per handshake on the status bits, waits that poll a fixed number
// of times and then on, all within one time-out. A register that nothing
// answers (the card's driver or port device silent past its time-out) ends
// the transfer at once: its wait has already lasted the time-out, and every
// further poll would last as long.
//
// Nothing the card holds for the host is dropped, also after an access the
// card's driver or port device left unanswered: a card holds each byte the
// target hands it until the host reads it, and a reply the target gave late
// (to a command whose wait ran out) is still owed to the protocol above,
// which counts it and passes it over as the next command's reply is read.
// Dropped, it would leave that count waiting for a reply that never comes.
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
    // None when nothing answered the access.
    virtual std::optional<std::uint8_t> read(std::uint32_t offset) = 0;
    // False when nothing answered the access.
    virtual bool write(std::uint32_t offset, std::uint8_t value) = 0;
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
