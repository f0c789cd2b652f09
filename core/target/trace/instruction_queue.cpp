/*
 * Turns code fetches into single bytes in fetch order and hands them out oldest first. fetch
 * splits a cycle into bytes, push stores them in a ring and take removes them; on a byte-wide bus
 * an even byte waits in held_ first.
 */
#include "core/target/trace/instruction_queue.h"

namespace qel::core::trace {

void InstructionQueue::clear() {
    read_ = 0;
    count_ = 0;
    held_.reset();
}

void InstructionQueue::push(const QueuedByte& b) {
    // A queue longer than the processor's means the trace lost its status
    // cycles; the oldest byte is the one that can no longer be placed.
    if (count_ == kCapacity) {
        read_ = (read_ + 1) % kCapacity;
        --count_;
    }
    // With read_ at 18 and count_ at 5, the byte goes to slot 23 % 20 = 3.
    ring_[(read_ + count_) % kCapacity] = b;
    ++count_;
}

void InstructionQueue::fetch(std::int32_t cycle, const TraceRecord& record) {
    const std::uint32_t address = record.address & 0xFFFFFF;
    const auto low = static_cast<std::uint8_t>(record.data & 0xFF);
    const auto high = static_cast<std::uint8_t>((record.data >> 8) & 0xFF);
    if (isByteBus(record.status)) {
        if ((address & 1) == 0 && !held_) {
            held_ = QueuedByte{cycle, address, low};
            return;
        }
        // The held byte was fetched earlier, so it must enter the ring first.
        if (held_) push(*held_);
        held_.reset();
        push({cycle, address, low});
        return;
    }
    held_.reset();
    if ((address & 1) == 0) {
        push({cycle, address, low});
        push({cycle, (address + 1) & 0xFFFFFF, high});
    } else {
        // A word-wide fetch from an odd address yields one byte, from the high half.
        push({cycle, address, high});
    }
}

std::optional<QueuedByte> InstructionQueue::take() {
    if (count_ == 0) {
        auto b = held_;
        held_.reset();
        return b;
    }
    const QueuedByte b = ring_[read_];
    read_ = (read_ + 1) % kCapacity;
    --count_;
    return b;
}

}  // namespace qel::core::trace
