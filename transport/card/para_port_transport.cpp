/*
 * Drives the card by port reads and writes, building a CardProtocol over registers_ for each
 * operation, so the protocol object does not outlive a call. Open has to succeed before Send or
 * Receive: it takes the semaphore, sets up the registers and keeps both only if the card shows
 * itself. A filled registers_ is what counts as open, and lockHeld_ records whether the semaphore
 * has to be given back.
 */
#include "transport/card/para_port_transport.h"

#include "transport/card/card_registers.h"
#include "transport/transport_error.h"

namespace qel::transport {
namespace {

using namespace std::chrono_literals;

}  // namespace

std::optional<std::uint8_t> ParaPortTransport::PortRegisters::read(std::uint32_t offset) {
    const std::uint8_t value = port.in(base_ + offset);
    // Silence shows only after the access, so the value counts only once silent() has been asked.
    if (port.silent()) return std::nullopt;
    return value;
}

bool ParaPortTransport::PortRegisters::write(std::uint32_t offset, std::uint8_t value) {
    port.out(base_ + offset, value);
    return !port.silent();
}

ParaPortTransport::ParaPortTransport() : semaphore_(ipc::NamedSemaphore::open(kParaPortSemaphoreName)) {
    timeOut_ = kInitialTimeOutMs;
    // Receive hands out at most one byte, so this size never needs updating.
    lastReceiveSize_ = 1;
}

ParaPortTransport::~ParaPortTransport() {
    if (semaphore_ && lockHeld_) semaphore_->release();
}

int ParaPortTransport::Open(int kind, const char*, int number) {
    if (!semaphore_ || registers_) return fail(error::kCannotConnect);
    const auto base = card::cardBase(kind, number);
    if (!base) return fail(error::kWrongKind);
    if (!semaphore_->wait(1ms)) return fail(error::kTargetInUse);
    registers_.emplace(*base);
    registers_->port.setTimeOut(std::chrono::milliseconds(timeOut_));
    CardProtocol card(*registers_);
    card.initialise();
    // Without a card both steps are undone here; lockHeld_ is still false, so neither Close nor
    // the destructor releases the semaphore a second time.
    if (!card.present()) {
        registers_.reset();
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    lockHeld_ = true;
    openKind_ = kind;
    return 1;
}

int ParaPortTransport::Close() {
    registers_.reset();
    if (semaphore_ && lockHeld_) semaphore_->release();
    lockHeld_ = false;
    return 1;
}

int ParaPortTransport::Send(const char* data, int length) {
    if (!registers_) return fail(error::kNotConnected);
    if (!registers_->port.answersWithin(std::chrono::milliseconds(timeOut_))) return fail(error::kCannotSend);
    // After an access went unanswered the registers' values kept late are
    // stale; the bytes the card holds for the host are not (CardProtocol).
    registers_->port.markSettled();
    CardProtocol card(*registers_);
    return card.send(reinterpret_cast<const std::uint8_t*>(data), length, std::chrono::milliseconds(timeOut_))
               ? 1
               : fail(error::kCannotSend);
}

int ParaPortTransport::Receive(char* buffer, int length) {
    if (!registers_) return fail(error::kNotConnected);
    if (!registers_->port.answersWithin(std::chrono::milliseconds(timeOut_))) return fail(error::kCannotReceive);
    CardProtocol card(*registers_);
    const auto byte = card.receive(std::chrono::milliseconds(timeOut_));
    if (!byte) return fail(error::kCannotReceive);
    buffer[0] = static_cast<char>(*byte);
    // The byte is already stored when a length such as 4 ends in kShortBlock, so the caller can
    // still use it.
    return length == 1 ? 1 : fail(error::kShortBlock);
}

// A closed link reports nothing pending and still succeeds.
int ParaPortTransport::Poll(int* pending) {
    *pending = registers_ && CardProtocol(*registers_).byteWaiting() ? 1 : 0;
    return 1;
}

int ParaPortTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    if (registers_) registers_->port.setTimeOut(std::chrono::milliseconds(timeOut_));
    return 1;
}

}  // namespace qel::transport
