/*
 * Passes bytes between the card's registers and a monitor session. handle() turns a driver request
 * or a port access into read() or write(); a byte written to the data register goes to the
 * session, whose answer queues in output_ until the host reads it out byte by byte. Until the
 * initialisation sequence is complete, reads answer kNoCard and data writes are dropped.
 */
#include "simtarget/card_device.h"

#include "transport/card/card_registers.h"

namespace qel::sim {

namespace card = transport::card;

bool CardDevice::attach(int) {
    // A client that attaches must write the sequence again and finds no bytes left from the one
    // before.
    initialised_ = 0;
    output_.clear();
    session_.restart();
    return true;
}

uint8_t CardDevice::read(uint32_t offset) {
    if (initialised_ < card::kInitialisation.size()) return card::kNoCard;
    switch (offset) {
    case card::offset::kStatus: return uint8_t(card::kReadyToTake | (output_.empty() ? 0 : card::kByteWaiting));
    case card::offset::kDataIn: {
        if (output_.empty()) return 0;
        const uint8_t byte = uint8_t(output_.front());
        output_.erase(0, 1);
        session_.handedOut(1);
        return byte;
    }
    default: return 0xFF;
    }
}

void CardDevice::write(uint32_t offset, uint8_t value) {
    if (offset == card::offset::kControl) {
        // A wrong byte starts the sequence over, but one equal to its first byte already counts as
        // step one. Once the sequence is complete, control writes change nothing.
        if (initialised_ < card::kInitialisation.size())
            initialised_ = value == card::kInitialisation[initialised_] ? initialised_ + 1
                         : value == card::kInitialisation[0]            ? 1
                                                                         : 0;
        return;
    }
    if (offset == card::offset::kDataOut && initialised_ == card::kInitialisation.size())
        output_ += session_.receive(std::span(&value, 1));
}

device::DeviceReply CardDevice::handle(int, const device::DeviceRequest& request) {
    const auto& in = request.data;
    if (throughDriver_ && request.operation == device::Operation::Control) {
        if (in.size() < 4) return {};
        // The offset comes least significant byte first. The last byte is widened before its
        // shift, as 0x80 or more would not fit a signed int.
        const uint32_t offset = in[0] | (in[1] << 8) | (in[2] << 16) | (uint32_t(in[3]) << 24);
        if (request.code == card::request::kReadRegister && in.size() == 4) return {true, {read(offset)}};
        if (request.code == card::request::kWriteRegister && in.size() == 5) {
            write(offset, in[4]);
            return {true, {}};
        }
        return {};
    }
    // The test against base_ comes before the subtraction, which is meaningful only from base_
    // upwards. Outside the registers a port read gives 0xFF and other requests succeed without
    // effect.
    if (throughDriver_ || request.code < base_ || request.code - base_ > card::offset::kControl) {
        return request.operation == device::Operation::PortIn ? device::DeviceReply{true, {0xFF}}
                                                              : device::DeviceReply{true, {}};
    }
    if (request.operation == device::Operation::PortIn) return {true, {read(request.code - base_)}};
    if (request.operation == device::Operation::PortOut && in.size() == 1) {
        write(request.code - base_, in[0]);
        return {true, {}};
    }
    return {};
}

}  // namespace qel::sim
