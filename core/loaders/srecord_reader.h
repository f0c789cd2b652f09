// Reads a Motorola S-record file into the program image: S1, S2 and S3 data,
// S0 headers passed over, S7, S8 or S9 ending the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/loaders/download_image.h"

namespace qel::core::loaders {

class SRecordReader {
public:
    // Without an image (a symbols-only load) every read fails with 1582.
    explicit SRecordReader(DownloadImage* image) : image_(image) {}

    // True, or throws CLoadError: 1551 the file cannot be read, 1553
    // cancelled, 1554 a broken record (its line named in the text). An empty
    // file is read successfully and adds nothing.
    bool read(const std::string& path);
    bool readText(std::span<const std::uint8_t> text);

private:
    DownloadImage* image_;
};

}  // namespace qel::core::loaders
