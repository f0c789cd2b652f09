/*
 * Keeps a vector whose size is all the room there is, with a separate count of the bytes written
 * into it. Taking a unit trims the vector to the written bytes and leaves the writer empty; a
 * buffer handed back later gives it room again.
 */
#include "core/debuginfo/unit_writer.h"

#include <algorithm>
#include <cstring>

void UnitWriter::zeros(std::size_t count) {
    if (count) std::memset(room(count), 0, count);
}

void UnitWriter::text(const char* value) {
    const std::size_t length = value ? std::strlen(value) : 0;
    std::byte* p = room(length + 1);
    if (length) std::memcpy(p, value, length);
    p[length] = std::byte{0};
}

UnitBytes UnitWriter::take() {
    buffer_.resize(used_);
    UnitBytes out = std::move(buffer_);
    buffer_.clear();
    used_ = 0;
    return out;
}

void UnitWriter::adopt(UnitBytes buffer) {
    if (buffer.capacity() <= buffer_.size()) return;
    buffer_ = std::move(buffer);
    // Sizing up to the capacity reallocates nothing and leaves the added bytes unset, so the whole
    // allocation becomes room.
    buffer_.resize(buffer_.capacity());
    used_ = 0;
}

void UnitWriter::reserve(std::size_t bytes) {
    if (bytes > buffer_.size()) buffer_.resize(bytes);
}

void UnitWriter::grow(std::size_t count) {
    // Doubling keeps a unit's many small writes to a few moves of its bytes.
    buffer_.resize(std::max({buffer_.size() * 2, used_ + count, std::size_t{256}}));
}
