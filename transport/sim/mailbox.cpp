/*
 * Gives typed access to the words and data area of one shared section. The words go through
 * atomic_ref in its default, sequentially consistent order, so a side that sees a new length also
 * sees the bytes written before it. The lock word is 0 when free and 1 when held.
 */
#include "transport/sim/mailbox.h"

#include "transport/pumping_wait.h"
#include "transport/sim_mailbox_layout.h"

#include <atomic>

namespace qel::transport {

using namespace qel::simlink;

std::optional<Mailbox> Mailbox::open(std::string_view name) {
    auto section = qel::ipc::SharedMemory::createOrOpen(name, kMailboxSize);
    if (!section) return std::nullopt;
    return Mailbox(std::move(*section));
}

// The offset must be aligned for a 32-bit word, as atomic_ref requires.
std::uint32_t& Mailbox::word(std::size_t offset) const {
    return *reinterpret_cast<std::uint32_t*>(section_.bytes().data() + offset);
}

std::int32_t Mailbox::serverState() const {
    return static_cast<std::int32_t>(std::atomic_ref(word(kServerStateOffset)).load());
}

void Mailbox::setServerState(std::int32_t state) {
    std::atomic_ref(word(kServerStateOffset)).store(static_cast<std::uint32_t>(state));
}

std::int32_t Mailbox::attachCount() const {
    return static_cast<std::int32_t>(std::atomic_ref(word(kAttachCountOffset)).load());
}

// Only the holder of the simulator's client lock attaches, so there is one
// client from here on, whatever a client that died left in the count.
void Mailbox::attach() { std::atomic_ref(word(kAttachCountOffset)).store(1); }

void Mailbox::detach() { std::atomic_ref(word(kAttachCountOffset)).fetch_sub(1); }

std::uint32_t Mailbox::length() const { return std::atomic_ref(word(kLengthOffset)).load(); }

void Mailbox::setLength(std::uint32_t length) { std::atomic_ref(word(kLengthOffset)).store(length); }

std::span<std::byte> Mailbox::data() const { return section_.bytes().subspan(kDataOffset, kDataCapacity); }

bool Mailbox::lock(const Deadline& deadline) {
    std::atomic_ref lockWord(word(kLockWordOffset));
    return waitPumping(deadline, OnStop::GoesOn, [&] {
        // A failed exchange overwrites its expected value, so this is set to 0 anew for each try.
        std::uint32_t free = 0;
        return lockWord.compare_exchange_strong(free, 1);
    });
}

bool Mailbox::tryLock() {
    std::uint32_t free = 0;
    return std::atomic_ref(word(kLockWordOffset)).compare_exchange_strong(free, 1);
}

// Only the holder may call this: from 0 the word would wrap round and no later lock would find it
// free.
void Mailbox::unlock() { std::atomic_ref(word(kLockWordOffset)).fetch_sub(1); }

}  // namespace qel::transport
