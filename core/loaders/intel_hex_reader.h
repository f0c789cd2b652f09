// Reads an Intel HEX file into the program image: data records (00), the
// end record (01), extended segment addresses (02) and this system's own
// extended 64 KB page record (FF).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/loaders/download_image.h"

namespace qel::core::loaders {

class IntelHexReader {
public:
    // Without an image (a symbols-only load) every read fails with 1582.
    explicit IntelHexReader(DownloadImage* image) : image_(image) {}

    // True, or throws CLoadError: 1551 the file cannot be read, 1553
    // cancelled, 1554 a broken record (its line named in the text).
    bool read(const std::string& path);
    // The same over text already in memory.
    bool readText(std::span<const std::uint8_t> text);

private:
    DownloadImage* image_;
};

}  // namespace qel::core::loaders
