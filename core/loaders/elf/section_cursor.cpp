#include "core/loaders/elf/section_cursor.h"

#include <cstring>

namespace qel::core::loaders {

void SectionCursor::need(std::uint64_t count) const {
    if (count > left()) throw SectionOverrun{pos_};
}

void SectionCursor::seek(std::uint64_t offset) {
    if (offset > bytes_.size()) throw SectionOverrun{offset};
    pos_ = static_cast<std::size_t>(offset);
}

std::uint8_t SectionCursor::u8() {
    need(1);
    return bytes_[pos_++];
}

std::uint16_t SectionCursor::u16() {
    need(2);
    const auto v = readU16(bytes_.subspan(pos_, 2), order_);
    pos_ += 2;
    return v;
}

std::uint32_t SectionCursor::u32() {
    need(4);
    const auto v = readU32(bytes_.subspan(pos_, 4), order_);
    pos_ += 4;
    return v;
}

std::uint32_t SectionCursor::uleb128() {
    const std::size_t start = pos_;
    std::uint32_t value = 0;
    unsigned shift = 0;
    for (;;) {
        if (atEnd()) {
            pos_ = start;
            throw SectionOverrun{start};
        }
        const std::uint8_t byte = bytes_[pos_++];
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
        if (atEnd()) {
            pos_ = start;
            throw SectionOverrun{start};
        }
        byte = bytes_[pos_++];
        if (shift < 32) value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    if (shift < 32 && (byte & 0x40)) value |= ~0u << shift;
    return static_cast<std::int32_t>(value);
}

std::string_view SectionCursor::cstring() {
    if (atEnd()) throw SectionOverrun{pos_};
    const auto* begin = bytes_.data() + pos_;
    const void* nul = std::memchr(begin, 0, left());
    if (nul == nullptr) throw SectionOverrun{pos_};
    const std::size_t length = static_cast<const std::uint8_t*>(nul) - begin;
    pos_ += length + 1;
    return {reinterpret_cast<const char*>(begin), length};
}

std::span<const std::uint8_t> SectionCursor::take(std::uint64_t count) {
    need(count);
    auto out = bytes_.subspan(pos_, static_cast<std::size_t>(count));
    pos_ += static_cast<std::size_t>(count);
    return out;
}

}  // namespace qel::core::loaders
