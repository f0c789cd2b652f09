/*
 * Decodes the module format from a byte span, moving one position forward as it reads. The first
 * failure sets formatError_, which nothing here clears; from then on numbers read as 0, and
 * strings and spans as empty. A caller may therefore make several reads and check once, but must
 * check before it uses the values.
 */
#include "addins/macro/engine/module_reader.h"

namespace qel::macro {
namespace {

constexpr std::uint8_t kMarkerBit = 0x80;
constexpr std::uint8_t kCountMask = 0x0F;
constexpr std::size_t kMaxNumberBytes = 4;
constexpr std::uint8_t kStringMarker = 0x80;

}  // namespace

std::optional<MacroModuleHeader> ModuleReader::readHeader() const {
    if (bytes_.size() < kHeaderWords * 4) return std::nullopt;
    MacroModuleHeader header;
    for (std::size_t i = 0; i < kHeaderWords; ++i) {
        const std::size_t at = i * 4;
        header.words[i] = std::uint32_t(bytes_[at]) | (std::uint32_t(bytes_[at + 1]) << 8) |
                          (std::uint32_t(bytes_[at + 2]) << 16) | (std::uint32_t(bytes_[at + 3]) << 24);
    }
    return header;
}

void ModuleReader::seek(std::uint64_t offset) {
    // An offset equal to the size is refused as well, since there is nothing to read there.
    if (offset >= bytes_.size()) {
        formatError_ = true;
        position_ = bytes_.size();
        return;
    }
    position_ = offset;
}

std::uint32_t ModuleReader::readNumber() {
    if (formatError_) return 0;
    if (remaining() < 1) {
        formatError_ = true;
        return 0;
    }
    const std::uint8_t marker = bytes_[position_++];
    const std::size_t count = marker & kCountMask;
    // Bits 4 to 6 of the marker are ignored. The hex bytes 82 34 12 give 0x1234, and 80 alone
    // gives 0.
    if (!(marker & kMarkerBit) || count > kMaxNumberBytes || remaining() < count) {
        formatError_ = true;
        return 0;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint32_t(bytes_[position_++]) << (8 * i);
    return value;
}

std::string ModuleReader::readString(std::size_t maxLength) {
    if (formatError_) return {};
    // The hex bytes 80 81 03 61 62 63 give abc, and 80 80 gives an empty string.
    if (remaining() < 1 || bytes_[position_] != kStringMarker) {
        formatError_ = true;
        return {};
    }
    ++position_;
    const std::uint32_t length = readNumber();
    if (formatError_ || length > maxLength || remaining() < length) {
        formatError_ = true;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return text;
}

std::span<const std::uint8_t> ModuleReader::readBytes(std::uint64_t count) {
    // The count is compared with what is left, not added to the position, as that sum could wrap.
    if (formatError_ || remaining() < count) {
        formatError_ = true;
        return {};
    }
    const auto bytes = bytes_.subspan(position_, count);
    position_ += count;
    return bytes;
}

bool ModuleReader::plausibleCount(std::uint64_t count, std::uint64_t minimumSize) {
    if (formatError_) return false;
    // The product is 64 bits wide, so a 32-bit count times a small size cannot wrap.
    if (count * minimumSize > remaining()) {
        formatError_ = true;
        return false;
    }
    return true;
}

}  // namespace qel::macro
