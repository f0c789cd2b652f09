/*
 * Drives the parallel card through its driver's device: each register access becomes one driver
 * request, and CardProtocol builds the byte handshake on top of these. Open takes a named
 * semaphore before the device, and Close gives both up. One time-out bounds both a single driver
 * request and a whole wait for a status bit.
 */
#include "transport/card/para_card_transport.h"

#include "transport/card/card_registers.h"
#include "transport/transport_error.h"

#include <array>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;

// Low byte first: the status offset 4 becomes 04 00 00 00.
std::array<std::uint8_t, 4> offsetBytes(std::uint32_t offset) {
    return {std::uint8_t(offset), std::uint8_t(offset >> 8), std::uint8_t(offset >> 16), std::uint8_t(offset >> 24)};
}

}  // namespace

namespace {

// A request that failed because the driver did not answer it (or broke the
// link), not because it refused it.
bool unanswered(const device::DeviceDriver& driver) { return !driver.isOpen() || driver.owesAnswer(); }

}  // namespace

// None only when the driver stayed silent or the link broke, which ends a wait at once. A refusal
// or a reply of the wrong size reads as 0, which has no status bit set, so the wait polls on.
std::optional<std::uint8_t> ParaCardTransport::DriverRegisters::read(std::uint32_t offset) {
    const auto reply = driver_.control(card::request::kReadRegister, offsetBytes(offset), 1);
    if (!reply && unanswered(driver_)) return std::nullopt;
    return reply && reply->size() == 1 ? (*reply)[0] : 0;
}

bool ParaCardTransport::DriverRegisters::write(std::uint32_t offset, std::uint8_t value) {
    const auto o = offsetBytes(offset);
    const std::uint8_t input[5] = {o[0], o[1], o[2], o[3], value};
    // A refused write counts as done; only an unanswered one stops a send.
    return driver_.control(card::request::kWriteRegister, input, 0) || !unanswered(driver_);
}

ParaCardTransport::ParaCardTransport() : semaphore_(ipc::NamedSemaphore::open(kParaCardSemaphoreName)) {
    timeOut_ = kInitialTimeOutMs;
    lastReceiveSize_ = 1;
}

ParaCardTransport::~ParaCardTransport() {
    if (semaphore_) semaphore_->release();
}

int ParaCardTransport::Open(int kind, const char*, int number) {
    if (!semaphore_ || device_.isOpen()) return fail(error::kCannotConnect);
    // The base is checked but not kept, since driver requests carry offsets only. Kind 5 with
    // 0x102 fails here, as bit 1 is set.
    if (!card::cardBase(kind, number)) return fail(error::kWrongKind);
    if (!semaphore_->wait(1ms)) return fail(error::kTargetInUse);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    if (!device_.open(card::kDriverDevice)) {
        // Without this, a failed open would leave the card marked as in use.
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    CardProtocol(registers_).initialise();
    openKind_ = kind;
    return 1;
}

int ParaCardTransport::Close() {
    device_.close();
    if (semaphore_) semaphore_->release();
    return 1;
}

int ParaCardTransport::Send(const char* data, int length) {
    // After a request went unanswered the registers' values kept late are
    // stale; the bytes the card holds for the host are not (CardProtocol).
    device_.markSettled();
    CardProtocol card(registers_);
    // The time-out applies to each byte, not to the block.
    return card.send(reinterpret_cast<const std::uint8_t*>(data), length, std::chrono::milliseconds(timeOut_))
               ? 1
               : fail(error::kCannotSend);
}

int ParaCardTransport::Receive(char* buffer, int length) {
    const auto byte = CardProtocol(registers_).receive(std::chrono::milliseconds(timeOut_));
    if (!byte) return fail(error::kCannotReceive);
    buffer[0] = static_cast<char>(*byte);
    // One byte per call: with length 4 the byte is still stored, but the call reports a short
    // block.
    return length == 1 ? 1 : fail(error::kShortBlock);
}

int ParaCardTransport::Poll(int* pending) {
    *pending = CardProtocol(registers_).byteWaiting() ? 1 : 0;
    return 1;
}

int ParaCardTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    return 1;
}

}  // namespace qel::transport
