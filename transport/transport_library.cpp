#include "transport/transport_library.h"

#include "transport/transport_error.h"
#include "transport/transport_factory.h"
#include "platform/window/target_turn.h"

namespace qel::transport {

TransportLibrary& transportLibrary() {
    static TransportLibrary library;
    return library;
}

int TransportLibrary::withoutLink() {
    libraryError_ = error::kNotConnected;
    return 0;
}

int TransportLibrary::dropAfterFailure() {
    libraryError_ = open_->lastError();
    open_.reset();
    return 0;
}

int TransportLibrary::refusedBelowWork() {
    if (open_) open_->setLastError(error::kTargetBusy);
    else libraryError_ = error::kTargetBusy;
    return 0;
}

// Each call that moves the link takes the target's turn: the core's own
// calls nest in the turn of its command; a raw block of a macro program or
// a client, an open or a close, a lock, an unlock or a time-out, begun by a
// handler below other work, would cut into that work's exchange or free
// the link under it, and is refused before anything is sent.
int TransportLibrary::open(int kind, const char* text, int number) {
    const win::TargetTurn turn;
    if (!turn) return refusedBelowWork();
    if (open_) {
        open_->setLastError(error::kAlreadyConnected);
        return 0;
    }
    auto made = makeTransport(kind, text, number);
    if (!made.transport) {
        libraryError_ = made.error;
        return 0;
    }
    open_ = std::move(made.transport);
    if (applyTimeOut(storedTimeOut_) != 1) return dropAfterFailure();
    if (open_->Open(kind, text, number) != 1) return dropAfterFailure();
    return 1;
}

int TransportLibrary::close() {
    const win::TargetTurn turn;
    if (!turn) return refusedBelowWork();
    if (!open_) return withoutLink();
    const int result = open_->Close();
    libraryError_ = open_->lastError();
    open_.reset();
    return result;
}

int TransportLibrary::setTimeOut(int seconds) {
    const win::TargetTurn turn;
    if (!turn) return refusedBelowWork();
    if (seconds < kMinimumTimeOutSeconds) return 1;
    storedTimeOut_ = seconds;
    return open_ ? applyTimeOut(seconds) : 1;
}

int TransportLibrary::applyTimeOut(int seconds) {
    const int result = open_->SetTimeOut(seconds);
    if (result == 1 && secondLength_ != std::chrono::seconds(1))
        open_->setTimeOutMilliseconds(seconds * secondLength_);
    return result;
}

int TransportLibrary::send(const char* data, int length) {
    const win::TargetTurn turn;
    if (!turn) return refusedBelowWork();
    if (!open_) return withoutLink();
    if (length < 0 || (!data && length > 0)) {
        open_->setLastError(error::kBadParameter);
        return 0;
    }
    return open_->Send(data, length);
}

int TransportLibrary::receive(char* buffer, int length) {
    const win::TargetTurn turn;
    if (!turn) return refusedBelowWork();
    if (!open_) return withoutLink();
    if (length < 0 || (!buffer && length > 0)) {
        open_->setLastError(error::kBadParameter);
        return 0;
    }
    return open_->Receive(buffer, length);
}

int TransportLibrary::poll(int* pending) {
    const win::TargetTurn turn;
    if (!turn) return refusedBelowWork();
    if (!open_) return withoutLink();
    int waiting = 0;
    const int result = open_->Poll(&waiting);
    if (pending) *pending = waiting;
    return result;
}

int TransportLibrary::dataSize(int* count) {
    if (!open_) return withoutLink();
    if (count) *count = open_->lastReceiveSize();
    return 1;
}

std::int32_t TransportLibrary::lastError() const {
    return open_ ? open_->lastError() : libraryError_;
}

int TransportLibrary::isOpen(int* kind) {
    if (!open_) return withoutLink();
    if (kind) *kind = open_->openKind();
    return 1;
}

int TransportLibrary::lock() {
    // The chain's and the driver's waits under it pump: a close they
    // delivered would free the link this call still runs.
    const win::TargetTurn turn;
    if (!turn) return refusedBelowWork();
    if (!open_) return withoutLink();
    return open_->Lock();
}

int TransportLibrary::unlock() {
    const win::TargetTurn turn;
    if (!turn) return refusedBelowWork();
    if (!open_) return withoutLink();
    return open_->UnLock();
}

}  // namespace qel::transport
