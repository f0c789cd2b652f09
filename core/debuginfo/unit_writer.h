// The open unit file a record writes itself to: a growing little-endian byte
// buffer. The framing (version, length, checksum) is added when the buffer is
// turned into a file (unit_file.h). Offsets are counted from the buffer start,
// which is also where the reader's image starts. A writer kept across units
// and cleared between them keeps its room, so later units write without
// growing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/portable_types.h"

// An allocator whose elements made without a value are left as they are:
// a unit buffer's room is written before it is read, so growing it need not
// zero it first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The bytes of one unit as the writer leaves them.
using UnitBytes = std::vector<std::byte, UninitializedAllocator<std::byte>>;

class QEL_EXPORT UnitWriter {
public:
    // Inline: a unit file is mostly words and short fields, millions of them
    // in a load, each written into room already there.
    void u32(std::uint32_t value) {
        std::byte* p = room(4);
        p[0] = std::byte(value & 0xFF);
        p[1] = std::byte((value >> 8) & 0xFF);
        p[2] = std::byte((value >> 16) & 0xFF);
        p[3] = std::byte(value >> 24);
    }
    void u8(std::uint8_t value) { *room(1) = std::byte(value); }
    void zeros(std::size_t count);
    // The text with its terminating zero; a null text is written as "".
    void text(const char* value);

    // Offset of the next byte to be written.
    std::uint32_t position() const { return static_cast<std::uint32_t>(used_); }
    std::span<const std::byte> bytes() const { return {buffer_.data(), used_}; }
    UnitBytes take();
    // Writes on in a buffer taken before, whose room is larger than what is
    // left here (after a take, any), from offset zero.
    void adopt(UnitBytes buffer);
    // Empties the buffer and keeps its room for the next unit.
    void clear() { used_ = 0; }
    void reserve(std::size_t bytes);

private:
    // `count` bytes at the end, to be written by the caller.
    std::byte* room(std::size_t count) {
        if (buffer_.size() - used_ < count) grow(count);
        std::byte* p = buffer_.data() + used_;
        used_ += count;
        return p;
    }
    void grow(std::size_t count);

    // Written bytes are the first used_; the rest is room.
    UnitBytes buffer_;
    std::size_t used_ = 0;
};
