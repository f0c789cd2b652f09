/*
 * Serves trace cycles by number from a fixed table of blocks and calls the reader only on a miss.
 * fetch tries the block of the last hit, then the used blocks in order, then reads a block and
 * puts it where victim says. load fills the table from given records instead. Blocks are not
 * checked against the range passed to fetch, so clear has to be called when the trace behind them
 * changes.
 */
#include "core/target/trace/cycle_cache.h"

#include <algorithm>

namespace qel::core::trace {

CycleCache::CycleCache(Reader reader)
    : reader_(std::move(reader)), blocks_(std::make_unique<std::array<Block, kBlocks>>()) {}

// Only the used flags are dropped, not the records. lastHit_ may stay as it is, because fetch
// tests the flag before using that block.
void CycleCache::clear() {
    for (auto& block : *blocks_) block.used = false;
    nextVictim_ = 0;
    reads_ = 0;
}

std::size_t CycleCache::usedBlocks() const {
    return static_cast<std::size_t>(std::count_if(blocks_->begin(), blocks_->end(), [](const Block& b) { return b.used; }));
}

std::pair<std::int32_t, std::int32_t> CycleCache::blockRange(std::size_t index) const {
    if (index >= kBlocks || !(*blocks_)[index].used) return {0, 0};
    return {(*blocks_)[index].first, (*blocks_)[index].count};
}

// Taking the lowest unused block first keeps the used ones contiguous from index 0, which the
// early stop in fetch relies on.
CycleCache::Block& CycleCache::victim() {
    for (auto& block : *blocks_)
        if (!block.used) return block;
    Block& chosen = (*blocks_)[nextVictim_];
    nextVictim_ = (nextVictim_ + 1) % kBlocks;
    return chosen;
}

bool CycleCache::fetch(std::int32_t c, std::int32_t first, std::int32_t last, TraceRecord& out) {
    auto holds = [c](const Block& b) { return b.used && c >= b.first && c - b.first < b.count; };
    // A listing walks the cycles in order: mostly the block of the last hit.
    if (holds((*blocks_)[lastHit_])) {
        out = (*blocks_)[lastHit_].records[static_cast<std::size_t>(c - (*blocks_)[lastHit_].first)];
        return true;
    }
    for (std::size_t b = 0; b < kBlocks; ++b) {
        const Block& block = (*blocks_)[b];
        // Blocks are taken in order, so the first unused one ends the used ones.
        if (!block.used) break;
        if (holds(block)) {
            lastHit_ = b;
            out = block.records[static_cast<std::size_t>(c - block.first)];
            return true;
        }
    }
    std::int32_t start = first;
    std::int64_t count = std::int64_t(last) - first + 1;
    // Longer traces are cut into blocks counted from first. For cycles 0 to 299, cycle 200 gives
    // start 128 and count 128, and cycle 290 gives start 256 and count 44. A trace of up to 128
    // cycles is read whole.
    if (count > kBlockCycles) {
        start = first + kBlockCycles * ((c - first) / kBlockCycles);
        count = std::min<std::int64_t>(kBlockCycles, std::int64_t(last) - start + 1);
    }
    // A failed read leaves every block as it was.
    std::array<TraceRecord, kBlockCycles> incoming{};
    // Counted before the call, so failed reads are included.
    ++reads_;
    if (!reader_(start, std::span(incoming.data(), static_cast<std::size_t>(count)))) return false;
    Block& block = victim();
    lastHit_ = static_cast<std::size_t>(&block - blocks_->data());
    block.records = incoming;
    block.used = true;
    block.first = start;
    block.count = static_cast<std::int32_t>(count);
    out = block.records[static_cast<std::size_t>(c - start)];
    return true;
}

// 300 records fill blocks 0 to 2 with 128, 128 and 44 cycles. Records beyond kMaxCycles are left
// out, which keeps b inside the table.
void CycleCache::load(std::int32_t first, std::span<const TraceRecord> records) {
    clear();
    const std::size_t total = std::min<std::size_t>(records.size(), kMaxCycles);
    for (std::size_t at = 0, b = 0; at < total; at += kBlockCycles, ++b) {
        Block& block = (*blocks_)[b];
        const std::size_t n = std::min<std::size_t>(kBlockCycles, total - at);
        std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(at), n, block.records.begin());
        block.used = true;
        block.first = first + static_cast<std::int32_t>(at);
        block.count = static_cast<std::int32_t>(n);
    }
}

}  // namespace qel::core::trace
