#include "transport/card/card_protocol.h"

#include "transport/card/card_registers.h"
#include "transport/deadline.h"

namespace qel::transport {

void CardProtocol::initialise() {
    for (std::uint8_t value : card::kInitialisation) registers_.write(card::offset::kControl, value);
}

bool CardProtocol::present() { return registers_.read(card::offset::kStatus).value_or(card::kNoCard) != card::kNoCard; }

bool CardProtocol::waitFor(std::uint8_t bit, std::chrono::milliseconds timeOut, OnStop onStop) {
    PumpingWait wait(onStop);
    for (int i = 0; i < kFirstPhasePolls; ++i) {
        const auto status = registers_.read(card::offset::kStatus);
        if (!status) return false;
        if (*status & bit) return true;
        if (!wait.serve()) return false;
    }
    // The second phase is measured on the monotonic clock, which never wraps.
    const Deadline deadline{timeOut};
    while (!deadline.passed()) {
        const auto status = registers_.read(card::offset::kStatus);
        if (!status) return false;
        if (*status & bit) return true;
        if (!wait.serve()) return false;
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
