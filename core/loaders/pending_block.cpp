/*
 * Bytes gather while each append starts where the last one ended; a gap, a full buffer or an
 * explicit flush hands them to the image. Nothing flushes on destruction, so the owner must call
 * flush() after the last append.
 */
#include "core/loaders/pending_block.h"

#include <utility>

#include "core/loaders/address_space.h"

namespace qel::core::loaders {

bool PendingBlock::append(std::uint64_t address, std::span<const std::uint8_t> bytes) {
    if (!fitsAddressSpace(address, bytes.size())) return false;
    if (bytes.empty()) return true;
    auto current = static_cast<std::uint32_t>(address);
    if (!bytes_.empty() && current != start_ + bytes_.size()) flush();
    if (bytes_.empty()) start_ = current;
    for (std::uint8_t b : bytes) {
        if (bytes_.size() == kBlockSize) flush();
        if (bytes_.empty()) start_ = current;
        bytes_.push_back(b);
        ++current;
    }
    return true;
}

void PendingBlock::flush() {
    if (bytes_.empty()) return;
    // Emptying bytes_ before Add means a flush repeated after an exception cannot hand over the
    // same bytes twice.
    std::vector<std::uint8_t> full = std::exchange(bytes_, {});
    bytes_.reserve(kBlockSize);
    image_.Add(DownloadBlock(start_, std::move(full)));
}

}  // namespace qel::core::loaders
