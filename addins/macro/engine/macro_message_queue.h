// Window messages that arrive while a program's handler runs: at most 128,
// oldest first, each with a copy of its eight-word message block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel::macro {

inline constexpr std::size_t kMessageQueueSize = 128;
inline constexpr std::size_t kMessageBlockWords = 8;

using MacroMessageBlock = std::array<std::uint32_t, kMessageBlockWords>;

// Whether two blocks of one message code count as the same message: the
// words each code's class compares.
bool sameMessage(std::uint32_t code, const MacroMessageBlock& a, const MacroMessageBlock& b);

class MacroMessageQueue {
public:
    struct Entry {
        std::uint32_t code = 0;
        MacroMessageBlock block{};
    };

    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == kMessageQueueSize; }
    void clear() { count_ = oldest_ = next_ = 0; }

    // The newest entry of that code, or null.
    Entry* newestOf(std::uint32_t code);
    // False when full.
    bool push(std::uint32_t code, const MacroMessageBlock& block);
    // The oldest entry, removed; only when not empty.
    Entry pop();

private:
    std::array<Entry, kMessageQueueSize> entries_{};
    std::size_t count_ = 0;
    std::size_t oldest_ = 0;
    std::size_t next_ = 0;
};

}  // namespace qel::macro
