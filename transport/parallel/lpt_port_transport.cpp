/*
 * Walks the peripheral through IEEE 1284 negotiation, transfer and termination by single register
 * accesses. Open takes the semaphore and negotiates the kind; from then on state_ tells Send,
 * Receive, Poll and Close which phase the link rests in. Byte and nibble links rest in compatible
 * mode for sending, are negotiated into reverse by a receive or poll, and stay there until the
 * next send or the close. ECP has one state for both directions and reads the current one off the
 * nInit level. Waits check silent() before they trust a level, since an unanswered access says
 * nothing about the peripheral.
 */
#include "transport/parallel/lpt_port_transport.h"

#include "transport/deadline.h"
#include "transport/parallel/lpt_port.h"
#include "transport/parallel/lpt_registers.h"
#include "transport/poll_pace.h"
#include "transport/transport_error.h"
#include "transport/transport_kind.h"

#include <algorithm>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;
namespace off = lpt::offset;
namespace st = lpt::status;
namespace ct = lpt::control;

// Bytes moved per look at the FIFO flags: an empty FIFO is taken to have room for 16, a full one
// to hold 16. Between the two, one byte is all the flags vouch for.
constexpr int kFifoBurst = 16;

// Data is announced by nFault and PError both low, so either line high means there is none.
bool noDataAnnounced(std::uint8_t s) { return (s & (st::kNFault | st::kPError)) != 0; }

}  // namespace

LptPortTransport::LptPortTransport() : semaphore_(ipc::NamedSemaphore::open(kLptPortSemaphoreName)) {
    timeOut_ = kInitialTimeOutMs;
}

LptPortTransport::~LptPortTransport() {
    // lockHeld_ is set only at the end of a successful open, so a semaphore that was never taken
    // is not released here.
    if (semaphore_ && lockHeld_) semaphore_->release();
}

std::uint8_t LptPortTransport::status() { return lpt::statusFromRaw(port_->in(base_ + off::kStatus)); }
// The bit is cleared by writing a one to it; after the inversions the byte that goes out is 0x81.
void LptPortTransport::clearEppTimeOut() { port_->out(base_ + off::kStatus, lpt::statusToRaw(st::kEppTimeOut)); }
std::uint8_t LptPortTransport::controlLevels() { return lpt::controlFromRaw(port_->in(base_ + off::kControl)); }
void LptPortTransport::control(std::uint8_t levels) { port_->out(base_ + off::kControl, lpt::controlToRaw(levels)); }
std::uint8_t LptPortTransport::extendedControl() { return port_->in(base_ + off::kExtendedControl); }
void LptPortTransport::extendedControl(std::uint8_t value) { port_->out(base_ + off::kExtendedControl, value); }

bool LptPortTransport::silent() const { return port_->silent(); }

Deadline LptPortTransport::boundedDeadline() const { return Deadline{std::chrono::milliseconds(timeOut_)}; }

bool LptPortTransport::boundedWait(const std::function<bool(std::uint8_t)>& statusTest) {
    PumpingWait wait(OnStop::GoesOn);
    const Deadline deadline = boundedDeadline();
    PollPace pace;
    for (int i = 0; i < boundedPolls_ && !deadline.passed(); ++i) {
        // The test's result is kept until silent() is asked, because a level from an unanswered
        // read could pass by chance.
        const bool passed = statusTest(status());
        if (silent()) return false;
        if (passed) return true;
        wait.serve();
        pace.pause(deadline);
    }
    return false;
}

// The test runs before the deadline is looked at, so even a zero time-out gets one look. Each call
// starts a fresh time-out, so a handshake of several steps may last several of them.
bool LptPortTransport::timedWait(const std::function<bool()>& test, OnStop onStop) {
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    PumpingWait wait(onStop);
    PollPace pace;
    for (;;) {
        const bool passed = test();
        if (silent()) return false;
        if (passed) return true;
        if (deadline.passed() || !wait.serve()) return false;
        pace.pause(deadline);
    }
}

bool LptPortTransport::timedStatusWait(const std::function<bool(std::uint8_t)>& statusTest, OnStop onStop) {
    return timedWait([&] { return statusTest(status()); }, onStop);
}

// Looks for the extended control register by its FIFO flags: after 0x15 is written they must read
// empty and not full. Then 0x34 is written and must come back as 0x35, because the empty flag in
// bit 0 is the hardware's own; plain memory would return 0x34. The old value is put back either
// way.
bool LptPortTransport::ecpPresent() {
    const std::uint8_t old = extendedControl();
    extendedControl(lpt::ecr::kStandard);
    bool present = (extendedControl() & (lpt::ecr::kFifoEmpty | lpt::ecr::kFifoFull)) == lpt::ecr::kFifoEmpty;
    if (present) {
        extendedControl(0x34);
        present = extendedControl() == 0x35;
    }
    extendedControl(old);
    return present;
}

// An address read that nobody answers must raise the EPP time-out bit, and clearing must take it
// away again. Two rounds show that the bit really follows both actions and is not stuck at one
// level.
bool LptPortTransport::eppPresent() {
    for (int round = 0; round < 2; ++round) {
        clearEppTimeOut();
        port_->in(base_ + off::kEppAddress);
        if (!(status() & st::kEppTimeOut)) return false;
        clearEppTimeOut();
        if (status() & st::kEppTimeOut) return false;
    }
    return true;
}

// Tries the modes in order of preference and returns a kind: 7 ECP, 6 EPP, 8 byte, 9 nibble. It
// needs port_ in place.
int LptPortTransport::detect() {
    if (ecpPresent()) return 7;
    if (eppPresent()) return 6;
    control(ct::kIdle | ct::kDirectionIn);
    bool bidirectional = true;
    // With the direction set to input, a pattern that reads back means the port still drives its
    // own data lines. One match is enough to rule out byte mode.
    for (std::uint8_t pattern : {std::uint8_t(0xAA), std::uint8_t(0x55)}) {
        port_->out(base_ + off::kData, pattern);
        if (port_->in(base_ + off::kData) == pattern) bidirectional = false;
    }
    control(ct::kIdle);
    return bidirectional ? 8 : 9;
}

// Offers the mode in request and returns whether the peripheral took it. The request byte must be
// on the data lines before control 13 (nAutoFd low) asks for attention, as the strobe that follows
// latches it.
bool LptPortTransport::negotiate(std::uint8_t request) {
    port_->out(base_ + off::kData, request);
    control(13);
    const auto answered = [](std::uint8_t s) {
        return (s & (st::kNFault | st::kSelect | st::kPError | st::kNAck)) == (st::kNFault | st::kSelect | st::kPError);
    };
    if (!boundedWait(answered)) {
        control(ct::kIdle);
        return false;
    }
    // Level 12 pulls nStrobe low as well, which hands over the request byte; idle then releases
    // both lines.
    control(12);
    control(ct::kIdle);
    // What acceptance looks like depends on the mode: Select stays low for nibble and goes high
    // for byte. The ECP range 0x58 to 0x5F means nAck, Select and nFault high with Busy and PError
    // low, whatever the three lowest bits are.
    const auto accepted = [request](std::uint8_t s) {
        switch (request) {
        case lpt::kRequestNibble: return (s & (st::kNAck | st::kSelect)) == st::kNAck;
        case lpt::kRequestByte: return (s & (st::kNAck | st::kSelect)) == (st::kNAck | st::kSelect);
        case lpt::kRequestEpp: return (s & (st::kBusy | st::kNAck | st::kNFault)) == (st::kNAck | st::kNFault);
        default: return s >= 0x58 && s <= 0x5F;
        }
    };
    if (boundedWait(accepted)) {
        if (request == lpt::kRequestEcp) {
            control(13);
            if (!boundedWait([](std::uint8_t s) { return (s & st::kPError) != 0; })) return false;
            control(ct::kIdle);
            extendedControl(lpt::ecr::kEcp);
        } else if (request == lpt::kRequestByte) {
            // 0x2F is idle with the direction set to input, so that the peripheral can drive the
            // data lines.
            control(0x2F);
        }
        return true;
    }
    // A refusal is ended by pulling nSelectIn low. The outcome of the wait does not matter, since
    // the negotiation has failed in any case.
    control(ct::kCompatible);
    boundedWait([](std::uint8_t s) { return (s & st::kNAck) == 0; });
    control(ct::kCompatible);
    // The peripheral's pause.
    const Deadline pause = boundedDeadline();
    PollPace pace;
    for (int i = 0; i < boundedPolls_ && !pause.passed(); ++i) {
        status();
        pace.pause(pause);
    }
    control(ct::kIdle);
    return false;
}

// Returns from a negotiated reverse mode to compatible mode. Select is expected at the opposite
// level from the acceptance: high (0x98) after nibble, low (0x88) after byte, with mask 0xD8
// picking Busy, nAck, Select and nFault. Both waits may fail without stopping the sequence, so the
// lines end in compatible levels regardless. Bit 5 stays set until the last write, which turns the
// data lines back to output.
void LptPortTransport::terminate(bool nibble) {
    control(0x27);
    const std::uint8_t expected = nibble ? 0x98 : 0x88;
    boundedWait([expected](std::uint8_t s) { return (s & 0xD8) == expected; });
    control(0x25);
    boundedWait([](std::uint8_t s) { return (s & (st::kBusy | st::kNAck)) == (st::kBusy | st::kNAck); });
    control(ct::kCompatible);
}

int LptPortTransport::Open(int kind, const char*, int number) {
    if (!semaphore_ || port_) return fail(error::kCannotConnect);
    if (kind < kind::kParallelPortFirst || kind > kind::kParallelPortLast) return fail(error::kWrongKind);
    const auto base = lpt::portBase(number);
    if (!base) return fail(error::kBadSetting);
    base_ = *base;
    if (!semaphore_->wait(1ms)) return fail(error::kTargetInUse);
    port_.emplace(base_, pollDevicePumping);
    port_->setTimeOut(std::chrono::milliseconds(timeOut_));
    // Kind 10 is replaced by the mode found, so openKind_ holds a concrete kind that settle() can
    // negotiate again.
    if (kind == kind::kParallelPortLast) kind = detect();
    control(ct::kIdle);
    if (!enterMode(kind)) {
        state_ = kCompatibleNibble;
        port_.reset();
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    lockHeld_ = true;
    openKind_ = kind;
    return 1;
}

// Byte and nibble are negotiated and terminated at once, as proof that the peripheral knows the
// mode; the link then rests in compatible mode, ready to send. state_ is set even on failure, so a
// failed open has to reset it.
bool LptPortTransport::enterMode(int kind) {
    bool ok = false;
    switch (kind) {
    case 6:
        clearEppTimeOut();
        ok = negotiate(lpt::kRequestEpp);
        state_ = kEpp;
        break;
    case 7:
        extendedControl(lpt::ecr::kStandard);
        ok = negotiate(lpt::kRequestEcp);
        state_ = kEcp;
        break;
    case 8:
        ok = negotiate(lpt::kRequestByte);
        if (ok) terminate(false);
        state_ = kCompatibleByte;
        break;
    default:
        ok = negotiate(lpt::kRequestNibble);
        if (ok) terminate(true);
        state_ = kCompatibleNibble;
        break;
    }
    // terminate() reports no failure, so a port that fell silent during it is caught here.
    return ok && !silent();
}

bool LptPortTransport::settle() {
    if (!port_->needsSettling()) return true;
    // The peripheral took the accesses up to the one left unanswered and
    // none after it, so it may stand anywhere in a handshake the link gave
    // up. Two terminations end whatever negotiated mode it is in (a strobe
    // left low first completes its negotiation), the interface reset (nInit
    // low with nSelectIn low) ends the rest, and the mode of the open is
    // negotiated afresh. What the peripheral holds for the host stays: a
    // peripheral hands on a byte only once its handshake is complete, and a
    // reply the target gave late is still owed to the monitor protocol
    // above, which counts it and passes it over; dropped here, it would
    // leave that count waiting for a reply that never comes.
    if (openKind_ == 7) extendedControl(lpt::ecr::kStandard);
    // Each round writes the levels 7, 5, 7; the reset after the rounds writes 3 and then 15.
    for (int round = 0; round < 2; ++round) {
        control(ct::kCompatible);
        control(std::uint8_t(ct::kCompatible & ~ct::kNAutoFd));
        control(ct::kCompatible);
    }
    control(std::uint8_t(ct::kCompatible & ~ct::kNInit));
    control(ct::kIdle);
    if (silent() || !enterMode(openKind_)) return false;
    port_->markSettled();
    return true;
}

bool LptPortTransport::toEcpForward() {
    // The direction may be changed only outside ECP mode, hence byte mode around the control
    // write.
    extendedControl(lpt::ecr::kByte);
    control(ct::kIdle);
    extendedControl(lpt::ecr::kEcp);
    if (!boundedWait([](std::uint8_t s) { return (s & st::kPError) != 0; })) return false;
    drainFifo();
    return true;
}

void LptPortTransport::drainFifo() {
    for (int i = 0; i < boundedPolls_ && !(extendedControl() & lpt::ecr::kFifoEmpty); ++i)
        port_->in(base_ + off::kEcpFifo);
}

bool LptPortTransport::toEcpReverse() {
    // Bytes a send left in the FIFO must go out before the turn. Afterwards nInit is low, which is
    // how the other methods recognise the reverse direction.
    if (!timedWait([this] { return (extendedControl() & lpt::ecr::kFifoEmpty) != 0; })) return false;
    extendedControl(lpt::ecr::kByte);
    control(0x2B);
    extendedControl(lpt::ecr::kEcp);
    return boundedWait([](std::uint8_t s) { return (s & st::kPError) == 0; });
}

int LptPortTransport::Send(const char* data, int length) {
    if (!port_) return fail(error::kNotConnected);
    // A port silent since the last call is given the time-out to answer
    // before it counts as silent still; its late answer then comes in.
    if (!port_->answersWithin(std::chrono::milliseconds(timeOut_)) || !settle()) return fail(error::kCannotSend);
    // A negative length counts as zero: nothing is sent and the call succeeds.
    const int sent = sendBytes(reinterpret_cast<const std::uint8_t*>(data), std::max(length, 0));
    return sent && silent() ? fail(error::kCannotSend) : sent;
}

int LptPortTransport::sendBytes(const std::uint8_t* bytes, int total) {
    if (state_ == kByteReverse || state_ == kNibbleReverse) {
        // The compatible state keeps the memory of byte or nibble, which decides what the next
        // receive negotiates.
        const bool nibble = state_ == kNibbleReverse;
        terminate(nibble);
        state_ = nibble ? kCompatibleNibble : kCompatibleByte;
    }
    switch (state_) {
    case kCompatibleNibble:
    case kCompatibleByte:
        for (int i = 0; i < total; ++i) {
            control(ct::kCompatible);
            if (!timedStatusWait([](std::uint8_t s) { return (s & st::kBusy) == 0; })) return fail(error::kCannotSend);
            port_->out(base_ + off::kData, bytes[i]);
            // Level 6 is compatible with nStrobe low. The data is already on the lines, and Busy
            // going high shows that the peripheral took it.
            control(6);
            if (!timedStatusWait([](std::uint8_t s) { return (s & st::kBusy) != 0; })) return fail(error::kCannotSend);
            control(ct::kCompatible);
        }
        return 1;
    case kEpp:
        for (int i = 0; i < total; ++i) {
            if (!timedStatusWait([](std::uint8_t s) { return (s & st::kPError) == 0; })) return fail(error::kCannotSend);
            port_->out(base_ + off::kEppData, bytes[i]);
        }
        return 1;
    default: {
        if (!(controlLevels() & ct::kNInit) && !toEcpForward()) return fail(error::kCannotSend);
        int sent = 0;
        while (sent < total) {
            if (!timedWait([this] { return (extendedControl() & lpt::ecr::kFifoFull) == 0; }))
                return fail(error::kCannotSend);
            // With 20 bytes to send and an empty FIFO, 16 go at once; the last 4 follow together
            // if it has emptied again, else singly.
            const int burst = (extendedControl() & lpt::ecr::kFifoEmpty) ? std::min(kFifoBurst, total - sent) : 1;
            for (int i = 0; i < burst; ++i) port_->out(base_ + off::kEcpFifo, bytes[sent++]);
        }
        return 1;
    }
    }
}

bool LptPortTransport::dataAnnounced() { return !noDataAnnounced(status()); }

std::optional<std::uint8_t> LptPortTransport::receiveReverseByte() {
    const auto nAckIs = [this](bool high) {
        return timedStatusWait([high](std::uint8_t s) { return ((s & st::kNAck) != 0) == high; });
    };
    // The low nibble comes first, each framed by nAck low and high: 5 and then 10 give 5 + 16 * 10
    // = 0xA5.
    if (state_ == kNibbleReverse) {
        control(13);
        if (!nAckIs(false)) return std::nullopt;
        const std::uint8_t low = lpt::nibbleOf(status());
        control(ct::kIdle);
        if (!nAckIs(true)) return std::nullopt;
        control(13);
        if (!nAckIs(false)) return std::nullopt;
        const std::uint8_t high = lpt::nibbleOf(status());
        control(ct::kIdle);
        if (!nAckIs(true)) return std::nullopt;
        return static_cast<std::uint8_t>(low + 16 * high);
    }
    control(0x2D);
    if (!nAckIs(false)) return std::nullopt;
    control(0x2E);
    if (!nAckIs(true)) return std::nullopt;
    const std::uint8_t byte = port_->in(base_ + off::kData);
    if (silent()) return std::nullopt;
    control(0x2F);
    return byte;
}

int LptPortTransport::receiveEcp(std::uint8_t* out, int length) {
    if ((controlLevels() & ct::kNInit) && !toEcpReverse()) return fail(error::kCannotReceive);
    while (received_ < length) {
        if (extendedControl() & lpt::ecr::kFifoEmpty) {
            // Only the first byte is waited for; an empty FIFO later ends the block as a short
            // one.
            if (received_ > 0) break;
            if (!timedWait([this] { return (extendedControl() & lpt::ecr::kFifoEmpty) == 0; }, OnStop::Ends))
                return fail(error::kCannotReceive);
        }
        const int burst = (extendedControl() & lpt::ecr::kFifoFull) ? std::min(kFifoBurst, length - received_) : 1;
        for (int i = 0; i < burst; ++i) out[received_++] = port_->in(base_ + off::kEcpFifo);
        if (silent()) {
            // Silence is noticed only after a whole burst, which cannot tell good bytes from bad,
            // so the reported size is zero.
            lastReceiveSize_ = 0;
            return fail(error::kCannotReceive);
        }
    }
    lastReceiveSize_ = received_;
    return received_ == length ? 1 : fail(error::kShortBlock);
}

int LptPortTransport::Receive(char* buffer, int length) {
    if (!port_) return fail(error::kNotConnected);
    auto* out = reinterpret_cast<std::uint8_t*>(buffer);
    received_ = 0;
    lastReceiveSize_ = 0;
    if (!port_->answersWithin(std::chrono::milliseconds(timeOut_))) return fail(error::kCannotReceive);
    if (state_ == kCompatibleNibble || state_ == kCompatibleByte) {
        const bool nibble = state_ == kCompatibleNibble;
        if (!negotiate(nibble ? lpt::kRequestNibble : lpt::kRequestByte)) return fail(error::kCannotReceive);
        state_ = nibble ? kNibbleReverse : kByteReverse;
    }
    switch (state_) {
    case kNibbleReverse:
    case kByteReverse:
        while (received_ < length) {
            if (!dataAnnounced()) {
                // A silent port can look like one without data, so this is settled before the
                // block is taken as ended. If 3 of 8 bytes came and no more are announced, the
                // call gives kShortBlock with size 3.
                if (silent()) {
                    lastReceiveSize_ = received_;
                    return fail(error::kCannotReceive);
                }
                if (received_ > 0) break;
                if (!timedWait([this] { return dataAnnounced(); }, OnStop::Ends)) return fail(error::kCannotReceive);
            }
            const auto byte = receiveReverseByte();
            if (!byte) {
                lastReceiveSize_ = received_;
                return fail(error::kCannotReceive);
            }
            out[received_++] = *byte;
        }
        lastReceiveSize_ = received_;
        return received_ == length ? 1 : fail(error::kShortBlock);
    case kEpp:
        if (!timedStatusWait([](std::uint8_t s) { return (s & st::kSelect) != 0; }, OnStop::Ends))
            return fail(error::kCannotReceive);
        // EPP yields one byte per call: a length of 4 gets size 1 and kShortBlock.
        out[0] = port_->in(base_ + off::kEppData);
        if (silent()) return fail(error::kCannotReceive);
        received_ = lastReceiveSize_ = 1;
        return length == 1 ? 1 : fail(error::kShortBlock);
    case kEcp: return receiveEcp(out, length);
    default: return fail(error::kCannotReceive);
    }
}

// Asking may change the link: a compatible link is negotiated into reverse and a forward ECP link
// is turned round. A closed link reports nothing pending and succeeds.
int LptPortTransport::Poll(int* pending) {
    *pending = 0;
    if (!port_) return 1;
    if (state_ == kCompatibleNibble || state_ == kCompatibleByte) {
        const bool nibble = state_ == kCompatibleNibble;
        if (!negotiate(nibble ? lpt::kRequestNibble : lpt::kRequestByte)) return 0;
        state_ = nibble ? kNibbleReverse : kByteReverse;
    }
    switch (state_) {
    case kNibbleReverse:
    case kByteReverse: *pending = dataAnnounced() ? 1 : 0; break;
    case kEpp: *pending = (status() & st::kSelect) ? 1 : 0; break;
    default:
        if ((controlLevels() & ct::kNInit) && !toEcpReverse()) return 0;
        *pending = (extendedControl() & lpt::ecr::kFifoEmpty) ? 0 : 1;
        break;
    }
    // A silent port's registers say nothing of the peripheral.
    if (silent()) *pending = 0;
    return 1;
}

int LptPortTransport::Close() {
    if (port_) {
        switch (state_) {
        case kEpp:
            control(11);
            control(ct::kCompatible);
            break;
        case kEcp:
            // A reverse link is turned forward first, as the termination below works with the data
            // lines as outputs.
            if (!(controlLevels() & ct::kNInit)) {
                drainFifo();
                extendedControl(lpt::ecr::kByte);
                control(ct::kIdle);
                extendedControl(lpt::ecr::kEcp);
                boundedWait([](std::uint8_t s) { return (s & st::kPError) != 0; });
            }
            extendedControl(lpt::ecr::kStandard);
            control(ct::kCompatible);
            // These are the steps of terminate(false) without the direction bit; the second is
            // skipped when the first goes unanswered.
            if (boundedWait([](std::uint8_t s) { return (s & 0xD8) == 0x88; })) {
                control(5);
                boundedWait([](std::uint8_t s) { return (s & (st::kBusy | st::kNAck)) == (st::kBusy | st::kNAck); });
            }
            control(ct::kCompatible);
            break;
        case kByteReverse:
        case kNibbleReverse: terminate(state_ == kNibbleReverse); break;
        default: break;
        }
    }
    state_ = kCompatibleNibble;
    // The port is let go before the semaphore, so the next holder does not meet it still open.
    port_.reset();
    if (semaphore_ && lockHeld_) semaphore_->release();
    lockHeld_ = false;
    return 1;
}

int LptPortTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    // The same limit governs single register accesses and whole waits; while closed it is only
    // stored, and Open passes it on.
    if (port_) port_->setTimeOut(std::chrono::milliseconds(timeOut_));
    return 1;
}

}  // namespace qel::transport
