// The program's line records in blocks of a fixed count that never move: a
// load neither copies them as they grow nor leaves spare room, and the
// records can be sorted where they lie through a random-access iterator.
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
    static constexpr std::uint32_t kPerBlock = 4096;

    std::uint32_t size() const { return count_; }
    LineEntry& operator[](std::uint32_t position) {
        return blocks_[position / kPerBlock][position % kPerBlock];
    }
    const LineEntry& operator[](std::uint32_t position) const {
        return blocks_[position / kPerBlock][position % kPerBlock];
    }
    // Throws std::bad_alloc when a new block cannot be had.
    void push_back(const LineEntry& entry) {
        if (count_ % kPerBlock == 0) blocks_.push_back(std::make_unique<LineEntry[]>(kPerBlock));
        blocks_.back()[count_ % kPerBlock] = entry;
        ++count_;
    }
    void clear() {
        std::vector<std::unique_ptr<LineEntry[]>>().swap(blocks_);
        count_ = 0;
    }

    // Positions from..to-1 as a random-access range, for the standard sort.
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LineEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = LineEntry*;
        using reference = LineEntry&;

        Iterator() = default;
        Iterator(LineBlocks* blocks, std::ptrdiff_t at) : blocks_(blocks), at_(at) {}

        reference operator*() const { return (*blocks_)[static_cast<std::uint32_t>(at_)]; }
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
    std::vector<std::unique_ptr<LineEntry[]>> blocks_;
    std::uint32_t count_ = 0;
};

}  // namespace qel::core
