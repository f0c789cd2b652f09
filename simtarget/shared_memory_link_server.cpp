#include "simtarget/shared_memory_link_server.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "transport/sim_mailbox_layout.h"

namespace qel::sim {

namespace {

using namespace std::chrono_literals;
namespace layout = qel::simlink;

// How often a wait looks at the stop request.
constexpr auto kPollInterval = 20ms;
// A lock word seen held this long belongs to a client that died holding it.
constexpr auto kStaleLock = 1s;
// Two looks at the lock word further apart than this: the simulator did not
// run in between (stopped, or kept off the processor), so it did not see the
// word held meanwhile; the client may have let it go and taken it again.
constexpr auto kLookGap = 100ms;

std::atomic_ref<uint32_t> word(ipc::SharedMemory& section, std::size_t offset) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(section.bytes().data() + offset));
}

class MailboxLock {
public:
    // Only the time the word was watched held counts towards taking it from
    // a dead client: counted from the wait's start, a simulator stopped while
    // it waited would take, as it resumed, the lock of a client alive and in
    // the middle of its copy, and both would write the mailbox at once.
    explicit MailboxLock(ipc::SharedMemory& section) : lock_(word(section, layout::kLockWordOffset)) {
        std::chrono::steady_clock::duration watched{};
        auto lastLook = std::chrono::steady_clock::now();
        for (;;) {
            uint32_t free = 0;
            if (lock_.compare_exchange_strong(free, 1)) return;
            const auto now = std::chrono::steady_clock::now();
            if (now - lastLook < kLookGap) watched += now - lastLook;
            lastLook = now;
            if (watched > kStaleLock) {
                lock_.store(1);
                return;
            }
            std::this_thread::yield();
        }
    }
    ~MailboxLock() { lock_.fetch_sub(1); }
    MailboxLock(const MailboxLock&) = delete;
    MailboxLock& operator=(const MailboxLock&) = delete;

private:
    std::atomic_ref<uint32_t> lock_;
};

bool stopRequested(int stopFd) {
    pollfd p{stopFd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace

std::optional<SharedMemoryLinkServer> SharedMemoryLinkServer::open(const std::string& simulatorName,
                                                                   std::string& error) {
    const layout::SimulatorNames* names = layout::findSimulator(simulatorName);
    if (!names) {
        error = "unknown simulator name " + simulatorName;
        return std::nullopt;
    }
    auto toServer = ipc::SharedMemory::createOrOpen(names->clientToServer, layout::kMailboxSize);
    auto toClient = ipc::SharedMemory::createOrOpen(names->serverToClient, layout::kMailboxSize);
    auto send = ipc::NamedEvent::createOrOpen(names->sendEvent);
    auto receive = ipc::NamedEvent::createOrOpen(names->receiveEvent);
    auto send1 = ipc::NamedEvent::createOrOpen(names->send1Event);
    auto receive1 = ipc::NamedEvent::createOrOpen(names->receive1Event);
    if (!toServer || !toClient || !send || !receive || !send1 || !receive1) {
        error = "cannot open the mailboxes and events of " + simulatorName;
        return std::nullopt;
    }
    word(*toClient, layout::kServerStateOffset).store(static_cast<uint32_t>(layout::kServerStarting));
    // Whatever a previous simulator left in the mailboxes means nothing now.
    for (auto* section : {&*toServer, &*toClient}) {
        word(*section, layout::kLengthOffset).store(0);
        word(*section, layout::kLockWordOffset).store(0);
    }
    return SharedMemoryLinkServer(std::move(*toServer), std::move(*toClient), std::move(*send),
                                  std::move(*receive), std::move(*send1), std::move(*receive1));
}

SharedMemoryLinkServer::SharedMemoryLinkServer(ipc::SharedMemory toServer, ipc::SharedMemory toClient,
                                               ipc::NamedEvent send, ipc::NamedEvent receive,
                                               ipc::NamedEvent send1, ipc::NamedEvent receive1)
    : toServer_(std::move(toServer)),
      toClient_(std::move(toClient)),
      send_(std::move(send)),
      receive_(std::move(receive)),
      send1_(std::move(send1)),
      receive1_(std::move(receive1)) {}

SharedMemoryLinkServer::~SharedMemoryLinkServer() {
    if (toClient_ && *toClient_)
        word(*toClient_, layout::kServerStateOffset).store(static_cast<uint32_t>(layout::kServerAbsent));
}

std::string SharedMemoryLinkServer::takeRequest() {
    std::string block;
    {
        MailboxLock held(*toServer_);
        const uint32_t length = word(*toServer_, layout::kLengthOffset).load();
        if (length == 0) return block;
        // A length beyond the data area is a broken mailbox: drop it.
        if (length <= layout::kDataCapacity)
            block.assign(reinterpret_cast<const char*>(toServer_->bytes().data() + layout::kDataOffset), length);
        word(*toServer_, layout::kLengthOffset).store(0);
    }
    send_->set();
    return block;
}

bool SharedMemoryLinkServer::deliver(std::string_view replies, int stopFd) {
    while (!replies.empty()) {
        std::size_t placed = 0;
        {
            MailboxLock held(*toClient_);
            auto length = word(*toClient_, layout::kLengthOffset);
            const uint32_t waiting = std::min<uint32_t>(length.load(), layout::kDataCapacity);
            placed = std::min(replies.size(), layout::kDataCapacity - waiting);
            std::memcpy(toClient_->bytes().data() + layout::kDataOffset + waiting, replies.data(), placed);
            length.store(static_cast<uint32_t>(waiting + placed));
        }
        if (placed > 0) {
            receive_->set();
            replies.remove_prefix(placed);
            continue;
        }
        // Full: wait until the client has read.
        if (stopRequested(stopFd)) return false;
        send1_->wait(std::chrono::duration_cast<std::chrono::milliseconds>(kPollInterval));
    }
    return true;
}

bool SharedMemoryLinkServer::serve(MonitorSession& session, int stopFd, std::string& error) {
    (void)error;
    word(*toClient_, layout::kServerStateOffset).store(static_cast<uint32_t>(layout::kServerReady));
    for (;;) {
        if (stopRequested(stopFd)) return true;
        std::string request = takeRequest();
        if (request.empty()) {
            receive1_->wait(std::chrono::duration_cast<std::chrono::milliseconds>(kPollInterval));
            continue;
        }
        std::string replies =
            session.receive(std::span(reinterpret_cast<const uint8_t*>(request.data()), request.size()));
        if (!deliver(replies, stopFd)) return true;
    }
}

}  // namespace qel::sim
