// The program's line records in blocks that never move: a load neither
// copies them as they grow nor leaves spare room. While lines are added a
// record is twelve bytes (address, line, file number) and the records can be
// sorted where they lie through a random-access iterator. Once sorted they
// are packed to eight bytes (address, line) in the same blocks, the file
// numbers kept as runs of equal numbers, and the blocks no longer needed go
// back to the system; a line added afterwards unpacks them first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "core/symbols/source_records.h"

namespace qel::core {

class LineBlocks {
public:
    LineBlocks();
    ~LineBlocks();
    LineBlocks(const LineBlocks&) = delete;
    LineBlocks& operator=(const LineBlocks&) = delete;

    std::uint32_t size() const { return count_; }
    bool packed() const { return packed_; }
    std::uint32_t address(std::uint32_t position) const;
    std::uint32_t line(std::uint32_t position) const;
    std::uint32_t file(std::uint32_t position) const;
    LineEntry at(std::uint32_t position) const { return {address(position), line(position), file(position)}; }
    // A record while unpacked.
    LineEntry& wide(std::uint32_t position) {
        return reinterpret_cast<LineEntry*>(blocks_[position / kWidePerBlock].get())[position % kWidePerBlock];
    }

    // Throws std::bad_alloc when a block cannot be had (unchanged then).
    void push_back(const LineEntry& entry);
    // Packs the records; throws std::bad_alloc, unchanged, when the runs'
    // array cannot be had.
    void pack();
    void clear();

    // Calls f with each position below limit whose file is the given one, in
    // order.
    template <class F>
    void forEachOf(std::uint32_t fileNumber, std::uint32_t limit, F f) const {
        if (!packed_) {
            for (std::uint32_t p = 0; p < limit && p < count_; ++p)
                if (file(p) == fileNumber) f(p);
            return;
        }
        for (std::size_t r = 0; r < runs_.size() && runs_[r].first < limit; ++r) {
            if (runs_[r].file != fileNumber) continue;
            const std::uint32_t end = r + 1 < runs_.size() ? runs_[r + 1].first : count_;
            for (std::uint32_t p = runs_[r].first; p < end && p < limit; ++p) f(p);
        }
    }

    // Positions from..to-1 of the unpacked records, for the standard sort.
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LineEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = LineEntry*;
        using reference = LineEntry&;

        Iterator() = default;
        Iterator(LineBlocks* blocks, std::ptrdiff_t at) : blocks_(blocks), at_(at) {}

        reference operator*() const { return blocks_->wide(static_cast<std::uint32_t>(at_)); }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++at_; return old; }
        Iterator& operator--() { --at_; return *this; }
        Iterator operator--(int) { Iterator old = *this; --at_; return old; }
        Iterator& operator+=(difference_type n) { at_ += n; return *this; }
        Iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.at_ - b.at_; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

    private:
        LineBlocks* blocks_ = nullptr;
        std::ptrdiff_t at_ = 0;
    };
    Iterator begin() { return {this, 0}; }
    Iterator end() { return {this, static_cast<std::ptrdiff_t>(count_)}; }

private:
    static constexpr std::size_t kBlockBytes = 49152;
    static constexpr std::uint32_t kWidePerBlock = kBlockBytes / sizeof(LineEntry);
    static constexpr std::uint32_t kPackedPerBlock = kBlockBytes / 8;
    struct FileRun {
        std::uint32_t first;  // the run's first position
        std::uint32_t file;
    };
    // Blocks straight from the system, so that those packing frees go back.
    struct Unmap {
        void operator()(std::byte* block) const;
    };
    using Block = std::unique_ptr<std::byte, Unmap>;

    static Block newBlock();
    std::uint32_t* packedAt(std::uint32_t position) const {
        return reinterpret_cast<std::uint32_t*>(blocks_[position / kPackedPerBlock].get() +
                                                std::size_t{position % kPackedPerBlock} * 8);
    }
    void unpack();

    std::vector<Block> blocks_;
    std::vector<FileRun> runs_;  // while packed
    std::uint32_t count_ = 0;
    bool packed_ = false;
};

}  // namespace qel::core
