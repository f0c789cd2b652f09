/*
 * Talks to a simulator through two shared mailboxes, one each way, whose length words say how many
 * bytes are waiting. Send fills toServer_, sets receive1_ and waits on send_ until the length is 0
 * again; Receive waits on receive_ for a length in fromServer_, copies under the lock and sets
 * send1_ once the mailbox is empty. While Send waits, it drains fromServer_ into taken_, which
 * Receive hands out first so that the bytes keep their order.
 */
#include "transport/sim/sim_transport.h"

#include "transport/pumping_wait.h"
#include "transport/sim_mailbox_layout.h"
#include "transport/transport_error.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qel::transport {
namespace {

using namespace qel::simlink;

// Until the first SetTimeOut (which the library makes before every open).
constexpr std::int32_t kSimInitialTimeOutMs = 0x7D000000;

// As every exclusive link takes its semaphore: a moment, then the answer that
// the target is in use.
constexpr auto kClientLockWait = std::chrono::milliseconds(1);

std::string clientLockName(std::string_view simulator) { return std::string(simulator) + "_Client"; }

// More than the longest reply a monitor gives, its escapes included: a
// simulator that keeps talking while a send waits fills no more than this.
constexpr std::size_t kMostTaken = 1u << 20;

}  // namespace

SimTransport::SimTransport() : SimTransport(SimulatorLauncher::standard()) {}

SimTransport::SimTransport(SimulatorLauncher launcher) : launcher_(std::move(launcher)) {
    timeOut_ = kSimInitialTimeOutMs;
}

SimTransport::~SimTransport() {
    // Both are present only after an Open that succeeded, as failOpen empties them.
    if (toServer_ && fromServer_) Close();
}

int SimTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    return 1;
}

// Undoes whatever Open has got so far, so it may be called after any of its steps once the client
// lock is being taken. client_ is dropped last: if another client came in earlier, its attach
// would store 1 and our late detach would take that to 0.
int SimTransport::failOpen(std::int32_t error) {
    for (auto* mailbox : {&toServer_, &fromServer_}) {
        if (*mailbox) (*mailbox)->detach();
        mailbox->reset();
    }
    send_.reset();
    receive_.reset();
    send1_.reset();
    receive1_.reset();
    client_.reset();
    return fail(error);
}

// Each pass waits for the state to differ from the one just read, all under one deadline: absent
// starts the simulator, starting waits again, any other state is success. The launcher runs at
// most once, and not at all when the simulator is already starting.
bool SimTransport::waitForServer(const char* givenName, std::string_view canonicalName) {
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    bool started = false;
    for (;;) {
        const std::int32_t state = fromServer_->serverState();
        if (state != kServerAbsent && state != kServerStarting) return true;
        if (state == kServerAbsent && !started) {
            if (!launcher_.start(givenName, canonicalName)) return false;
            started = true;
        }
        if (!waitPumping(deadline, OnStop::GoesOn, [&] { return fromServer_->serverState() != state; })) return false;
    }
}

int SimTransport::Open(int, const char* text, int) {
    if (toServer_ || fromServer_) return fail(error::kCannotConnect);
    const SimulatorNames* names = text ? findSimulator(text) : nullptr;
    if (!names) return fail(error::kBadParameter);

    client_ = qel::ipc::NamedSemaphore::open(clientLockName(names->simulator));
    if (!client_) return failOpen(error::kCannotConnect);
    // Held before the mailboxes are touched, as attach stores 1 over whatever count is there.
    if (!client_->wait(kClientLockWait)) return failOpen(error::kTargetInUse);

    toServer_ = Mailbox::open(names->clientToServer);
    if (!toServer_) return failOpen(error::kCannotConnect);
    // Follows the open directly, since failOpen detaches each mailbox it finds present.
    toServer_->attach();
    fromServer_ = Mailbox::open(names->serverToClient);
    if (!fromServer_) return failOpen(error::kCannotConnect);
    fromServer_->attach();

    if (!waitForServer(text, names->simulator)) return failOpen(error::kCannotConnect);
    taken_.clear();

    send_ = qel::ipc::NamedEvent::createOrOpen(names->sendEvent);
    receive_ = qel::ipc::NamedEvent::createOrOpen(names->receiveEvent);
    send1_ = qel::ipc::NamedEvent::createOrOpen(names->send1Event);
    receive1_ = qel::ipc::NamedEvent::createOrOpen(names->receive1Event);
    if (!send_ || !receive_ || !send1_ || !receive1_) return failOpen(error::kCannotConnect);
    return 1;
}

int SimTransport::Close() {
    if (!toServer_ || !fromServer_) return fail(error::kNotConnected);
    toServer_->detach();
    fromServer_->detach();
    toServer_.reset();
    fromServer_.reset();
    send_.reset();
    receive_.reset();
    send1_.reset();
    receive1_.reset();
    client_.reset();
    taken_.clear();
    return 1;
}

// Called between the looks of a waiting Send, so it does not wait itself: when the lock is held it
// returns, and the next look tries again.
void SimTransport::takeWhileSending() {
    if (taken_.size() >= kMostTaken || fromServer_->length() == 0 || !fromServer_->tryLock()) return;
    auto area = fromServer_->data();
    // Read again, as the length may have changed before the lock was taken.
    const std::uint32_t held = fromServer_->length();
    // A length the data area cannot hold is left for the receive to refuse.
    const bool valid = held <= area.size();
    if (valid) {
        // With room for 100 bytes and 300 held, 100 go to taken_ and the other 200 move to the
        // front of the area.
        const std::size_t count = std::min<std::size_t>(held, kMostTaken - taken_.size());
        taken_.append(reinterpret_cast<const char*>(area.data()), count);
        std::memmove(area.data(), area.data() + count, held - count);
        fromServer_->setLength(static_cast<std::uint32_t>(held - count));
    }
    const bool emptied = fromServer_->length() == 0;
    fromServer_->unlock();
    if (valid && emptied) send1_->set();
}

int SimTransport::Send(const char* data, int length) {
    if (!toServer_) return fail(error::kNotConnected);
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    // The simulator answers in order and takes a block only once what it
    // answered before has found room: its mailbox to us is emptied meanwhile.
    auto taken = [&] {
        // Checked before draining, so once the block is gone further answers stay in the mailbox
        // for Receive.
        if (toServer_->length() == 0) return true;
        takeWhileSending();
        return false;
    };
    // A block of an earlier send that the simulator has not taken yet.
    if (!waitEventPumping(*send_, deadline, OnStop::GoesOn, taken)) return fail(error::kTimeOut);

    int offset = 0;
    while (offset < length) {
        if (!toServer_->lock(deadline)) return fail(error::kTimeOut);
        // A block of twice the capacity and one byte more goes in three rounds, the last with one
        // byte; all share the one deadline.
        const auto count = std::min<std::size_t>(kDataCapacity, static_cast<std::size_t>(length - offset));
        std::memcpy(toServer_->data().data(), data + offset, count);
        toServer_->setLength(static_cast<std::uint32_t>(count));
        toServer_->unlock();
        // Set after the length and the unlock, so whoever it wakes can find a whole piece and a
        // free lock.
        receive1_->set();
        // A time-out here leaves the piece in the mailbox, and the next Send first waits for it to
        // go.
        if (!waitEventPumping(*send_, deadline, OnStop::GoesOn, taken)) return fail(error::kTimeOut);
        offset += static_cast<int>(count);
    }
    return 1;
}

int SimTransport::Receive(char* buffer, int length) {
    if (!fromServer_) return fail(error::kNotConnected);
    if (length == 0) {
        lastReceiveSize_ = 0;
        return 1;
    }
    if (!taken_.empty()) {
        // Kept bytes are given alone: with 3 kept and 10 asked for, the caller gets 3 and
        // kShortBlock, even if the mailbox holds more.
        const std::size_t give = std::min(taken_.size(), static_cast<std::size_t>(length));
        std::memcpy(buffer, taken_.data(), give);
        taken_.erase(0, give);
        lastReceiveSize_ = static_cast<std::int32_t>(give);
        return give == static_cast<std::size_t>(length) ? 1 : fail(error::kShortBlock);
    }
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    if (!waitEventPumping(*receive_, deadline, OnStop::Ends, [&] { return fromServer_->length() != 0; })) {
        lastReceiveSize_ = 0;
        return fail(error::kTimeOut);
    }
    if (!fromServer_->lock(deadline)) {
        lastReceiveSize_ = 0;
        return fail(error::kTimeOut);
    }
    auto area = fromServer_->data();
    const std::uint32_t held = fromServer_->length();
    int result = 1;
    if (held > area.size()) {
        // A length the data area cannot hold: nothing in it can be trusted.
        fromServer_->setLength(0);
        lastReceiveSize_ = 0;
        result = fail(error::kCannotReceive);
    } else if (held < static_cast<std::uint32_t>(length)) {
        std::memcpy(buffer, area.data(), held);
        fromServer_->setLength(0);
        lastReceiveSize_ = static_cast<std::int32_t>(held);
        result = fail(error::kShortBlock);
    } else {
        const auto asked = static_cast<std::size_t>(length);
        std::memcpy(buffer, area.data(), asked);
        // Data starts at the front of the area, so the rest moves there: with 10 held and 4 asked
        // for, bytes 4 to 9 go to 0 to 5 and the length becomes 6.
        std::memmove(area.data(), area.data() + asked, held - asked);
        fromServer_->setLength(static_cast<std::uint32_t>(held - asked));
        lastReceiveSize_ = length;
    }
    const bool emptied = fromServer_->length() == 0;
    fromServer_->unlock();
    // Also set after a refused length, which was put to 0 and so leaves the mailbox empty.
    if (emptied) send1_->set();
    return result;
}

int SimTransport::Poll(int* pending) {
    if (!fromServer_) return fail(error::kNotConnected);
    *pending = !taken_.empty() || fromServer_->length() != 0 ? 1 : 0;
    return 1;
}

}  // namespace qel::transport
