// A growing array of plain values in sixteen bytes (a pointer and two 32-bit
// counts) instead of a vector's twenty-four, its storage from the small-block
// pools: a program has one per scope and kind of name.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/debuginfo/small_block_pools.h"

namespace qel::core::debuginfo {

template <class T>
class CompactArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    CompactArray() = default;
    CompactArray(const CompactArray&) = delete;
    CompactArray& operator=(const CompactArray&) = delete;
    ~CompactArray() { release(); }

    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::uint32_t i) { return data_[i]; }
    const T& operator[](std::uint32_t i) const { return data_[i]; }

    // Throws std::bad_alloc; the array is unchanged then.
    void push_back(const T& value) {
        if (size_ == capacity_) {
            if (capacity_ == UINT32_MAX) throw std::bad_alloc();
            grow(capacity_ == 0 ? 1 : (capacity_ > UINT32_MAX / 2 ? UINT32_MAX : capacity_ * 2));
        }
        data_[size_++] = value;
    }
    void reserve(std::uint32_t capacity) {
        if (capacity > capacity_) grow(capacity);
    }

private:
    void grow(std::uint32_t capacity) {
        T* fresh = SmallBlockAllocator<T>().allocate(capacity);
        if (size_ != 0) std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
        release();
        data_ = fresh;
        capacity_ = capacity;
    }
    void release() {
        if (data_) SmallBlockAllocator<T>().deallocate(data_, capacity_);
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};

}  // namespace qel::core::debuginfo
