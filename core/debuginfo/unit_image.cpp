/*
 * Reads words, texts and fixed parts from one buffer through a single position, and hands out the
 * storage that emplace builds records in. A successful read moves the position just past what it
 * took; after a failure the reads all return false, so a caller can stop at the first false. The
 * position never passes the end of the buffer, which keeps the subtractions of it from wrapping.
 */
#include "core/debuginfo/unit_image.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kBlockSize = 8192;

std::uint32_t loadWord(const char* p) {
    std::uint32_t v = 0;
    // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and set all the
    // higher bits.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}
}  // namespace

std::uint32_t UnitFixedPart::word(std::size_t at) const {
    // The whole word must fit: in a part of 20 bytes the last readable word is at 16.
    return at + 4 <= size_ ? loadWord(bytes_ + at) : 0;
}

std::uint8_t UnitFixedPart::byte(std::size_t at) const {
    return at < size_ ? static_cast<std::uint8_t>(bytes_[at]) : 0;
}

// The buffer keeps its size from here on, so text pointers into it stay good while the image
// lives.
UnitImage::UnitImage(std::vector<char> payload) : bytes_(std::move(payload)) {}

UnitImage::~UnitImage() {
    // Release first, every record, so that no record's release reaches one
    // already destroyed; records are built parent first.
    for (const Owned& o : owned_) o.release(o.record);
    // Newest first, so children are destroyed before their parents. The blocks and the buffer go
    // only after this body has ended.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) it->destroy(it->record);
}

bool UnitImage::fail(std::string reason) {
    if (!failed_) {
        failed_ = true;
        error_ = std::move(reason);
    }
    return false;
}

bool UnitImage::readU32(std::uint32_t& value) {
    if (failed_) return false;
    if (bytes_.size() - pos_ < 4) return fail("word past the end at offset " + std::to_string(pos_));
    value = loadWord(bytes_.data() + pos_);
    pos_ += 4;
    return true;
}

bool UnitImage::readText(const char*& text) {
    if (failed_) return false;
    const char* begin = bytes_.data() + pos_;
    const char* end = bytes_.data() + bytes_.size();
    // The search stops at the buffer's end. The position then skips the zero too: "abc" takes four
    // bytes, an empty text one.
    const char* zero = std::find(begin, end, '\0');
    if (zero == end) return fail("text past the end at offset " + std::to_string(pos_));
    text = begin;
    pos_ += static_cast<std::size_t>(zero - begin) + 1;
    return true;
}

bool UnitImage::checkNameWord(std::uint32_t nameWord) {
    if (failed_) return false;
    // The first test matters when the position is at the end, where an equal offset would have no
    // text. The position does not move; the text is still to be read.
    if (nameWord >= bytes_.size() || nameWord != pos_)
        return fail("name offset " + std::to_string(nameWord) + " out of range at offset " +
                    std::to_string(pos_));
    return true;
}

bool UnitImage::takeFixed(std::size_t size, std::uint32_t expectedClass, UnitFixedPart& part) {
    return takeFixed(size, std::span<const std::uint32_t>(&expectedClass, 1), part);
}

bool UnitImage::takeFixed(std::size_t size, std::span<const std::uint32_t> acceptedClasses,
                          UnitFixedPart& part) {
    if (failed_) return false;
    if (bytes_.size() - pos_ < size)
        return fail("record of " + std::to_string(size) + " bytes past the end at offset " +
                    std::to_string(pos_));
    // The class is checked on a local copy, so a refusal leaves both the position and the caller's
    // part unchanged.
    UnitFixedPart taken(bytes_.data() + pos_, size, static_cast<std::uint32_t>(pos_));
    const std::uint32_t cls = taken.word(0);
    if (std::find(acceptedClasses.begin(), acceptedClasses.end(), cls) == acceptedClasses.end())
        return fail("unexpected class number " + std::to_string(cls) + " at offset " +
                    std::to_string(pos_));
    part = taken;
    pos_ += size;
    return true;
}

bool UnitImage::readCount(std::size_t minEntrySize, std::uint32_t& count) {
    if (!readU32(count)) return false;
    const std::size_t rest = bytes_.size() - pos_;
    // Dividing avoids the overflow that multiplying the count could cause. With 100 bytes left and
    // entries of 45, a count of 3 is refused.
    if (minEntrySize > 0 && count > rest / minEntrySize)
        return fail("count " + std::to_string(count) + " past the end at offset " +
                    std::to_string(pos_ - 4));
    return true;
}

bool UnitImage::contains(const void* p) const {
    const char* c = static_cast<const char*>(p);
    return c >= bytes_.data() && c < bytes_.data() + bytes_.size();
}

void* UnitImage::storageFor(std::size_t size, std::size_t align) {
    if (size > kBlockSize) throw std::bad_alloc();
    // Rounds up to the alignment: 20 bytes used and an alignment of 8 give 24.
    std::size_t at = (blockUsed_ + align - 1) / align * align;
    if (blocks_.empty() || at + size > kBlockSize) {
        // Earlier blocks stay where they are, so records already built keep their addresses; the
        // unused end of the last block is given up.
        blocks_.push_back(std::make_unique<std::byte[]>(kBlockSize));
        at = 0;
    }
    blockUsed_ = at + size;
    return blocks_.back().get() + at;
}
