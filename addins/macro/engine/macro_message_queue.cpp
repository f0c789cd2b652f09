/*
 * A ring buffer of messages: push writes at next_, pop reads at oldest_, and count_ tells a full
 * ring from an empty one, since the two indexes are equal in both cases.
 */
#include "addins/macro/engine/macro_message_queue.h"

namespace qel::macro {

// Codes not listed compare no words, so two of their messages count as the same whatever their
// blocks hold.
bool sameMessage(std::uint32_t code, const MacroMessageBlock& a, const MacroMessageBlock& b) {
    std::size_t words = 0;
    switch (code) {
        case 0: case 1: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
            words = 3;
            break;
        case 5: case 17:
            words = 1;
            break;
        case 6: case 18:
            words = 2;
            break;
        default:
            words = 0;
            break;
    }
    for (std::size_t i = 0; i < words; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

MacroMessageQueue::Entry* MacroMessageQueue::newestOf(std::uint32_t code) {
    for (std::size_t i = 0; i < count_; ++i) {
        // kMessageQueueSize is added first so that the unsigned index cannot drop below zero: with
        // next_ 0 and i 0 this gives 127.
        Entry& entry = entries_[(next_ + kMessageQueueSize - 1 - i) % kMessageQueueSize];
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

bool MacroMessageQueue::push(std::uint32_t code, const MacroMessageBlock& block) {
    if (full()) return false;
    entries_[next_] = Entry{code, block};
    next_ = (next_ + 1) % kMessageQueueSize;
    ++count_;
    return true;
}

MacroMessageQueue::Entry MacroMessageQueue::pop() {
    Entry entry = entries_[oldest_];
    oldest_ = (oldest_ + 1) % kMessageQueueSize;
    --count_;
    return entry;
}

}  // namespace qel::macro
