/*
 * Plays the peripheral as a state machine driven by the host's register accesses. A write to the
 * control register reaches onControl, which compares the new line levels with the previous ones
 * and moves phase_; reading the status register shows the levels that belong to that phase. Bytes
 * from the host go through feed() into the monitor session, whose replies wait in output_ and
 * leave from its front through pop(). Negotiation sets mode_, which decides whether the EPP and
 * ECP data registers carry anything.
 */
#include "simtarget/lpt_port_device.h"

#include <algorithm>

#include "transport/parallel/lpt_registers.h"

namespace qel::sim {

namespace lpt = transport::lpt;
namespace st = lpt::status;
namespace ct = lpt::control;
using lpt::Mode;

namespace {

constexpr uint8_t kCompatibleStatus = st::kNAck | st::kSelect | st::kNFault;
constexpr std::size_t kFifoDepth = 16;

// The four bits of a nibble on nFault, Select, PError and Busy.
uint8_t nibbleLines(uint8_t nibble) {
    // Nibble bits 0 to 2 move to bits 3 to 5, and bit 3 moves to bit 7. For the byte 0x4B the low
    // nibble 0xB gives 0x98 and the high nibble 4 gives 0x20.
    return uint8_t(((nibble & 0x07) << 3) | ((nibble & 0x08) << 4));
}

std::optional<Mode> modeOfRequest(uint8_t request) {
    switch (request) {
    case lpt::kRequestNibble: return Mode::Nibble;
    case lpt::kRequestByte: return Mode::Byte;
    case lpt::kRequestEpp: return Mode::Epp;
    case lpt::kRequestEcp: return Mode::Ecp;
    default: return std::nullopt;
    }
}

}  // namespace

LptPortDevice::LptPortDevice(MonitorSession& session, uint32_t base, std::vector<Mode> modes)
    : session_(session), base_(base), modes_(std::move(modes)) {}

bool LptPortDevice::offers(Mode mode) const { return std::find(modes_.begin(), modes_.end(), mode) != modes_.end(); }

bool LptPortDevice::attach(int) {
    reset();
    // reset() leaves output_ alone, because a host may reset the lines with replies still waiting;
    // a new client must not receive the previous one's, so they are dropped here.
    output_.clear();
    session_.restart();
    return true;
}

void LptPortDevice::reset() {
    phase_ = Phase::Compatible;
    mode_.reset();
    busy_ = false;
    ecpForward_ = false;
}

void LptPortDevice::feed(uint8_t byte) { output_ += session_.receive(std::span(&byte, 1)); }

void LptPortDevice::pop() {
    if (output_.empty()) return;
    // The byte leaves output_ only once the host has taken it, and the session is told of each
    // one.
    output_.erase(0, 1);
    session_.handedOut(1);
}

uint8_t LptPortDevice::statusLevels() const {
    const uint8_t timeOut = eppTimeOut_ ? st::kEppTimeOut : 0;
    // In nibble and byte modes nFault and PError are high while there is nothing to send; both low
    // tell the host that a byte waits.
    const uint8_t nothing = output_.empty() ? (st::kNFault | st::kPError) : 0;
    const uint8_t front = output_.empty() ? 0 : uint8_t(output_.front());
    const bool nibbleMode = mode_ == Mode::Nibble;
    uint8_t s = 0;
    switch (phase_) {
    case Phase::Compatible: s = kCompatibleStatus | (busy_ ? st::kBusy : 0); break;
    case Phase::Requested:
    case Phase::Strobed: s = st::kNFault | st::kSelect | st::kPError; break;
    // Select carries the verdict, and its sense depends on the request: nibble mode is accepted
    // with Select low and refused with it high, byte and ECP modes the other way round.
    case Phase::Refused: s = st::kNAck | st::kBusy | (request_ == lpt::kRequestNibble ? st::kSelect : 0); break;
    case Phase::RefusedAck: s = st::kBusy; break;
    case Phase::Idle:
        // mode_ has a value here: it is set before Idle is first entered, and reset(), which
        // clears it, also leaves Idle.
        switch (*mode_) {
        case Mode::Nibble: s = st::kNAck | nothing; break;
        case Mode::Byte: s = st::kNAck | st::kSelect | nothing; break;
        case Mode::Epp: s = st::kNAck | st::kNFault | (output_.empty() ? 0 : st::kSelect); break;
        case Mode::Ecp: s = st::kNAck | st::kSelect | st::kNFault | (ecpForward_ ? st::kPError : 0); break;
        }
        break;
    case Phase::NibbleLow: s = nibbleLines(front & 0x0F); break;
    case Phase::NibbleGap: s = nibbleLines(front & 0x0F) | st::kNAck; break;
    case Phase::NibbleHigh: s = nibbleLines(front >> 4); break;
    case Phase::ByteShown: s = st::kSelect; break;
    case Phase::ByteTaken: s = st::kSelect | st::kNAck; break;
    case Phase::Terminating: s = st::kBusy | st::kNFault | (nibbleMode ? st::kSelect : 0); break;
    case Phase::TerminatingAck: s = st::kBusy | st::kNAck | st::kNFault; break;
    }
    return s | timeOut;
}

void LptPortDevice::onControl(uint8_t levels) {
    const uint8_t old = control_;
    control_ = levels;
    // Bytes and phases advance on edges. Writing the same levels twice makes no edge, so a strobe
    // held low carries in one byte, not one per write.
    const auto falling = [&](uint8_t line) { return (old & line) && !(levels & line); };
    const auto rising = [&](uint8_t line) { return !(old & line) && (levels & line); };
    // In ECP mode nInit sets the transfer direction; in the other modes and without one, nInit low
    // abandons whatever is going on. A byte half shown then stays in output_, since pop() has not
    // run.
    if (!(levels & ct::kNInit) && mode_ != Mode::Ecp) {
        reset();
        return;
    }
    switch (phase_) {
    case Phase::Compatible:
        if ((levels & ct::kNSelectIn) && !(levels & ct::kNAutoFd)) {
            // The request is whatever the data register holds at this moment, so the host must
            // write it before moving the control lines.
            request_ = hostData_;
            phase_ = Phase::Requested;
        } else if (!(levels & ct::kNSelectIn) && falling(ct::kNStrobe)) {
            feed(hostData_);
            busy_ = true;
        } else if (rising(ct::kNStrobe)) {
            busy_ = false;
        }
        break;
    case Phase::Requested:
        if (falling(ct::kNStrobe)) phase_ = Phase::Strobed;
        else if (levels & ct::kNAutoFd) phase_ = Phase::Compatible;
        break;
    case Phase::Strobed:
        if (rising(ct::kNStrobe)) {
            // An unknown request and a known mode that is not offered are refused alike, with
            // mode_ left empty.
            const auto mode = modeOfRequest(request_);
            if (mode && offers(*mode)) {
                mode_ = mode;
                ecpForward_ = false;
                phase_ = Phase::Idle;
            } else {
                phase_ = Phase::Refused;
            }
        }
        break;
    case Phase::Refused:
        if (!(levels & ct::kNSelectIn)) phase_ = Phase::RefusedAck;
        break;
    case Phase::RefusedAck:
        if (levels & ct::kNSelectIn) reset();
        break;
    case Phase::Idle:
        if (!(levels & ct::kNSelectIn)) {
            phase_ = Phase::Terminating;
        } else if (mode_ == Mode::Ecp) {
            // ECP starts in reverse; the host claims the forward direction by lowering nAutoFd or
            // raising nInit, and gives it back by lowering nInit.
            if (falling(ct::kNAutoFd) || rising(ct::kNInit)) ecpForward_ = true;
            if (falling(ct::kNInit)) ecpForward_ = false;
        } else if (falling(ct::kNAutoFd) && !output_.empty()) {
            // A falling edge is needed because nAutoFd may still be low from the request. With
            // nothing to send the edge is ignored and the phase stays Idle.
            if (mode_ == Mode::Nibble) phase_ = Phase::NibbleLow;
            if (mode_ == Mode::Byte) {
                peripheralData_ = uint8_t(output_.front());
                phase_ = Phase::ByteShown;
            }
        }
        break;
    case Phase::NibbleLow:
        if (rising(ct::kNAutoFd)) phase_ = Phase::NibbleGap;
        break;
    case Phase::NibbleGap:
        if (falling(ct::kNAutoFd)) phase_ = Phase::NibbleHigh;
        break;
    case Phase::NibbleHigh:
        if (rising(ct::kNAutoFd)) {
            // Both nibbles are read from the front of output_, so it must stay in place until the
            // high one has been taken.
            pop();
            phase_ = Phase::Idle;
        }
        break;
    case Phase::ByteShown:
        if (falling(ct::kNStrobe)) phase_ = Phase::ByteTaken;
        break;
    case Phase::ByteTaken:
        if (rising(ct::kNStrobe)) {
            pop();
            // Back to all ones, so that the data register shows no byte between transfers.
            peripheralData_ = 0xFF;
            phase_ = Phase::Idle;
        }
        break;
    case Phase::Terminating:
        if (falling(ct::kNAutoFd)) phase_ = Phase::TerminatingAck;
        break;
    case Phase::TerminatingAck:
        if (rising(ct::kNAutoFd)) reset();
        break;
    }
}

uint8_t LptPortDevice::read(uint32_t address) {
    namespace off = lpt::offset;
    const bool ecp = offers(Mode::Ecp);
    const bool ecpReverse = mode_ == Mode::Ecp && !ecpForward_;
    // The difference is unsigned: an address below base_ wraps to a large offset instead of going
    // negative.
    switch (address - base_) {
    case off::kData:
        return (control_ & ct::kDirectionIn) && offers(Mode::Byte) ? peripheralData_ : hostData_;
    // The port's hardware inverts Busy in this register, while statusLevels() works with line
    // levels. The control register inverts nStrobe, nAutoFd and nSelectIn, hence 0x0B: levels 0x0F
    // read as 0x04.
    case off::kStatus: return uint8_t(statusLevels() ^ 0x80);
    case off::kControl: return uint8_t(control_ ^ 0x0B);
    case off::kEppAddress:
        if (!offers(Mode::Epp)) return 0xFF;
        // Nobody answers an address cycle outside EPP mode: the chip times out.
        if (mode_ != Mode::Epp) eppTimeOut_ = true;
        return 0;
    case off::kEppData: {
        if (mode_ != Mode::Epp || output_.empty()) return 0xFF;
        const uint8_t byte = uint8_t(output_.front());
        pop();
        return byte;
    }
    case off::kEcpFifo: {
        if (!ecpReverse || output_.empty()) return 0xFF;
        const uint8_t byte = uint8_t(output_.front());
        pop();
        return byte;
    }
    case off::kExtendedControl: {
        if (!ecp) return 0xFF;
        const bool empty = !ecpReverse || output_.empty();
        // output_ itself serves as the FIFO, so "full" means at least 16 bytes waiting: with 20
        // waiting it clears after the fifth read. In forward direction it reads as empty, since
        // feed() passes each byte on at once.
        const bool full = ecpReverse && output_.size() >= kFifoDepth;
        return uint8_t((ecr_ & 0xFC) | (empty ? lpt::ecr::kFifoEmpty : 0) | (full ? lpt::ecr::kFifoFull : 0));
    }
    default: return 0xFF;
    }
}

void LptPortDevice::write(uint32_t address, uint8_t value) {
    namespace off = lpt::offset;
    switch (address - base_) {
    case off::kData: hostData_ = value; break;
    case off::kStatus:
        // The time-out flag is cleared by writing a one to it; a zero leaves it set.
        if (value & st::kEppTimeOut) eppTimeOut_ = false;
        break;
    // Turns the register value into line levels, the reverse of the read, and keeps the four lines
    // and the direction bit.
    case off::kControl: onControl(uint8_t((value ^ 0x0B) & 0x2F)); break;
    case off::kEppData:
        if (mode_ == Mode::Epp) feed(value);
        break;
    case off::kEcpFifo:
        if (mode_ == Mode::Ecp && ecpForward_) feed(value);
        break;
    case off::kExtendedControl:
        if (offers(Mode::Ecp)) ecr_ = value;
        break;
    default: break;
    }
}

device::DeviceReply LptPortDevice::handle(int, const device::DeviceRequest& request) {
    // For port accesses the request's code is the port address. A write must carry exactly one
    // byte, or the request fails.
    if (request.operation == device::Operation::PortIn) return {true, {read(request.code)}};
    if (request.operation == device::Operation::PortOut && request.data.size() == 1) {
        write(request.code, request.data[0]);
        return {true, {}};
    }
    return {};
}

}  // namespace qel::sim
