// The program image that sends itself to the target: the monitor is reset,
// the blocks go in address order, cut at 64 KB boundaries, under the longer
// download time-out, which is set back on every way out.
#pragma once

#include "core/loaders/download_image.h"

namespace qel::core::loaders {

class DownloadingImage final : public DownloadImage {
public:
    // True when every block was sent; false with the current error set
    // (16213 target running, 16203 cancelled, else the monitor layer's).
    bool Download() override;
};

}  // namespace qel::core::loaders
