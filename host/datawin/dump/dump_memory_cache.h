// The dump view's own copy of the bytes it shows: one contiguous window
// [base, base + length) of target memory. Scrolling by less than the window
// reads only the bytes that come into view and shifts the rest.
#pragma once

#include "host/frame/app/core_functions.h"

#include <cstdint>
#include <vector>

namespace qel::host {

class DumpMemoryCache {
public:
    explicit DumpMemoryCache(const CoreFunctions& core) : core_(core) {}

    // The length is clipped so that the window ends at the highest target
    // address; the bytes are refilled. A failed refill keeps the window as
    // it was.
    int SetWindow(std::uint32_t base, std::uint32_t length);
    // A failed move keeps the base and the bytes. force re-reads everything.
    int Move(std::uint32_t newBase, int force);
    // A failed refill keeps the bytes.
    int Refill();
    // 0 outside the window.
    std::uint8_t GetByte(std::uint32_t address) const;
    int IsEmpty() const { return length_ == 0 ? 1 : 0; }
    // Turning the cache off re-reads the window directly at once.
    int SetCacheMode(int mode);
    int GetCacheMode() const { return cacheMode_; }
    // 1, 2 or 4; anything else is taken as 1.
    int SetAccessSize(int size);
    int GetAccessSize() const { return accessSize_; }
    // count bytes of target memory, 16 bits at a time for a unit of 2 or 4
    // on a bus wider than 8 bits.
    int Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) const;

    std::uint32_t base() const { return base_; }
    std::uint32_t length() const { return length_; }
    // The view's destruction.
    void clear();

private:
    const CoreFunctions& core_;
    std::uint32_t base_ = 0;
    std::uint32_t length_ = 0;
    int accessSize_ = 1;
    int cacheMode_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qel::host
