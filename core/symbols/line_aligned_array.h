// A fixed number of plain values starting on a cache-line boundary. The
// storage is an ordinary allocation aligned by hand: over-aligned ones take
// another path through the allocator, and memory they free was seen to serve
// the next load's tables less well, raising the peak of a reload.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace qel::core {

template <class T>
class LineAlignedArray {
    static_assert(std::is_trivially_destructible_v<T>, "values are dropped, never destroyed");

public:
    static constexpr std::size_t kLine = 64;

    LineAlignedArray() = default;
    // count value-initialised values; throws std::bad_alloc.
    explicit LineAlignedArray(std::size_t count) {
        if (count == 0) return;
        std::size_t space = count * sizeof(T) + kLine;
        storage_ = std::make_unique_for_overwrite<std::byte[]>(space);
        void* at = storage_.get();
        values_ = static_cast<T*>(std::align(kLine, count * sizeof(T), at, space));
        std::uninitialized_value_construct_n(values_, count);
        count_ = count;
    }

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t i) { return values_[i]; }
    const T& operator[](std::size_t i) const { return values_[i]; }

private:
    std::unique_ptr<std::byte[]> storage_;
    T* values_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace qel::core
