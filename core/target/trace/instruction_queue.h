// The processor's instruction queue as the trace shows it: code bytes enter
// in fetch order and leave as the queue status of later cycles says.
#pragma once

#include "core/target/trace/trace_record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qel::core::trace {

struct QueuedByte {
    std::int32_t cycle = 0;
    std::uint32_t address = 0;
    std::uint8_t byte = 0;
};

class InstructionQueue {
public:
    static constexpr std::size_t kCapacity = 20;

    void clear();
    // Files the code bytes of fetch cycle `cycle`.
    void fetch(std::int32_t cycle, const TraceRecord& record);
    // The oldest byte, or the held even byte of a byte-wide fetch when the
    // ring is empty; nullopt when there is neither.
    std::optional<QueuedByte> take();
    std::size_t size() const { return count_; }
    bool holding() const { return held_.has_value(); }

private:
    void push(const QueuedByte& b);

    std::array<QueuedByte, kCapacity> ring_{};
    std::size_t read_ = 0;
    std::size_t count_ = 0;
    // The even byte of a byte-wide bus waits for its odd partner.
    std::optional<QueuedByte> held_;
};

}  // namespace qel::core::trace
