/*
 * Keeps line records in separately mapped blocks and switches them in place between a wide layout
 * for adding and sorting and a packed one. packed_ tells how the bytes are to be read, so each
 * reader tests it before turning a position into a block and an offset. Position 5000 is record
 * 904 of block 1 when wide, but lies at byte 40000 of block 0 when packed.
 */
#include "core/symbols/line_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace qel::core {

LineBlocks::LineBlocks() = default;
LineBlocks::~LineBlocks() = default;

void LineBlocks::Unmap::operator()(std::byte* block) const { ::munmap(block, kBlockBytes); }

LineBlocks::Block LineBlocks::newBlock() {
    void* area = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, not with null.
    if (area == MAP_FAILED) throw std::bad_alloc();
    return Block(static_cast<std::byte*>(area));
}

std::uint32_t LineBlocks::address(std::uint32_t position) const {
    if (packed_) return packedAt(position)[0];
    return reinterpret_cast<const LineEntry*>(blocks_[position / kWidePerBlock].get())[position % kWidePerBlock].address;
}

std::uint32_t LineBlocks::line(std::uint32_t position) const {
    if (packed_) return packedAt(position)[1];
    return reinterpret_cast<const LineEntry*>(blocks_[position / kWidePerBlock].get())[position % kWidePerBlock].line;
}

std::uint32_t LineBlocks::file(std::uint32_t position) const {
    if (!packed_)
        return reinterpret_cast<const LineEntry*>(blocks_[position / kWidePerBlock].get())[position % kWidePerBlock].file;
    // The last run that starts at or before the position.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                        [](std::uint32_t p, const FileRun& run) { return p < run.first; });
    // With runs starting at 0, 10 and 25, position 12 finds the run at 25, and the one before it
    // holds the number.
    return after == runs_.begin() ? 0 : std::prev(after)->file;
}

void LineBlocks::push_back(const LineEntry& entry) {
    if (packed_) unpack();
    if (count_ % kWidePerBlock == 0 && count_ / kWidePerBlock == blocks_.size()) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(newBlock());
    }
    wide(count_) = entry;
    ++count_;
}

// Record k moves from byte 12k to byte 8k: never onto a record not read yet.
void LineBlocks::pack() {
    if (packed_) return;
    // Counting the runs first lets the reserve below be the only step that can throw, before any
    // record is overwritten.
    std::size_t runCount = 0;
    for (std::uint32_t p = 0; p < count_; ++p)
        if (p == 0 || file(p) != file(p - 1)) ++runCount;
    std::vector<FileRun> runs;
    runs.reserve(runCount);
    for (std::uint32_t p = 0; p < count_; ++p) {
        // Copied out whole first, because source and target overlap: record 1 moves from bytes
        // 12-23 to bytes 8-15.
        const LineEntry entry = wide(p);
        if (runs.empty() || runs.back().file != entry.file) runs.push_back({p, entry.file});
        const std::uint32_t words[2] = {entry.address, entry.line};
        std::memcpy(blocks_[p / kPackedPerBlock].get() + std::size_t{p % kPackedPerBlock} * 8, words, sizeof words);
    }
    runs_ = std::move(runs);
    packed_ = true;
    // Dropping the tail unmaps it: 10000 records need three wide blocks but two packed ones.
    blocks_.resize((std::size_t{count_} + kPackedPerBlock - 1) / kPackedPerBlock);
}

// Back from byte 8k to byte 12k, last record first: never onto one not read yet.
void LineBlocks::unpack() {
    const std::size_t needed = (std::size_t{count_} + kWidePerBlock - 1) / kWidePerBlock;
    // All blocks are had before any record moves, so a throw leaves the packed records readable.
    blocks_.reserve(needed + 1);
    while (blocks_.size() < needed) blocks_.push_back(newBlock());
    std::size_t run = runs_.size();
    for (std::uint32_t p = count_; p-- > 0;) {
        while (run > 0 && runs_[run - 1].first > p) --run;
        std::uint32_t words[2];
        std::memcpy(words, packedAt(p), sizeof words);
        const LineEntry entry{words[0], words[1], run > 0 ? runs_[run - 1].file : 0};
        std::memcpy(static_cast<void*>(&wide(p)), &entry, sizeof entry);
    }
    packed_ = false;
    std::vector<FileRun>().swap(runs_);
}

void LineBlocks::clear() {
    // Swapping with an empty vector also frees the array itself, which clear() would keep.
    std::vector<Block>().swap(blocks_);
    std::vector<FileRun>().swap(runs_);
    count_ = 0;
    packed_ = false;
}

}  // namespace qel::core
