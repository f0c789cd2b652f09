#include "transport/card/card_protocol.h"

#include "transport/card/card_registers.h"
#include "transport/deadline.h"
#include "transport/poll_pace.h"

namespace qel::transport {

void CardProtocol::initialise() {
    for (std::uint8_t value : card::kInitialisation) registers_.write(card::offset::kControl, value);
}

bool CardProtocol::present() { return registers_.read(card::offset::kStatus).value_or(card::kNoCard) != card::kNoCard; }

bool CardProtocol::waitFor(std::uint8_t bit, std::chrono::milliseconds timeOut, OnStop onStop) {
    PumpingWait wait(onStop);
    // Measured on the monotonic clock, which never wraps, from the first
    // poll on: a card on the bus answers a status read in a microsecond, so
    // that the first phase's polls pass in a moment, but one reached through
    // its driver or a port device answers each in a round trip, and those
    // polls alone would wait several time-outs for a target with nothing to
    // hand over. The wait as a whole lasts one time-out.
    const Deadline deadline{timeOut};
    PollPace pace;
    for (int i = 0; i < kFirstPhasePolls && !deadline.passed(); ++i) {
        const auto status = registers_.read(card::offset::kStatus);
        if (!status) return false;
        if (*status & bit) return true;
        if (!wait.serve()) return false;
        pace.pause(deadline);
    }
    while (!deadline.passed()) {
        const auto status = registers_.read(card::offset::kStatus);
        if (!status) return false;
        if (*status & bit) return true;
        if (!wait.serve()) return false;
        pace.pause(deadline);
    }
    return false;
}

bool CardProtocol::send(const std::uint8_t* data, int length, std::chrono::milliseconds timeOut) {
    for (int i = 0; i < length; ++i) {
        if (!waitFor(card::kReadyToTake, timeOut, OnStop::GoesOn)) return false;
        if (!registers_.write(card::offset::kDataOut, data[i])) return false;
    }
    return true;
}

std::optional<std::uint8_t> CardProtocol::receive(std::chrono::milliseconds timeOut) {
    if (!waitFor(card::kByteWaiting, timeOut, OnStop::Ends)) return std::nullopt;
    return registers_.read(card::offset::kDataIn);
}

bool CardProtocol::byteWaiting() {
    return (registers_.read(card::offset::kStatus).value_or(0) & card::kByteWaiting) != 0;
}

}  // namespace qel::transport
