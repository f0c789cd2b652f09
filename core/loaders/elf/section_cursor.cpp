/*
 * Reads numbers, texts and byte ranges from a section of which only a window may be in memory.
 * Reads ask need() for their bytes, which calls fetch() when the window does not cover them, and
 * move the position only once the bytes are there. Positions are section offsets; base_ turns them
 * into window indexes, so they survive a change of window.
 */
#include "core/loaders/elf/section_cursor.h"

#include <algorithm>
#include <cstring>

namespace qel::core::loaders {

void SectionCursor::fetch(std::uint64_t offset, std::uint64_t count) const {
    if (offset > size_ || count > size_ - offset || !fetch_) throw SectionOverrun{offset};
    // The new window reaches back to keep_, so that spans given out from there on stay valid: with
    // keep_ 100, a read of 4 bytes at 300 asks for 204 bytes from 100.
    const std::uint64_t from = std::min<std::uint64_t>(keep_, offset);
    const auto window = fetch_(from, offset + count - from);
    if (window.size() < offset + count - from) throw SectionOverrun{offset};
    bytes_ = window;
    base_ = static_cast<std::size_t>(from);
}

std::span<const std::uint8_t> SectionCursor::at(std::uint64_t offset, std::uint64_t count) const {
    need(offset, count);
    return bytes_.subspan(static_cast<std::size_t>(offset - base_), static_cast<std::size_t>(count));
}

void SectionCursor::seek(std::uint64_t offset) {
    if (offset > size_) throw SectionOverrun{offset};
    pos_ = static_cast<std::size_t>(offset);
}

std::uint8_t SectionCursor::checkedU8() {
    need(1);
    return byteAt(pos_++);
}

std::uint16_t SectionCursor::u16() {
    const auto v = readU16(at(pos_, 2), order_);
    pos_ += 2;
    return v;
}

std::uint32_t SectionCursor::u32() {
    const auto v = readU32(at(pos_, 4), order_);
    pos_ += 4;
    return v;
}

// The byte at the position, for a number that started at `start`: a number
// cut off by the end consumes nothing.
std::uint8_t SectionCursor::nextByte(std::size_t start) {
    if (atEnd()) {
        pos_ = start;
        throw SectionOverrun{start};
    }
    need(1);
    return byteAt(pos_++);
}

std::uint32_t SectionCursor::checkedUleb128() {
    const std::size_t start = pos_;
    std::uint32_t value = 0;
    unsigned shift = 0;
    for (;;) {
        const std::uint8_t byte = nextByte(start);
        // Shifting a 32-bit value by 32 or more is undefined. The fifth byte, at shift 28, still
        // adds its low four bits.
        if (shift < 32) value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        shift += 7;
        if ((byte & 0x80) == 0) return value;
    }
}

std::int32_t SectionCursor::sleb128() {
    const std::size_t start = pos_;
    std::uint32_t value = 0;
    unsigned shift = 0;
    std::uint8_t byte = 0;
    do {
        byte = nextByte(start);
        if (shift < 32) value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    // Bit 0x40 of the last byte is the sign: the single byte 0x7E has it set, so bits 7 and up are
    // filled and the result is -2.
    if (shift < 32 && (byte & 0x40)) value |= ~0u << shift;
    return static_cast<std::int32_t>(value);
}

std::string_view SectionCursor::cstring() {
    if (atEnd()) throw SectionOverrun{pos_};
    // Brings the position into the window first; the subtractions below would wrap if it lay
    // outside.
    need(1);
    // A window may end inside the text: the next one takes it whole.
    for (;;) {
        const std::size_t inWindow = base_ + bytes_.size() - pos_;
        const auto* begin = bytes_.data() + (pos_ - base_);
        if (const void* nul = std::memchr(begin, 0, inWindow)) {
            const std::size_t length = static_cast<const std::uint8_t*>(nul) - begin;
            pos_ += length + 1;
            return {reinterpret_cast<const char*>(begin), length};
        }
        if (inWindow >= left()) throw SectionOverrun{pos_};
        // Asks for one byte more than was searched, which forces a new window; the search then
        // restarts at the text's first byte, since the window may have moved.
        need(inWindow + 1);
    }
}

std::span<const std::uint8_t> SectionCursor::take(std::uint64_t count) {
    auto out = at(pos_, count);
    pos_ += static_cast<std::size_t>(count);
    return out;
}

}  // namespace qel::core::loaders
