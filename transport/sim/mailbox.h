// One mailbox of the simulator link seen from either side: the named section
// and typed access to its words and data area (layout in sim_mailbox_layout.h).
#pragma once

#include "platform/ipc/shared_memory.h"
#include "transport/deadline.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qel::transport {

class Mailbox {
public:
    // Creates or opens the section; a new one starts with every word 0.
    static std::optional<Mailbox> open(std::string_view name);

    bool existed() const { return section_.existed(); }

    std::int32_t serverState() const;
    void setServerState(std::int32_t state);
    std::int32_t attachCount() const;
    // Counts the one client that holds the simulator's client lock.
    void attach();
    void detach();
    std::uint32_t length() const;
    void setLength(std::uint32_t length);
    std::span<std::byte> data() const;

    // Takes the lock word, waiting at most until the deadline, keeping the
    // message pump going; false when the other side kept it.
    bool lock(const Deadline& deadline);
    // Takes the lock word if it is free now.
    bool tryLock();
    void unlock();

    void close() { section_.close(); }

private:
    explicit Mailbox(qel::ipc::SharedMemory section) : section_(std::move(section)) {}
    std::uint32_t& word(std::size_t offset) const;

    qel::ipc::SharedMemory section_;
};

}  // namespace qel::transport
