#include "core/loaders/download_image.h"

#include <cstdio>
#include <string>

#include "core/loaders/address_space.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {

void DownloadImage::Add(DownloadBlock&& block) {
    const std::size_t length = block.GetData().size();
    if (!fitsAddressSpace(block.GetStart(), length)) {
        // A well-formed file the target cannot hold: the error names what
        // does not fit rather than calling the file broken.
        char text[128];
        std::snprintf(text, sizeof text, "%zu bytes at 0x%X reach past the target's last address 0x%06X.",
                      length, block.GetStart(), kTopAddress);
        throw CLoadError(load_errors::kReadFailed, text);
    }
    total_ += block.GetLength();
    ++count_;
    blocks_.push_back(std::move(block));
}

}  // namespace qel::core::loaders
