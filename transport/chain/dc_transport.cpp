/*
 * Shares one port between chained emulators with two levels of semaphore: one per emulator, held
 * from Open to Close, and control_, held during Open's setup and then from Lock to UnLock. Open
 * ends with control_ given back, so Send and Receive need a Lock first. Lock ends whatever turn
 * the driver still reports and selects its own emulator. UnLock only releases control_; the
 * selection stays on the chain until a later Lock, or a Close made while locked, ends it.
 */
#include "transport/chain/dc_transport.h"

#include "transport/parallel/driver_transfer.h"
#include "transport/transport_error.h"
#include "transport/transport_kind.h"

#include <cstdint>
#include <string>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;


// Reads four bytes, lowest first: 02 00 00 00 gives 2, and four FF bytes give -1, the value
// takeTurn compares selected with. The top byte is widened to unsigned because 128 or more shifted
// by 24 does not fit an int.
std::int32_t word32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                     (std::uint32_t(bytes[at + 3]) << 24));
}

}  // namespace

DcTransport::DcTransport() : control_(ipc::NamedSemaphore::open(kDcControlSemaphoreName)) {
    timeOut_ = kInitialTimeOutMs;
    for (int i = 0; i < kChainEmulators; ++i)
        emulators_[std::size_t(i)] = ipc::NamedSemaphore::open("parlexDLL_DC_CTRL_ICE" + std::to_string(i));
}

DcTransport::~DcTransport() {
    if (control_) control_->release();
    for (auto& e : emulators_)
        if (e) e->release();
}

std::optional<DcTransport::Chain> DcTransport::queryChain() {
    const auto reply = device_.control(lpt::request::kQueryChain, {}, 12);
    // Twelve bytes must come, though only the first eight are used: the count at 0 and the
    // selected index at 4.
    if (!reply || reply->size() != 12) return std::nullopt;
    return Chain{word32(*reply, 0), word32(*reply, 4)};
}

int DcTransport::Open(int kind, const char* text, int number) {
    if (!control_ || device_.isOpen()) return fail(error::kCannotConnect);
    for (const auto& e : emulators_)
        if (!e) return fail(error::kCannotConnect);
    // The index travels in the pointer's place; it is never read through.
    const auto index = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(text));
    if (kind < kind::kMultiEmulatorFirst || kind > kind::kMultiEmulatorLast || index < 0 || index >= kChainEmulators)
        return fail(error::kWrongKind);
    const auto base = lpt::portBase(number);
    if (!base) return fail(error::kBadSetting);

    // Each semaphore is tried and given straight back before this link takes its own, which would
    // otherwise make the chain look busy. One that cannot be had means the chain is in use and
    // must not be initialised again.
    bool allFree = true;
    for (auto& e : emulators_) {
        if (e->wait(1ms))
            e->release();
        else
            allFree = false;
    }
    auto& own = *emulators_[std::size_t(index)];
    if (!own.wait(1ms)) return fail(error::kTargetInUse);
    if (!chain::takeControl(*control_, std::chrono::milliseconds(timeOut_))) {
        own.release();
        return fail(error::kCannotConnect);
    }
    // For failures once both semaphores are held; the returns above release only what they took.
    const auto giveUp = [&] {
        own.release();
        control_->release();
        device_.close();
        return fail(error::kCannotConnect);
    };
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    if (!device_.open(lpt::driverDeviceName(*base))) return giveUp();
    mode_ = chain::modeCodeOf(lpt::modeOfOffset(kind - kind::kMultiEmulatorFirst));
    // The first emulator on an idle chain starts the chain afresh.
    if (allFree && !device_.control(lpt::request::kInitChain, {}, 0)) return giveUp();
    const auto chain = queryChain();
    // The chain must reach this emulator: more emulators than the index.
    if (!chain || chain->count <= index) return giveUp();
    control_->release();
    index_ = static_cast<int>(index);
    openKind_ = kind;
    return 1;
}

bool DcTransport::takeTurn() {
    const auto chain = queryChain();
    if (!chain) return false;
    // With -1 no emulator is selected, so there is no turn to end.
    if (chain->selected != -1) {
        if (!device_.control(lpt::request::kReleasePort, {}, 0)) return false;
        if (!device_.control(lpt::request::kEndTurn, {}, 0)) return false;
    }
    const auto i = static_cast<std::uint32_t>(index_);
    // The index goes lowest byte first, followed by four zero bytes: index 2 becomes 02 00 00 00
    // 00 00 00 00.
    const std::uint8_t select[8] = {std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(i >> 16), std::uint8_t(i >> 24),
                                    0, 0, 0, 0};
    if (!device_.control(lpt::request::kSelect, select, 0)) return false;
    if (const auto mode = chain::lockMode(mode_); mode && !driverSetMode(device_, *mode)) return false;
    return true;
}

int DcTransport::Lock() {
    // Locks are not counted: after two calls a single UnLock gives the port back.
    if (locked_) return 1;
    if (!control_ || !chain::takeControl(*control_, std::chrono::milliseconds(timeOut_))) return fail(error::kTimeOut);
    if (!takeTurn()) {
        control_->release();
        return fail(error::kConnectionClosed);
    }
    locked_ = true;
    return 1;
}

int DcTransport::UnLock() {
    if (!locked_) return 1;
    control_->release();
    locked_ = false;
    return 1;
}

int DcTransport::Close() {
    bool ended = true;
    if (locked_) {
        // kEndTurn is sent only if kReleasePort succeeded. Both go out before UnLock, while the
        // port is still this link's, and a failure is reported only after the releases below.
        ended = device_.control(lpt::request::kReleasePort, {}, 0).has_value() &&
                device_.control(lpt::request::kEndTurn, {}, 0).has_value();
        UnLock();
    }
    device_.close();
    if (index_ >= 0) emulators_[std::size_t(index_)]->release();
    index_ = -1;
    return ended ? 1 : fail(error::kConnectionClosed);
}

int DcTransport::Send(const char* data, int length) {
    const auto result = chain::lockedSend(locked_, device_, data, length, std::chrono::milliseconds(timeOut_));
    return result.error ? fail(result.error) : 1;
}

int DcTransport::Receive(char* buffer, int length) {
    const auto result = chain::lockedReceive(locked_, device_, buffer, length, std::chrono::milliseconds(timeOut_));
    // A failed read or a time-out keeps the previous size; a short block stores what came, and a
    // receive refused for want of the lock stores 0.
    if (result.error != error::kCannotReceive && result.error != error::kTimeOut) lastReceiveSize_ = result.size;
    return result.error ? fail(result.error) : 1;
}

int DcTransport::Poll(int* pending) {
    const auto waiting = chain::pollUnderLock(*this, locked_, device_);
    *pending = waiting && *waiting ? 1 : 0;
    return waiting ? 1 : 0;
}

int DcTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    return 1;
}

}  // namespace qel::transport
