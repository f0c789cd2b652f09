// The host's copy of trace cycles read from the monitor: 258 blocks of up
// to 128 cycles, filled on demand and replaced round-robin once all are used.
#pragma once

#include "core/target/trace/trace_record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace qel::core::trace {

class CycleCache {
public:
    static constexpr std::size_t kBlocks = 258;
    static constexpr std::int32_t kBlockCycles = 128;
    static constexpr std::int32_t kMaxCycles = static_cast<std::int32_t>(kBlocks) * kBlockCycles;

    // Reads `out.size()` cycles from `first` into `out`; false with the error set.
    using Reader = std::function<bool(std::int32_t first, std::span<TraceRecord> out)>;

    explicit CycleCache(Reader reader);

    void clear();
    // Cycle c of a trace holding first..last (c lies within).
    bool fetch(std::int32_t c, std::int32_t first, std::int32_t last, TraceRecord& out);
    // Takes given records for first..first + records.size() - 1, at most kMaxCycles.
    void load(std::int32_t first, std::span<const TraceRecord> records);

    // How many reads went to the monitor since the last clear.
    std::uint64_t reads() const { return reads_; }
    std::size_t usedBlocks() const;
    // The cycle range of block `index`, for inspection; count 0 when unused.
    std::pair<std::int32_t, std::int32_t> blockRange(std::size_t index) const;

private:
    struct Block {
        bool used = false;
        std::int32_t first = 0;
        std::int32_t count = 0;
        std::array<TraceRecord, kBlockCycles> records{};
    };

    Block& victim();

    Reader reader_;
    std::unique_ptr<std::array<Block, kBlocks>> blocks_;
    std::size_t nextVictim_ = 0;
    std::size_t lastHit_ = 0;
    std::uint64_t reads_ = 0;
};

}  // namespace qel::core::trace
