// A named event between processes: set, reset, and wait with a time-out.
//
// The event is one word in a small named section; waiters sleep on it with a
// futex, so no process ever holds a lock that its death could leave behind.
// Each event resets the way its creator chose; those that open an existing
// event take its kind.
#pragma once

#include "platform/ipc/shared_memory.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace qel::ipc {

enum class EventReset {
    // A successful wait consumes the signal: one set releases one wait.
    Automatic,
    // The event stays set for every waiter until reset.
    Manual,
};

class NamedEvent {
public:
    static std::optional<NamedEvent> createOrOpen(std::string_view name,
                                                  EventReset reset = EventReset::Automatic,
                                                  bool initiallySet = false);

    void set();
    void reset();
    // True when the event was (or became) set within timeOut.
    bool wait(std::chrono::milliseconds timeOut);
    EventReset resetKind() const;

    // Unmaps and, when this was the last user, removes the name.
    void close() { section_.close(); }

private:
    explicit NamedEvent(SharedMemory section) : section_(std::move(section)) {}
    std::uint32_t* word(std::size_t index) const;

    SharedMemory section_;
};

}  // namespace qel::ipc
